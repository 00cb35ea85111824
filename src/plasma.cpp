#include "src/plasma.h"

#include <span>

#include "src/demo.h"
#include "src/file.h"
#include "src/math.h"
#include "src/mem.h"
#include "src/video.h"

namespace meridovante {

namespace {

constexpr uint16_t kTableRowBytes = 320;
// Rows 0-175, columns 0-319: the furthest a window reaches.
constexpr uint32_t kTableBytes = 176u * kTableRowBytes;
constexpr uint16_t kFirstRow = 24;  // rows above belong to the overlay logo
constexpr uint16_t kRows = 100 - kFirstRow;

pc::FarPtr plasma0{};
pc::FarPtr plasma1{};
uint16_t plasma0_size = 0;
uint16_t plasma1_size = 0;
int16_t px0 = 0, py0 = 0;
int16_t px1 = 0, py1 = 0;
uint16_t src0 = 0;
uint16_t src1 = 0;
uint8_t angle0 = 0;
uint8_t angle1 = 7;
uint8_t fade_level = 0;
uint16_t plasma_timer = 0;

// Both coordinates from one sine value: the window slides along the
// diagonal from (0, 0) to (160, 100) of its table.
void plasma_place(uint8_t angle, int16_t& px, int16_t& py, uint16_t& src) {
    const int16_t s = sintab[angle];
    px = int16_t((int16_t(s * 80) >> 8) + 80);
    py = int16_t((int16_t(s * 50) >> 8) + 50);
    src = uint16_t(px + kTableRowBytes * py);
}

void plasma_draw(bool dissolving) {
    const std::span<uint8_t> screen = pc::bytes(video_getVideoMemoryAddress(), kFrameBufferBytes);
    const std::span<const uint8_t> table0 = pc::bytes(plasma0, kTableBytes);
    const std::span<const uint8_t> table1 = pc::bytes(plasma1, kTableBytes);
    uint32_t d = uint32_t(kFirstRow) * kRowBytes + 1;
    uint32_t s0 = src0, s1 = src1;
    for (uint16_t y = kFirstRow; y < kFirstRow + kRows; ++y) {
        const uint8_t* thresholds = &dither_mask[(y % 4) * 4];
        const uint8_t* window0 = &table0[s0];
        const uint8_t* window1 = &table1[s1];
        uint8_t* row = &screen[d];
        if (!dissolving) {
            for (uint16_t x = 0; x < 160; x = uint16_t(x + 2)) {
                const uint16_t a = uint16_t(window0[x] + window1[x]) >> 4;
                const uint16_t b = uint16_t(window0[x + 1] + window1[x + 1]) >> 4;
                // b is not masked: a sum of 256 or more also sets bit 4 of the byte.
                row[x] = uint8_t((a << 4) | b);
            }
        } else {
            // Pixels whose threshold is at or below the level are blanked.
            for (uint16_t x = 0; x < 160; x = uint16_t(x + 2)) {
                uint16_t a = uint16_t(window0[x] + window1[x]) >> 4;
                uint16_t b = uint16_t(window0[x + 1] + window1[x + 1]) >> 4;
                if (thresholds[x % 4] <= fade_level) a = 0;
                if (thresholds[(x + 1) % 4] <= fade_level) b = 0;
                row[x] = uint8_t((a << 4) | b);
            }
        }
        d += kRowBytes;
        s0 += kTableRowBytes;
        s1 += kTableRowBytes;
    }
}

}  // namespace

// The sizes tell whether a table is long enough to be read at all.
void plasma_init() {
    plasma0 = file_freadAll("plasma0.bin", &plasma0_size);
    plasma1 = file_freadAll("plasma1.bin", &plasma1_size);
    px0 = 80;
    py0 = 50;
    px1 = 80;
    py1 = 50;
}

void plasma_update(uint16_t) {
    angle0 = uint8_t(angle0 + 1);
    plasma_place(angle0, px0, py0, src0);
    angle1 = uint8_t(angle1 + 2);
    plasma_place(angle1, px1, py1, src1);

    const bool dissolving = plasma_timer >= 192;
    // Without both tables whole the frame is left as it is; the timing runs on.
    if (!plasma0.isNull() && !plasma1.isNull() && plasma0_size >= kTableBytes && plasma1_size >= kTableBytes)
        plasma_draw(dissolving);

    if (dissolving) fade_level = uint8_t(fade_level + 4);
    plasma_timer = uint16_t(plasma_timer + 1);
    if (fade_level >= 32) demo_setEffect(3);
}

void plasma_deinit() {
    mem_ffree(plasma0);
    mem_ffree(plasma1);
}

}  // namespace meridovante
