// What every adapter's video BIOS writes outside the adapter when it sets a
// mode: the BIOS data area's video fields and the cleared video memory.
//
// Models: the fields 0049h mode, 004Ah columns, 004Ch page size, 004Eh page
// start, 0050h the eight cursor positions, 0060h cursor shape, 0062h active
// page, 0063h CRTC base port, 0065h/0066h the CGA mode control and colour
// select values; the EGA/VGA fields 0084h rows - 1, 0085h character height,
// 0087h information byte, 0088h switch and feature settings. Clearing video
// memory to 0720h words (a grey space) in text modes, 0 in graphics modes.
// Leaves out: the parameter table pointers (0A8h), the VGA's 0089h/008Ah.
// Facts: IBM PC and EGA BIOS listings for the field offsets; RBIL INT 10h
// AH=00h and its BIOS data area table for what a mode set writes.
#pragma once

#include <cstdint>

#include "pc/bios_data.h"

namespace pc {

class Memory;

struct BiosModeFields {
    uint8_t mode = 0x03;
    uint16_t columns = 80;
    uint16_t pageBytes = 0x1000;
    uint8_t modeControl = 0x29;   // what 3D8h holds in this mode on a CGA
    uint8_t colourSelect = 0x30;  // and 3D9h
};

struct BiosEgaFields {
    uint8_t rowsMinus1 = 24;
    uint16_t charHeight = 8;
    uint8_t information = bda::kEga256KbActive;
    uint8_t switches = 0x09;  // 0088h: feature bits (high nibble), switches (low)
};

// The fields every mode set writes.
void biosStoreMode(Memory& memory, const BiosModeFields& fields);
// The EGA and VGA BIOS's extra fields.
void biosStoreEgaFields(Memory& memory, const BiosEgaFields& fields);
// Fills `bytes` of video memory from B800:0000 as a mode set leaves it.
void biosClearVideoMemory(Memory& memory, uint32_t bytes, bool text);

}  // namespace pc
