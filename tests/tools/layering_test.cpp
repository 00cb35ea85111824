// The program's modules see the machine only through pc/api.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

namespace {

TEST(Layering, ProgramModulesIncludeOnlyTheApiTheirOwnHeadersAndTheStandardLibrary) {
    const std::filesystem::path src = std::filesystem::path(MERIDOVANTE_SOURCE_DIR) / "src";
    const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    for (const auto& entry : std::filesystem::directory_iterator(src)) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            std::smatch m;
            if (!std::regex_search(line, m, include)) continue;
            const std::string header = m[2];
            if (m[1] == "<") {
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
