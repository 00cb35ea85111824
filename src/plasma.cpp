#include "src/plasma.h"

#include "src/demo.h"
#include "src/file.h"
#include "src/math.h"
#include "src/mem.h"
#include "src/plasmaa.h"
#include "src/video.h"

namespace meridovante {

namespace {

// Rows 0-175, columns 0-319: the furthest a window reaches.
constexpr uint32_t kTableBytes = 176u * kPlasmaTableRowBytes;
constexpr uint16_t kFirstRow = 24;  // rows above belong to the overlay logo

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
    src = uint16_t(px + kPlasmaTableRowBytes * py);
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
        plasma_drawRows(video_getVideoMemoryAddress(), kFirstRow, plasma0 + src0, plasma1 + src1, dissolving,
                        fade_level);

    if (dissolving) fade_level = uint8_t(fade_level + 4);
    plasma_timer = uint16_t(plasma_timer + 1);
    if (fade_level >= 32) demo_setEffect(3);
}

void plasma_deinit() {
    mem_ffree(plasma0);
    mem_ffree(plasma1);
}

}  // namespace meridovante
