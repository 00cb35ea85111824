// The C++ interfaces of the hand-tuned routines over their assembly
// (routines.h): what the effects call in the DOS build.
#include "dos/twins/routines.h"

#include "dos/testing.h"
#include "src/chkbrda.h"
#include "src/demo.h"
#include "src/imagea.h"
#include "src/keftalea.h"
#include "src/mem.h"
#include "src/plasmaa.h"
#include "src/playera.h"
#include "src/rotzooma.h"
#include "src/scrollh.h"
#include "src/scrollv.h"
#include "src/util.h"
#include "src/video.h"

namespace meridovante {

int16_t du = 0, dv = 0, u = 0, v = 0;

namespace {
// The texture tiled 2 x 2 into 64 KiB (rotozoom_tile), from the far heap.
pc::FarPtr rotozoom_tiled{};
}  // namespace

void rotozoom_loadTexture() {
    if (rotozoom_tiled.isNull()) rotozoom_tiled = mem_fmalloc(0xFFFF);  // 4096 paragraphs
    rotozoom_tile(rotozoom_tiled.segment, scratch_buffer);
}

void rotozoom_freeTexture() {
    mem_ffree(rotozoom_tiled);
    rotozoom_tiled = pc::FarPtr{};
}

void rotozoom_draw() {
    if (!rotozoom_tiled.isNull())
        rotozoom_rows(rotozoom_tiled.segment, pc::kVideoSegment, uint16_t(u), uint16_t(v), uint16_t(du), uint16_t(dv));
    u = int16_t(u - 100 * dv);
    v = int16_t(v + 100 * du);
}

void plasma_drawRows(pc::FarPtr screen, uint16_t firstRow, pc::FarPtr window0, pc::FarPtr window1, bool dissolving,
                     uint8_t level) {
    if (firstRow >= 100) return;
    uint8_t masks[16];
    dos::plasmaMasks(masks, firstRow, dissolving, level);
    const dos::Normalised to = dos::normalised(screen + (uint32_t(firstRow) * kRowBytes + 1));
    const dos::Normalised from0 = dos::normalised(window0), from1 = dos::normalised(window1);
    plasma_rows(to.segment, to.offset, uint16_t(100 - firstRow), from0.segment, from0.offset, from1.segment,
                from1.offset, masks);
}

void keftales_drawRows(pc::FarPtr screen, pc::FarPtr picture, uint16_t, const uint16_t* rowStarts,
                       uint16_t secondWindow) {
    const dos::Normalised to = dos::normalised(screen + 1u), from = dos::normalised(picture);
    keftales_rows(to.segment, to.offset, from.segment, from.offset, rowStarts, secondWindow);
}

void checkerboard_dissolveRows(pc::FarPtr screen, pc::FarPtr pixels, uint16_t width, uint16_t height,
                               int16_t threshold) {
    uint8_t keep[16];
    dos::checkerboardMasks(keep, threshold);
    const dos::Normalised to = dos::normalised(screen + 1u), from = dos::normalised(pixels);
    checkerboard_rows(to.segment, to.offset, from.segment, from.offset, width, height, keep);
}

void image_drawPairRows(pc::FarPtr destination, pc::FarPtr pixels, uint16_t width, uint16_t height, uint8_t colour) {
    const dos::Normalised to = dos::normalised(destination + 1u), from = dos::normalised(pixels);
    image_pair_rows(to.segment, to.offset, from.segment, from.offset, width, height, colour);
}

// The test switches see the write as pc::outp would show it to them.
void player_writeRegister(uint16_t port, uint8_t reg, uint8_t value) {
    if (dos::testing::active()) dos::testing::registerWritten(port, reg, value);
    opl_write(port, reg, value);
}

void scroll_horizontal(uint16_t y) { scroll_rows_left(y); }

pc::FarPtr scroll_source{};

void scroll_vertical_setSource(pc::FarPtr source) { scroll_source = source; }

void scroll_vertical(uint16_t y) {
    if (y >= 100 || scroll_source.isNull()) return;
    const dos::Normalised from = dos::normalised(scroll_source);
    scroll_rows_copy(from.segment, from.offset, y);
}

}  // namespace meridovante
