// mkdata's icon: the same bytes on every run, the size asked for, and a
// clear refusal of a size it does not make.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_binary.h"

namespace {

using testing_support::readFile;
using testing_support::runBinary;
using testing_support::ScratchFolder;

const std::string kMkdata = MERIDOVANTE_BINARY_DIR "/mkdata";

// Width and height from a PNG's IHDR chunk, which always comes first.
std::pair<uint32_t, uint32_t> pngSize(const std::string& png) {
    const auto be32 = [&](size_t at) {
        return uint32_t(uint8_t(png.at(at))) << 24 | uint32_t(uint8_t(png.at(at + 1))) << 16 |
               uint32_t(uint8_t(png.at(at + 2))) << 8 | uint32_t(uint8_t(png.at(at + 3)));
    };
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    return {be32(16), be32(20)};
}

TEST(MkdataIcon, EachSizeComesOutTheSameOnEveryRun) {
    ScratchFolder scratch;
    for (int size : {16, 48, 128, 256}) {
        const std::string a = scratch.path("a.png"), b = scratch.path("b.png");
        ASSERT_EQ(runBinary(kMkdata, {"--icon", std::to_string(size), a}, scratch).status, 0) << size;
        ASSERT_EQ(runBinary(kMkdata, {"--icon", std::to_string(size), b}, scratch).status, 0) << size;
        EXPECT_EQ(readFile(a), readFile(b)) << size;
        EXPECT_EQ(pngSize(readFile(a)), std::make_pair(uint32_t(size), uint32_t(size)));
    }
}

TEST(MkdataIcon, ASizeOutsideTheRangeOrNotANumberIsRefused) {
    ScratchFolder scratch;
    for (const char* size : {"15", "513", "48px", ""}) {
        const auto run = runBinary(kMkdata, {"--icon", size, scratch.path("icon.png")}, scratch);
        EXPECT_NE(run.status, 0) << size;
        EXPECT_NE(run.err.find("mkdata: "), std::string::npos) << size;
        EXPECT_FALSE(std::filesystem::exists(scratch.path("icon.png"))) << size;
    }
}

}  // namespace
