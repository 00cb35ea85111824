// The program's modules see the machine only through pc/api.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(Layering, ProgramModulesIncludeOnlyTheApiTheirOwnHeadersAndTheStandardLibrary) {
    const std::filesystem::path src = std::filesystem::path(MERIDOVANTE_SOURCE_DIR) / "src";
    for (const auto& entry : std::filesystem::directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            const size_t hash = line.find_first_not_of(" \t");
            if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0) continue;
            const size_t open = line.find_first_of("<\"", hash + 8);
            const size_t close = line.find_first_of(">\"", open + 1);
            if (open == std::string::npos || close == std::string::npos) continue;
            const std::string header = line.substr(open + 1, close - open - 1);
            if (line[open] == '<') {
                EXPECT_EQ(header.find('.'), std::string::npos)
                    << entry.path().filename() << ": <" << header << "> is not a standard C++ header";
            } else {
                EXPECT_TRUE(header == "pc/api.h" || header.rfind("src/", 0) == 0)
                    << entry.path().filename() << " includes \"" << header << "\"";
            }
        }
    }
}

}  // namespace
