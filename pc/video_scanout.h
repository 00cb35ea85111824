// The picture a frame makes: what an adapter's registers say about where
// the display comes from and how it looks, and its rendering to RGB.
//
// Models: the adapters' common display pipeline in the two kinds of modes
// the machine offers. Text: rows of `rowHeight` scan lines from the CRTC's
// start address, `pitch` character positions apart; each position is a
// character and an attribute byte (at 2n and 2n + 1 of video memory); the
// glyph row comes from the character generator; 8- or 9-dot cells, the
// ninth dot of C0h-DFh repeating the eighth when line graphics are on;
// attribute bit 7 blinks the foreground in unison or brightens the
// background; a cursor over the foreground colour. CGA-layout graphics:
// 2 bits (4 colours) or 1 bit a pixel, bytes of a row from start address * 2,
// scan line bit 0 choosing the 8 KiB bank. Preset row scan, double scanning
// and the EGA/VGA line compare (memory restarts at 0 below that line).
// Memory addresses wrap at the size of the adapter's memory window.
// Leaves out: overscan outside the picture size (the picture is the active
// area; where the registers display less, the border colour fills the rest),
// pel panning, underline, the EGA/VGA planar graphics modes, CGA snow.
// Facts: IBM CGA, EGA and VGA technical references (FreeVGA, VGADOC): an
// attribute's bits 3-0 are the foreground, 6-4 the background, 7 blink or
// background intensity; mode 04h keeps even lines from 0000h and odd ones
// from 2000h, the left pixel in bits 7-6; in 9-dot cells only C0h-DFh
// repeat their eighth dot, the others show the background there.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "pc/chargen.h"

namespace pc {

struct RgbFrame;

struct Scanout {
    enum class Kind : uint8_t { Blank, Text, Graphics2, Graphics1 };

    Kind kind = Kind::Blank;
    int width = 640;  // the picture, in pixels
    int height = 200;
    uint32_t border = 0;  // colour where nothing is displayed (all of a blank picture)

    // Where the display comes from (CRTC view).
    uint16_t startAddress = 0;     // first character position
    uint16_t pitch = 80;           // positions from one character row to the next
    uint32_t memoryMask = 0x3FFF;  // video memory window bytes - 1
    int columns = 80;              // displayed positions per row
    int lines = 200;               // displayed scan lines
    int rowHeight = 8;             // scan lines per character row
    int presetScan = 0;            // scan line the first row starts at
    bool doubleScan = false;       // every scan line shown twice
    int lineCompare = -1;          // scan line after which memory restarts at 0; -1: none
    bool bankByScan = true;        // graphics: scan line bit 0 selects the second 8 KiB

    // Text.
    const CharacterSet* font = nullptr;
    int glyphRowMask = CharacterSet::kRowsPerCode - 1;  // the CGA's ROM has 8 rows
    int cellDots = 8;                                   // 8 or 9
    int dotWidth = 1;                                   // pixels per dot (2 in 40-column text)
    bool lineGraphics = false;
    bool blinkEnabled = false;
    bool blinkVisible = true;    // blink phase: blinking foregrounds shown
    bool cursorVisible = false;  // cursor enabled and in its on phase
    uint16_t cursorAddress = 0;
    uint16_t cursorMask = 0xFFFF;  // bits of a position the cursor compare sees
    int cursorStart = 0, cursorEnd = 0;

    // Graphics: picture pixels per memory pixel (2 for 320-dot modes).
    int pixelWidth = 2;

    // Text: colours of attribute values 0-15; graphics: of pixel values.
    std::array<uint32_t, 16> colours{};

    friend bool operator==(const Scanout&, const Scanout&) = default;
};

// Renders the picture from a copy of video memory (memoryMask + 1 bytes).
void renderScanout(const Scanout& scanout, std::span<const uint8_t> memory, RgbFrame& out);

// What a picture kept across frames was last drawn from.
struct ScanoutMemo {
    bool valid = false;
    Scanout scanout;
    std::vector<uint8_t> memory;
};

// renderScanout into a picture that holds what the last call with `memo`
// drew: when the description is the same, only the lines whose bytes of
// memory changed are drawn again (a line's pixels follow from its bytes, the
// description and the fixed character sets). `changed` flags the lines
// drawn, one a line (every line after a change of description or size).
void renderScanoutChanges(const Scanout& scanout, std::span<const uint8_t> memory, RgbFrame& out, ScanoutMemo& memo,
                          std::vector<uint8_t>& changed);

}  // namespace pc
