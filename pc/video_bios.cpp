#include "pc/video_bios.h"

#include "pc/bios_data.h"
#include "pc/layout.h"
#include "pc/memory.h"

namespace pc {

namespace {
constexpr uint16_t kCgaCrtcPort = 0x3D4;
constexpr uint16_t kCursorLines6To7 = 0x0607;
constexpr uint16_t kGreySpace = 0x0720;  // a space, light grey on black
}  // namespace

void biosStoreMode(Memory& m, const BiosModeFields& f) {
    using namespace bda;
    m.write8(kBase + kVideoMode, f.mode);
    m.write16(kBase + kColumns, f.columns);
    m.write16(kBase + kPageBytes, f.pageBytes);
    m.write16(kBase + kPageStart, 0);
    for (uint32_t page = 0; page < 8; ++page) m.write16(kBase + kCursorPositions + 2 * page, 0);
    m.write16(kBase + kCursorShape, kCursorLines6To7);
    m.write8(kBase + kActivePage, 0);
    m.write16(kBase + kCrtcPort, kCgaCrtcPort);
    m.write8(kBase + kModeControl, f.modeControl);
    m.write8(kBase + kColourSelect, f.colourSelect);
}

void biosStoreEgaFields(Memory& m, const BiosEgaFields& f) {
    using namespace bda;
    m.write8(kBase + kRowsMinus1, f.rowsMinus1);
    m.write16(kBase + kCharHeight, f.charHeight);
    m.write8(kBase + kEgaInformation, f.information);
    m.write8(kBase + kEgaSwitches, f.switches);
}

void biosClearVideoMemory(Memory& m, uint32_t bytes, bool text) {
    for (uint32_t at = 0; at + 1 < bytes; at += 2) m.write16(layout::kVideoMemory + at, text ? kGreySpace : 0x0000);
}

}  // namespace pc
