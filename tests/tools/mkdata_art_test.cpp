// mkdata's art: reproducible, equal to the committed data/, and every file in
// the layout and value ranges the effects rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/run_binary.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::runBinary;
using testing_support::ScratchFolder;

const char* const kArtFiles[] = {"hx_logo.cga",  "logo2.cga",   "mickey.cga",  "ibmlogoh.cga", "qx-vorel.cga",
                                 "fontsmla.cga", "plasma0.bin", "plasma1.bin", "keftales.bin"};
const std::string kMkdata = MERIDOVANTE_BINARY_DIR "/mkdata";

std::vector<uint8_t> bytesOf(const fs::path& path) {
    const std::string text = readFile(path);
    return {text.begin(), text.end()};
}

// Runs mkdata once into a fresh folder, shared by the checks below.
class MkdataArt : public testing::Test {
protected:
    static void SetUpTestSuite() {
        out_ = new ScratchFolder;
        run_ = runBinary(kMkdata, {"--out", out_->path("data")}, *out_);
    }
    static void TearDownTestSuite() {
        delete out_;
        out_ = nullptr;
    }
    void SetUp() override { ASSERT_EQ(run_.status, 0) << run_.err; }

    static std::vector<uint8_t> made(const char* name) { return bytesOf(out_->root() / "data" / name); }

    struct Picture {
        int width, height, flags;
        std::vector<uint8_t> data;
        uint8_t at(int x, int y) const { return data.at(size_t(y * width + x)); }
    };
    static Picture picture(const char* name) {
        const auto b = made(name);
        if (b.size() < 5) return {0, 0, 0, {}};
        return {b[0] | b[1] << 8, b[2] | b[3] << 8, b[4], {b.begin() + 5, b.end()}};
    }

    static inline ScratchFolder* out_ = nullptr;
    static inline testing_support::BinaryRun run_;
};

TEST_F(MkdataArt, IsReproducibleAndMatchesTheCommittedData) {
    ScratchFolder second;
    const auto again = runBinary(kMkdata, {"--out", second.path("data")}, second);
    ASSERT_EQ(again.status, 0) << again.err;
    for (const char* name : kArtFiles) {
        SCOPED_TRACE(name);
        const auto first = made(name);
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, bytesOf(second.root() / "data" / name)) << "two runs differ";
        EXPECT_EQ(first, bytesOf(fs::path(MERIDOVANTE_SOURCE_DIR) / "data" / name))
            << "data/ is stale: remake it with mkdata (docs/art.md)";
    }
}

TEST_F(MkdataArt, PicturesHaveTheSizesAndLayoutsTheirUsersRead) {
    const struct {
        const char* name;
        int width, maxHeight, flags;
    } expected[] = {
        {"hx_logo.cga", 160, 52, 0x08},                                    // rows 0-23 stay free for the overlay logo
        {"logo2.cga", 160, 24, 0x08},     {"mickey.cga", 160, 100, 0x04},  // cells, copied whole by the vertical scroll
        {"ibmlogoh.cga", 128, 128, 0x08},                                  // the first 16384 bytes are the texture
        {"qx-vorel.cga", 160, 84, 0x08},                                   // clear of the board on rows 84-99
        {"fontsmla.cga", 590, 8, 0x08},                                    // 59 glyphs 10 apart
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        const Picture p = picture(e.name);
        EXPECT_EQ(p.width, e.width);
        EXPECT_LE(p.height, e.maxHeight);
        EXPECT_EQ(p.flags, e.flags);
        EXPECT_EQ(p.data.size(), size_t(p.width * p.height));
        if (e.flags == 0x08) {
            for (uint8_t v : p.data) ASSERT_LE(v, 15) << "one colour per byte";
        }
    }
    EXPECT_EQ(picture("mickey.cga").height, 100);
    EXPECT_EQ(picture("ibmlogoh.cga").height, 128);
    EXPECT_EQ(picture("logo2.cga").height, 24);
    const Picture cells = picture("mickey.cga");
    for (size_t i = 0; i < cells.data.size(); i += 2) ASSERT_EQ(cells.data[i], 0xDE) << "cell " << i / 2;
}

TEST_F(MkdataArt, TheGroupLogoIsBlackAndWhiteOnly) {
    const Picture p = picture("hx_logo.cga");
    const std::set<uint8_t> values(p.data.begin(), p.data.end());
    EXPECT_EQ(values, (std::set<uint8_t>{0, 15}));
}

TEST_F(MkdataArt, GlyphBackgroundsMatchTheClosingPicturesCalmArea) {
    const Picture strip = picture("fontsmla.cga");
    const Picture closing = picture("qx-vorel.cga");
    const uint8_t calm = closing.at(50, 5);
    for (int y = 5; y <= 12; ++y)
        for (int x = 50; x <= 157; ++x) ASSERT_EQ(closing.at(x, y), calm) << x << "," << y;
    // The space glyph is all background; every glyph shows some ink.
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) ASSERT_EQ(strip.at(c, r), calm);
    for (int k = 1; k < 59; ++k) {
        int ink = 0;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) ink += strip.at(10 * k + c, r) != calm;
        EXPECT_GT(ink, 4) << "glyph " << k + 32;
    }
}

TEST_F(MkdataArt, TablesAddWithoutCarrying) {
    const auto p0 = made("plasma0.bin"), p1 = made("plasma1.bin"), wobble = made("keftales.bin");
    ASSERT_EQ(p0.size(), 56320u);
    ASSERT_EQ(p1.size(), 56320u);
    ASSERT_EQ(wobble.size(), 64000u);
    for (size_t i = 0; i < p0.size(); ++i) ASSERT_LT(p0[i] + p1[i], 256) << i;
    for (uint8_t v : wobble) ASSERT_LE(v, 7) << "two of them add below 16";
}

}  // namespace
