// The BIOS data area at 0040:0000: where the fields that the BIOS and the
// video BIOS keep lie, and what their bits mean.
// Facts: IBM PC/AT Technical Reference, the BIOS listing's data area; IBM EGA
// BIOS listing for 0084h-0088h.
#pragma once

#include <cstdint>

#include "pc/layout.h"

namespace pc::bda {

// Linear address of 0040:0000.
inline constexpr uint32_t kBase = uint32_t(layout::kBiosDataSegment) * 16;

// Offsets in segment 0040h.
inline constexpr uint16_t kEquipment = 0x10;    // word
inline constexpr uint16_t kMemoryKb = 0x13;     // word
inline constexpr uint16_t kShiftFlags = 0x17;   // kRightShift ... kInsertOn
inline constexpr uint16_t kShiftFlags2 = 0x18;  // the lock and Insert keys held down
inline constexpr uint16_t kKeyHead = 0x1A;      // word: offset of the oldest key
inline constexpr uint16_t kKeyTail = 0x1C;      // word: offset of the next free slot
inline constexpr uint16_t kKeyRing = 0x1E;      // 16 words
inline constexpr uint16_t kKeyRingEnd = 0x3E;
inline constexpr uint16_t kMotorCount = 0x40;  // diskette motor off count, in ticks
inline constexpr uint16_t kVideoMode = 0x49;
inline constexpr uint16_t kColumns = 0x4A;          // word
inline constexpr uint16_t kPageBytes = 0x4C;        // word
inline constexpr uint16_t kPageStart = 0x4E;        // word
inline constexpr uint16_t kCursorPositions = 0x50;  // 8 words, one a page
inline constexpr uint16_t kCursorShape = 0x60;      // word: end line, then start line
inline constexpr uint16_t kActivePage = 0x62;
inline constexpr uint16_t kCrtcPort = 0x63;      // word
inline constexpr uint16_t kModeControl = 0x65;   // what the CGA's 3D8h holds
inline constexpr uint16_t kColourSelect = 0x66;  // and its 3D9h
inline constexpr uint16_t kTicks = 0x6C;         // dword, 18.2 a second since midnight
inline constexpr uint16_t kMidnight = 0x70;      // set when kTicks rolls over
inline constexpr uint16_t kKeyRingStart = 0x80;  // word: the ring's bounds (AT)
inline constexpr uint16_t kKeyRingLimit = 0x82;  // word
inline constexpr uint16_t kRowsMinus1 = 0x84;    // EGA and later
inline constexpr uint16_t kCharHeight = 0x85;    // word
inline constexpr uint16_t kEgaInformation = 0x87;
inline constexpr uint16_t kEgaSwitches = 0x88;  // feature bits (high nibble), switches (low)

// Equipment word.
inline constexpr uint16_t kEquipmentDiskette = 0x0001;
inline constexpr uint16_t kEquipmentColour80x25 = 0x0020;  // bits 5-4 = 10: CGA in 80 columns

// Shift flags (0017h). 0018h holds each lock key and Insert while it is down,
// in the same bit as its toggle, so that a held key toggles once.
inline constexpr uint8_t kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08;
inline constexpr uint8_t kScrollLockOn = 0x10, kNumLockOn = 0x20, kCapsLockOn = 0x40, kInsertOn = 0x80;

// EGA information byte (0087h).
inline constexpr uint8_t kEgaKeptMemory = 0x80;   // the last mode set left video memory as it was
inline constexpr uint8_t kEga256KbActive = 0x60;  // 256 KB, active, colour display, cursor emulation on

}  // namespace pc::bda
