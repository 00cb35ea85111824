/*
 * Picks the folder a run works in by testing candidate places for a data/ subfolder, and words the
 * result for a warning or a version line. Both reporting functions go through chooseFolder, so
 * they follow the same search. File system errors come back as error codes or empty paths, which
 * only cost a candidate.
 */
#include "host/run/data_folder.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The executable itself, symbolic links resolved, so that a link to an
// installed program in another folder still finds that program's data.
fs::path executablePath() {
    std::error_code ec;
    fs::path path = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : path;
}

std::string joined(const std::vector<fs::path>& paths) {
    std::string text;
    for (const fs::path& p : paths) {
        if (!text.empty()) text += ", ";
        text += p.string();
    }
    return text;
}

}  // namespace

FolderChoice chooseFolder(const std::string& dirOption) {
    FolderChoice choice;
    // Taken unchecked: found is true even when this folder holds no data/.
    if (!dirOption.empty()) {
        choice.folder = dirOption;
        choice.found = true;
        return choice;
    }
    std::error_code ec;
    if (const fs::path exe = executablePath(); !exe.empty()) {
        choice.searched.push_back((exe.parent_path() / MERIDOVANTE_FOLDER_FROM_BINARY).lexically_normal());
        choice.searched.push_back(exe.parent_path());
    }
    const fs::path cwd = fs::current_path(ec);
    if (!cwd.empty()) choice.searched.push_back(cwd);
    // Order is priority, as the first match wins; an error in the test counts as no match.
    for (const fs::path& candidate : choice.searched) {
        if (fs::is_directory(candidate / "data", ec)) {
            choice.folder = candidate;
            choice.found = true;
            return choice;
        }
    }
    // found stays false here, and the folder is empty if the current one could not be read.
    choice.folder = cwd;
    return choice;
}

fs::path runFolder(const Options& options, std::FILE* err) {
    const FolderChoice choice = chooseFolder(options.folder);
    if (!choice.found) {
        std::fprintf(err,
                     "meridovante: no data folder in %s; running without one (--dir names the folder that "
                     "holds data/)\n",
                     joined(choice.searched).c_str());
    }
    return choice.folder;
}

std::string describeDataFolder(const std::string& dirOption) {
    const FolderChoice choice = chooseFolder(dirOption);
    if (!choice.found) return "data: none found in " + joined(choice.searched);
    // weakly_canonical accepts a tail that does not exist, so a --dir folder without data/ is
    // still printed, marked as missing.
    std::error_code ec;
    // Links resolved: the build tree's data/ is a link to the source tree's.
    const fs::path data = fs::weakly_canonical(fs::absolute(choice.folder / "data", ec), ec);
    return "data: " + data.string() + (fs::is_directory(data, ec) ? "" : " (missing)");
}

}  // namespace host
