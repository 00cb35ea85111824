// The folder the program runs in: the one that holds data/, as the demo's
// own folder did on the PC it came from.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/options/options.h"

namespace host {

struct FolderChoice {
    std::filesystem::path folder;  // where the program runs
    bool found = false;            // false: nothing held data/, and the program runs in the current folder
    std::vector<std::filesystem::path> searched;  // the places looked in, in order (none with --dir)
};

// --dir when given. Else the first of these that holds data/: the installed
// layout beside the executable (its bin/ and share/meridovante/ under one
// prefix, wherever the prefix was moved), the executable's own folder (an
// unpacked copy, or the build tree), the current folder.
FolderChoice chooseFolder(const std::string& dirOption);

// The folder a run uses; warns on `err` when it found none holding data/.
std::filesystem::path runFolder(const Options& options, std::FILE* err);

// "data: <the data folder>", or where it was looked for: --version's line.
std::string describeDataFolder(const std::string& dirOption);

}  // namespace host
