// Where things live in the address space at start-up.
//
//   0000:0000  interrupt vector table (256 far pointers)
//   0040:0000  BIOS data area
//   0050:0000  DOS data and kernel (our DOS keeps its entry points here)
//   0700:0000  memory control block of the program's block (PSP, code, data)
//   0701:0000  program segment prefix
//   0711:0000  program code: far routines of the program get addresses here
//   1711:0000  program data segment (DGROUP): static data, stack, near heap
//   2711:0000  first free memory control block; the DOS arena runs from
//              here to the end of conventional memory (640 KiB by default)
//   B800:0000  colour video memory
//   F000:0000  BIOS ROM: the BIOS's own entry points
#pragma once

#include <cstdint>

#include "pc/api.h"

namespace pc::layout {

inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kDosSegment = 0x0050;
inline constexpr uint16_t kProgramMcbSegment = 0x0700;
inline constexpr uint16_t kProgramPspSegment = 0x0701;
inline constexpr uint16_t kProgramCodeSegment = 0x0711;
inline constexpr uint16_t kProgramDataSegment = 0x1711;
inline constexpr uint16_t kArenaSegment = 0x2711;  // first free MCB
inline constexpr uint16_t kBiosSegment = 0xF000;

// Linear address of B800:0000, where the adapter reads its picture.
inline constexpr uint32_t kVideoMemory = uint32_t(kVideoSegment) * 16;

// The data segment's first bytes hold the program's static data and stack;
// the near heap takes what is left of the 64 KiB.
inline constexpr uint16_t kNearHeapStart = 0x6000;
inline constexpr uint32_t kNearHeapLimit = 0x10000;
// What the C start-up gives the heap before it is grown.
inline constexpr uint16_t kNearHeapInitialBytes = 0x0400;

}  // namespace pc::layout
