#include "src/keftales.h"

#include "pc/api.h"
#include "src/demo.h"
#include "src/file.h"
#include "src/kefmov.h"
#include "src/keftalea.h"
#include "src/math.h"
#include "src/mem.h"
#include "src/video.h"

namespace meridovante {

namespace {

constexpr uint16_t kPictureWidth = 320;
// One past the last picture byte the windows can reach: row 94 + 99, column
// 140 + 31 + 159.
constexpr uint32_t kPictureBytesRead = 62091;

pc::FarPtr keftales{};
// Bytes actually loaded; a shorter picture is not drawn.
uint16_t keftales_size = 0;
uint8_t ktimer0x = 0, ktimer0y = 0;
uint8_t ktimer1x = 0, ktimer1y = 0;
int16_t kx0 = 0, ky0 = 0;
int16_t kx1 = 0, ky1 = 0;
uint8_t kwarp = 0;
uint16_t ktimer = 0;
uint16_t keftimer = 0;

// centre + (amplitude x sin) >> 8, shifted arithmetically.
int16_t keftales_swing(int16_t centre, int16_t amplitude, uint8_t angle) {
    return int16_t(centre + (int16_t(amplitude * sintab[angle]) >> 8));
}

}  // namespace

void keftales_init() {
    keftales = file_freadAll("keftales.bin", &keftales_size);
    if (keftales.isNull()) keftales_size = 0;
    kwarp = 0;
}

void keftales_update(uint16_t) {
    kwarp = uint8_t(kwarp + 4);
    ktimer0x = uint8_t(ktimer0x + 4);
    ktimer0y = uint8_t(ktimer0y + 3);
    ktimer1x = uint8_t(ktimer1x - 4);
    ktimer1y = uint8_t(ktimer1y - 6);

    kx0 = keftales_swing(80, 20, ktimer0x);
    ky0 = keftales_swing(64, 30, ktimer0y);
    kx1 = keftales_swing(80, 60, ktimer1x);
    ky1 = keftales_swing(64, 30, ktimer1y);

    ktimer = uint16_t(ktimer + 1);

    if (keftales_size >= kPictureBytesRead) {
        uint16_t rowStarts[kKeftalesRows];
        for (uint16_t r = 0; r < kKeftalesRows; ++r) {
            const uint8_t w = uint8_t(kwarp + 2 * r);
            // Both windows take the same shift; it rounds toward minus infinity.
            const int16_t shift = int16_t(int16_t(kef_move_table[w] * int16_t(ktimer)) >> 8);
            rowStarts[r] = uint16_t(kPictureWidth * (ky0 + r) + kx0 + shift);
        }
        // The second window's row starts lie a fixed distance from the first's.
        const uint16_t secondWindow = uint16_t(kPictureWidth * (ky1 - ky0) + kx1 - kx0);
        keftales_drawRows(video_getVideoMemoryAddress(), keftales, keftales_size, rowStarts, secondWindow);
    }

    keftimer = uint16_t(keftimer + 1);
    if (keftimer >= 248) demo_setEffect(2);
}

void keftales_deinit() { mem_ffree(keftales); }

}  // namespace meridovante
