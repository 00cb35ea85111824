#include <cstdio>

#include "tools/common/files.h"
#include "tools/mkdata/generators.h"
#include "tools/mkdata/tune/rad.h"
#include "tools/mkdata/tune/score.h"

namespace mkdata {

namespace {
constexpr const char* kScore = MKDATA_TUNE_SCORE;
constexpr const char* kTuneName = "morvenda.rad";
constexpr size_t kMaxScoreBytes = 1 << 20;
}  // namespace

bool makeTune(const std::filesystem::path& dataDir) {
    std::string error;
    const auto text = tools::readRegularFile(kScore, kMaxScoreBytes, error);
    if (!text) {
        std::fprintf(stderr, "mkdata: cannot read the score %s: %s\n", kScore, error.c_str());
        return false;
    }
    rad::Module module;
    if (!score::parse(std::string(text->begin(), text->end()), module, error)) {
        std::fprintf(stderr, "mkdata: %s: %s\n", kScore, error.c_str());
        return false;
    }
    // Our tune must play the same in every RAD 1.0 player.
    std::vector<std::string> problems = rad::layoutProblems(module);
    for (const std::string& p : rad::agreementProblems(module)) problems.push_back(p);
    for (const std::string& p : problems) std::fprintf(stderr, "mkdata: %s: %s\n", kScore, p.c_str());
    if (!problems.empty()) return false;

    const std::string path = (dataDir / kTuneName).string();
    if (!tools::writeWholeFile(path, rad::write(module), error)) {
        std::fprintf(stderr, "mkdata: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace mkdata
