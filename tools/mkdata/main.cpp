// mkdata: makes every file of data/ from the sources in this repository.
//   mkdata [--out DIR] [--preview FILE.png]
//   mkdata --icon SIZE FILE.png
//   mkdata --window-art FILE.cpp
// Each file is written whole under a temporary name and then takes its name,
// so an interrupted or failed run leaves every file complete, old or new.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/common/files.h"
#include "tools/mkdata/generators.h"

namespace {

const char* const kUsage =
    "Usage: mkdata [--out DIR] [--preview FILE.png]\n"
    "       mkdata --icon SIZE FILE.png\n"
    "       mkdata --window-art FILE.cpp\n"
    "Makes every data file of the demo in DIR (default: data).\n"
    "--preview also writes a contact sheet of the pictures.\n"
    "--icon writes only the program's icon, SIZE (16-512) pixels square.\n"
    "--window-art writes the window's icon and font as C++ for the program.\n"
    "Exit status: 0 done, 1 a file could not be read or written (the reason on\n"
    "standard error; every file left is complete), 2 a bad command line.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "mkdata: %s (see --help)\n", message.c_str());
    return 2;
}

// The word after argv[i], or null when there is none or it is the next option.
const char* valueAfter(int argc, char** argv, int i) {
    if (i + 1 >= argc || argv[i + 1][0] == '\0' || std::strncmp(argv[i + 1], "--", 2) == 0) return nullptr;
    return argv[i + 1];
}

// Whether `preview` would take the place of a file in the data folder.
bool replacesDataFile(const std::filesystem::path& dataDir, const std::filesystem::path& preview) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir, ec))
        if (tools::sameFile(entry.path().string(), preview.string())) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::filesystem::path out = "data";
    std::filesystem::path preview;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" || arg == "--preview") {
            const bool isOut = arg == "--out";
            if (!valueAfter(argc, argv, i)) return usageError(arg + (isOut ? " needs a folder" : " needs a file"));
            (isOut ? out : preview) = argv[++i];
        } else if (arg == "--icon") {
            const char* size = valueAfter(argc, argv, i);
            const char* png = size ? valueAfter(argc, argv, i + 1) : nullptr;
            if (!png) return usageError("--icon needs a size and a file");
            const auto pixels = tools::parseNumber<int>(size, mkdata::kSmallestIcon, mkdata::kLargestIcon);
            if (!pixels)
                return usageError("--icon takes a size from 16 to 512 pixels, not '" + std::string(size) + "'");
            return mkdata::writeIcon(*pixels, png) ? 0 : 1;
        } else if (arg == "--window-art") {
            const char* source = valueAfter(argc, argv, i);
            if (!source) return usageError("--window-art needs a file");
            return mkdata::writeWindowArt(source) ? 0 : 1;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else {
            return usageError("unknown argument '" + arg + "'");
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "mkdata: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    if (!mkdata::makeArt(out) || !mkdata::makeTune(out)) return 1;
    if (preview.empty()) return 0;
    if (replacesDataFile(out, preview)) {
        std::fprintf(stderr, "mkdata: cannot write %s: it is a file of the data folder %s\n", preview.c_str(),
                     out.c_str());
        return 1;
    }
    return mkdata::writePreview(out, preview) ? 0 : 1;
}
