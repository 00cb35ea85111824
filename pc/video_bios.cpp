#include "pc/video_bios.h"

#include "pc/api.h"
#include "pc/memory.h"

namespace pc {

namespace {
constexpr uint32_t kBda = 0x400;
constexpr uint32_t kVideoMemory = uint32_t(kVideoSegment) * 16;
}  // namespace

void biosStoreMode(Memory& m, const BiosModeFields& f) {
    m.write8(kBda + 0x49, f.mode);
    m.write16(kBda + 0x4A, f.columns);
    m.write16(kBda + 0x4C, f.pageBytes);
    m.write16(kBda + 0x4E, 0);
    for (uint32_t page = 0; page < 8; ++page) m.write16(kBda + 0x50 + 2 * page, 0);
    m.write16(kBda + 0x60, 0x0607);  // start line 6 (0061h), end line 7 (0060h)
    m.write8(kBda + 0x62, 0);
    m.write16(kBda + 0x63, 0x3D4);
    m.write8(kBda + 0x65, f.modeControl);
    m.write8(kBda + 0x66, f.colourSelect);
}

void biosStoreEgaFields(Memory& m, const BiosEgaFields& f) {
    m.write8(kBda + 0x84, f.rowsMinus1);
    m.write16(kBda + 0x85, f.charHeight);
    m.write8(kBda + 0x87, f.information);
    m.write8(kBda + 0x88, f.switches);
}

void biosClearVideoMemory(Memory& m, uint32_t bytes, bool text) {
    for (uint32_t at = 0; at + 1 < bytes; at += 2) m.write16(kVideoMemory + at, text ? 0x0720 : 0x0000);
}

}  // namespace pc
