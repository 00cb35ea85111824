// The rotozoom: the first frames' mapping, the steps, wrap-around, the texture copy, hand-over.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "src/demo.h"
#include "src/file.h"
#include "src/mem.h"
#include "src/rotozoom.h"
#include "src/rotzooma.h"
#include "src/util.h"
#include "src/video.h"
#include "tests/support/effect_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

// A texel value per (column, row), in no simple pattern.
uint8_t texel(int column, int row) { return uint8_t((column * 7 + row * 13 + (column >> 3) * (row >> 4)) & 15); }

std::vector<uint8_t> texturePicture(uint16_t width, uint16_t height) {
    return cgaPicture(width, height, [](int x, int y) { return texel(x % 128, y); });
}

void startProgram() {
    rotozoom_init();
    demo_setEffect(2);
}

int floorMod128(int64_t coordinate) {
    const int64_t t = coordinate >= 0 ? coordinate / 256 : -((-coordinate + 255) / 256);
    return int(((t % 128) + 128) % 128);
}

// Pixel (x, y) shows the texel at (u0 + x du - y dv, v0 + x dv + y du),
// taken in exact arithmetic: only the value modulo 128 texels counts.
void expectMapping(int64_t u0, int64_t v0, int64_t stepU, int64_t stepV, const char* what) {
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 160; x += 2) {
            uint8_t pair[2];
            for (int i = 0; i < 2; ++i) {
                const int64_t pu = u0 + (x + i) * stepU - y * stepV;
                const int64_t pv = v0 + (x + i) * stepV + y * stepU;
                pair[i] = scratch_buffer[floorMod128(pv) * 128 + floorMod128(pu)];
            }
            ASSERT_EQ(frameBuffer()[size_t(y) * 160 + size_t(x) + 1], uint8_t((pair[0] << 4) | pair[1]))
                << what << ": pixel " << x << "," << y;
        }
    }
}

TEST(Rotozoom, CallOneShowsTheTextureUnrotatedWithATileCornerAtTheCentre) {
    DataFolder folder;
    folder.write("ibmlogoh.cga", texturePicture(128, 128));
    runEffect(folder, [] {
        startProgram();
        fillAttributes(0xFF);
        rotozoom_update(0);
        EXPECT_EQ(du, 256);
        EXPECT_EQ(dv, 0);
        // u and v are left at row 100's start: -20480 and -12800 + 100 x 256.
        EXPECT_EQ(u, -20480);
        EXPECT_EQ(v, 12800);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 160; x += 2) {
                const uint8_t left = texel((x - 80 + 128) % 128, (y - 50 + 128) % 128);
                const uint8_t right = texel((x + 1 - 80 + 128) % 128, (y - 50 + 128) % 128);
                ASSERT_EQ(frameBuffer()[size_t(y) * 160 + size_t(x) + 1], uint8_t((left << 4) | right))
                    << "pixel " << x << "," << y;
            }
        }
        for (size_t i = 0; i < kFrameBufferBytes; i += 2) ASSERT_EQ(frameBuffer()[i], kHalfBlock) << i;
    });
}

// Call n turns by n - 1 steps of the sine table at zoom sintab[12 (n - 1)] + 384
// (up to call 164: selecting the checkerboard in call 165 clears the screen);
// negative steps round toward minus infinity (-141, not -140, in call 100).
TEST(Rotozoom, LaterCallsZoomAndTurnAboutTheCentre) {
    DataFolder folder;
    folder.write("ibmlogoh.cga", texturePicture(128, 128));
    runEffect(folder, [] {
        startProgram();
        const struct {
            int call;
            int16_t du, dv;
        } steps[] = {{2, 456, 10}, {3, 523, 24}, {100, -141, 121}, {130, -457, -11}, {164, -122, -141}};
        int call = 0;
        for (const auto& step : steps) {
            while (call < step.call) rotozoom_update(uint16_t(++call));
            EXPECT_EQ(du, step.du) << "call " << call;
            EXPECT_EQ(dv, step.dv) << "call " << call;
            // Tile corner at (80, 50): u0 = 50 dv - 80 du, v0 = -80 dv - 50 du.
            expectMapping(50 * step.dv - 80 * step.du, -80 * step.dv - 50 * step.du, step.du, step.dv, "call");
        }
    });
}

TEST(Rotozoom, CoordinatesWrapAt16BitsWithoutChangingTheTexel) {
    DataFolder folder;
    runEffect(folder, [] {
        for (int r = 0; r < 128; ++r)
            for (int c = 0; c < 128; ++c) scratch_buffer[r * 128 + c] = texel(c, r);
        // Origins and steps that carry u and v past 32767 and below -32768
        // within a row and from row to row.
        const struct {
            int16_t u, v, du, dv;
        } cases[] = {
            {32000, -32000, 640, -300},
            {-32768, 32767, -610, 177},
            {30000, 30000, 128, 640},
            {-100, 100, 600, 600},
        };
        for (const auto& c : cases) {
            u = c.u;
            v = c.v;
            du = c.du;
            dv = c.dv;
            rotozoom_draw();
            expectMapping(c.u, c.v, c.du, c.dv, "wrap");
            EXPECT_EQ(u, int16_t(c.u - 100 * c.dv));
            EXPECT_EQ(v, int16_t(c.v + 100 * c.du));
        }
    });
}

TEST(Rotozoom, HandsOverToTheCheckerboardInCall165) {
    DataFolder folder;
    folder.write("ibmlogoh.cga", texturePicture(128, 128));
    runEffect(folder, [] {
        startProgram();
        for (int call = 1; call <= 164; ++call) {
            rotozoom_update(uint16_t(call * 31));
            ASSERT_EQ(demo_currentEffect(), effects[2]) << "call " << call;
        }
        rotozoom_update(0);
        EXPECT_EQ(demo_currentEffect(), effects[4]);
    });
}

// The texture is the first 16384 bytes of the picture's data; a missing or
// short picture leaves the rest black.
struct TextureCase {
    uint16_t width, height;  // 0 x 0: no file
    int rowsCopied;
};

class RotozoomTexture : public ::testing::TestWithParam<TextureCase> {};

TEST_P(RotozoomTexture, CopiesWhatThePictureHoldsAndLeavesTheRestZero) {
    const TextureCase c = GetParam();
    DataFolder folder;
    if (c.width) folder.write("ibmlogoh.cga", texturePicture(c.width, c.height));
    runEffect(folder, [&] {
        startProgram();
        for (int r = 0; r < 128; ++r)
            for (int col = 0; col < 128; ++col)
                ASSERT_EQ(scratch_buffer[r * 128 + col], r < c.rowsCopied ? texel(col, r) : 0) << col << "," << r;
        if (c.rowsCopied == 0) {
            fillAttributes(0xFF);
            rotozoom_update(0);
            for (size_t i = 1; i < kFrameBufferBytes; i += 2)
                ASSERT_EQ(frameBuffer()[i], 0) << "an empty texture is black";
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Pictures, RotozoomTexture,
                         ::testing::Values(TextureCase{0, 0, 0}, TextureCase{128, 40, 40}, TextureCase{128, 200, 128}),
                         [](const auto& instance) {
                             const TextureCase& c = instance.param;
                             return c.width ? std::to_string(c.width) + "x" + std::to_string(c.height) : "Missing";
                         });

}  // namespace
