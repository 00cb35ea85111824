// The first 2,551 frames of a whole run: the group-logo fade (frames 1-718),
// the dots (719-1999), the plasma (2000-2199) and the picture scroller
// (2200-2551), pinned by video memory at the frames where they meet. The
// expected screens are built here from the data files themselves.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <map>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

constexpr size_t kFrameBytes = 16000;
using Screen = std::vector<uint8_t>;

const std::filesystem::path kData = std::filesystem::path(MERIDOVANTE_SOURCE_DIR) / "data";

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> data;
};

Picture readPicture(const std::string& name) {
    const std::string file = readFile(kData / name);
    Picture p;
    if (file.size() < 5) return p;
    p.width = uint8_t(file[0]) | uint8_t(file[1]) << 8;
    p.height = uint8_t(file[2]) | uint8_t(file[3]) << 8;
    p.data.assign(file.begin() + 5, file.end());
    return p;
}

std::vector<uint8_t> readTable(const std::string& name) {
    const std::string file = readFile(kData / name);
    return {file.begin(), file.end()};
}

// The screen the 160x100 mode starts with: character DEh, attribute 00h.
Screen blankScreen() {
    Screen s(kFrameBytes, 0);
    for (size_t i = 0; i < kFrameBytes; i += 2) s[i] = 0xDE;
    return s;
}

// A one-byte-per-pixel picture at (0, top), every pixel ANDed with `mask`.
void drawPixels(Screen& s, const Picture& p, int top, uint8_t mask) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; x += 2)
            s[size_t(top + y) * 160 + size_t(x) + 1] =
                uint8_t((p.data[size_t(y * p.width + x)] & mask) << 4 | (p.data[size_t(y * p.width + x + 1)] & mask));
}

std::vector<uint8_t> rows(const Screen& s, int first, int last) {
    return {s.begin() + first * 160, s.begin() + (last + 1) * 160};
}

class FirstHalf : public testing::Test {
protected:
    static void SetUpTestSuite() {
        scratch_ = new ScratchFolder;
        std::vector<std::string> args = {"--headless",
                                         "--time",
                                         "12:00:00.00",
                                         "--frames",
                                         "2551",
                                         "--dir",
                                         MERIDOVANTE_SOURCE_DIR,
                                         "--summary",
                                         scratch_->path("summary.txt")};
        for (int frame : kDumped) {
            args.push_back("--dump-vram");
            args.push_back(std::to_string(frame) + ":" + scratch_->path(std::to_string(frame) + ".bin"));
        }
        run_ = new BinaryRun(runBinary(MERIDOVANTE_BINARY, args, *scratch_));
    }
    static void TearDownTestSuite() {
        delete run_;
        delete scratch_;
    }

    static Screen frame(int n) {
        const std::string dump = readFile(scratch_->path(std::to_string(n) + ".bin"));
        return Screen(dump.begin(), dump.begin() + std::min(dump.size(), kFrameBytes));
    }
    // The video-memory hash of each summary line, by frame.
    static std::map<int, std::string> hashes() {
        std::map<int, std::string> out;
        for (const std::string& line : lines(readFile(scratch_->path("summary.txt")))) {
            const size_t at = line.find("vram=");
            if (line.rfind("frame ", 0) == 0 && at != std::string::npos)
                out[std::stoi(line.substr(6))] = line.substr(at + 5);
        }
        return out;
    }

    static constexpr int kDumped[] = {100, 718, 1200, 1999, 2000, 2199, 2202, 2318, 2549};
    static inline ScratchFolder* scratch_ = nullptr;
    static inline BinaryRun* run_ = nullptr;
};

// The screen once the overlay logo is revealed and the group logo is black.
Screen logoOnly() {
    const Picture group = readPicture("hx_logo.cga"), overlay = readPicture("logo2.cga");
    Screen s = blankScreen();
    drawPixels(s, overlay, 0, 0x0F);
    drawPixels(s, group, 50 - group.height / 2, 0x00);
    return s;
}

TEST_F(FirstHalf, RunsTheFramesAndEndsTheNormalWay) {
    ASSERT_EQ(run_->status, 0) << run_->err;
    EXPECT_EQ(run_->out, kClosingText);
    EXPECT_EQ(hashes().size(), 2552u) << "frames 0 to 2551";
}

TEST_F(FirstHalf, GroupLogoFadeFrames1To718) {
    const Picture group = readPicture("hx_logo.cga"), overlay = readPicture("logo2.cga");
    ASSERT_EQ(overlay.width, 160);
    ASSERT_LE(overlay.height, 24) << "the overlay logo must fit the rows the dots and the plasma leave alone";
    ASSERT_LE(group.width, 160);
    ASSERT_LE(group.height, 100);
    ASSERT_GE(group.data.size(), size_t(group.width * group.height));

    // Fade call 100: the group logo in white on the blank screen.
    Screen white = blankScreen();
    drawPixels(white, group, 50 - group.height / 2, 0x0F);
    EXPECT_EQ(frame(100), white);
    // Its last call: the rectangle black, the overlay logo revealed above it
    // (calls 463-473).
    EXPECT_EQ(frame(718), logoOnly());
}

// Below row 23 only, in their palette; every point has flown out by their
// frame 1281, which the plasma follows.
TEST_F(FirstHalf, DotsFrames719To1999) {
    const Screen dots = frame(1200), logo = logoOnly();
    EXPECT_EQ(rows(dots, 0, 23), rows(logo, 0, 23));
    int lit = 0;
    for (size_t i = 24 * 160 + 1; i < kFrameBytes; i += 2) {
        for (const uint8_t colour : {uint8_t(dots[i] >> 4), uint8_t(dots[i] & 15)}) {
            EXPECT_TRUE(colour == 0 || colour == 3 || colour == 7 || colour == 8 || colour == 11 || colour == 15)
                << "colour " << int(colour) << " at byte " << i;
            lit += colour != 0;
        }
    }
    EXPECT_GT(lit, 20) << "dots in flight in frame 1200";
    EXPECT_EQ(frame(1999), logo) << "the dots' last frame";
}

TEST_F(FirstHalf, PlasmaFrames2000To2199) {
    const std::vector<uint8_t> plasma0 = readTable("plasma0.bin"), plasma1 = readTable("plasma1.bin");
    ASSERT_GE(plasma0.size(), 56320u);
    ASSERT_GE(plasma1.size(), 56320u);
    // Call 1: the windows at offsets 16401 and 19297, under the overlay logo.
    Screen plasma = logoOnly();
    for (size_t y = 0; y < 76; ++y) {
        for (size_t x = 0; x < 160; x += 2) {
            const auto colour = [&](size_t column) {
                return (plasma0[16401 + 320 * y + column] + plasma1[19297 + 320 * y + column]) >> 4;
            };
            plasma[(24 + y) * 160 + x + 1] = uint8_t(colour(x) << 4 | colour(x + 1));
        }
    }
    EXPECT_EQ(frame(2000), plasma) << "the plasma's first call";
    EXPECT_EQ(frame(2199), logoOnly()) << "its last call: dissolved to black";
}

// Nothing in its calls 1 and 2, the picture's first rows at row 97 in call 3,
// the whole picture in call 119, row 97 again in call 350, nothing in its last
// two calls.
TEST_F(FirstHalf, PictureScrollerFrames2200To2551) {
    const Picture mickey = readPicture("mickey.cga");
    ASSERT_EQ(mickey.width, 160);
    ASSERT_GE(mickey.data.size(), kFrameBytes);
    const Screen whole(mickey.data.begin(), mickey.data.begin() + kFrameBytes);
    const std::map<int, std::string> hash = hashes();
    ASSERT_EQ(hash.size(), 2552u);
    EXPECT_EQ(hash.at(2200), hash.at(2199));
    EXPECT_EQ(hash.at(2201), hash.at(2199));
    const Screen rising = frame(2202);
    EXPECT_EQ(rows(rising, 0, 96), rows(logoOnly(), 0, 96));
    EXPECT_EQ(rows(rising, 97, 99), rows(whole, 0, 2));
    EXPECT_EQ(frame(2318), whole);
    EXPECT_EQ(rows(frame(2549), 97, 99), rows(whole, 0, 2));
    EXPECT_EQ(hash.at(2550), hash.at(2549));
    EXPECT_EQ(hash.at(2551), hash.at(2549));
}

}  // namespace
