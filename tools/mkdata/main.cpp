// mkdata: makes every file of data/ from the sources in this repository.
//   mkdata [--out DIR] [--preview FILE.png]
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
    "Makes every data file of the demo in DIR (default: data).\n"
    "--preview also writes a contact sheet of the pictures.\n"
    "Exit status: 0 done, 1 a file could not be read or written (the reason on\n"
    "standard error; every file left is complete), 2 a bad command line.\n";

int usageError(const std::string& message) {
    std::fprintf(stderr, "mkdata: %s (see --help)\n", message.c_str());
    return 2;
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
            if (i + 1 >= argc || argv[i + 1][0] == '\0' || std::strncmp(argv[i + 1], "--", 2) == 0)
                return usageError(arg + (isOut ? " needs a folder" : " needs a file"));
            (isOut ? out : preview) = argv[++i];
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
