// Which layers see which: the program's modules see the machine only through
// pc/api.h, and the tools share the capture library with the front-ends
// without reaching into them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Include {
    std::string header;
    bool angled;  // <...> rather than "..."
};

std::vector<Include> includesOf(const fs::path& file) {
    std::vector<Include> found;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0) continue;
        const size_t open = line.find_first_of("<\"", hash + 8);
        const size_t close = line.find_first_of(">\"", open + 1);
        if (open == std::string::npos || close == std::string::npos) continue;
        found.push_back({line.substr(open + 1, close - open - 1), line[open] == '<'});
    }
    return found;
}

bool isSource(const fs::path& file) {
    const std::string ext = file.extension().string();
    return ext == ".cpp" || ext == ".h";
}

TEST(Layering, ProgramModulesIncludeOnlyTheApiTheirOwnHeadersAndTheStandardLibrary) {
    for (const auto& entry : fs::directory_iterator(fs::path(MERIDOVANTE_SOURCE_DIR) / "src")) {
        if (!isSource(entry.path())) continue;
        for (const Include& i : includesOf(entry.path())) {
            if (i.angled) {
                EXPECT_EQ(i.header.find('.'), std::string::npos)
                    << entry.path().filename() << ": <" << i.header << "> is not a standard C++ header";
            } else {
                EXPECT_TRUE(i.header == "pc/api.h" || i.header.rfind("src/", 0) == 0)
                    << entry.path().filename() << " includes \"" << i.header << "\"";
            }
        }
    }
}

TEST(Layering, ToolsAndTheCaptureLibraryIncludeNothingOfTheFrontEnds) {
    for (const char* folder : {"tools", "capture"}) {
        size_t files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(MERIDOVANTE_SOURCE_DIR) / folder)) {
            if (!isSource(entry.path())) continue;
            ++files;
            for (const Include& i : includesOf(entry.path()))
                EXPECT_NE(i.header.rfind("host/", 0), 0u) << entry.path() << " includes \"" << i.header << "\"";
        }
        EXPECT_GT(files, 0u) << folder;
    }
}

}  // namespace
