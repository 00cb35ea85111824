#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/mkdata/generators.h"
#include "tools/mkdata/tune/rad.h"
#include "tools/mkdata/tune/score.h"

namespace mkdata {

namespace {
constexpr const char* kScore = MKDATA_TUNE_SCORE;
constexpr const char* kTuneName = "morvenda.rad";
}  // namespace

bool makeTune(const std::filesystem::path& dataDir) {
    std::ifstream in(kScore, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "mkdata: cannot read the score %s\n", kScore);
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    rad::Module module;
    std::string error;
    if (!score::parse(text.str(), module, error)) {
        std::fprintf(stderr, "mkdata: %s: %s\n", kScore, error.c_str());
        return false;
    }
    // Our tune must play the same in every RAD 1.0 player.
    std::vector<std::string> problems = rad::layoutProblems(module);
    for (const std::string& p : rad::agreementProblems(module)) problems.push_back(p);
    for (const std::string& p : problems) std::fprintf(stderr, "mkdata: %s: %s\n", kScore, p.c_str());
    if (!problems.empty()) return false;

    const std::vector<uint8_t> bytes = rad::write(module);
    const std::filesystem::path path = dataDir / kTuneName;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out.flush()) {
        std::fprintf(stderr, "mkdata: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace mkdata
