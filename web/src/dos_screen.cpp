#include "web/src/dos_screen.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "host/images/art.h"
#include "pc/layout.h"

namespace web {

namespace {

constexpr int kColumns = 80, kRows = 25;
constexpr uint8_t kGreyOnBlack = 0x07;
constexpr uint16_t kCrtcIndex = 0x3D4, kCrtcData = 0x3D5;
constexpr uint8_t kCursorHigh = 0x0E, kCursorLow = 0x0F;

// DOS's console as the BIOS teletype runs it: CR, LF, backspace, wrap at
// the last column, scroll at the last row.
class Teletype {
public:
    explicit Teletype(pc::Memory& memory) : memory_(memory) {}

    void write(char c) {
        switch (c) {
            case '\r': column_ = 0; return;
            case '\n': newLine(); return;
            case '\b': column_ = std::max(column_ - 1, 0); return;
            default: break;
        }
        put(row_, column_, uint8_t(c));
        if (++column_ == kColumns) {
            column_ = 0;
            newLine();
        }
    }
    int position() const { return row_ * kColumns + column_; }

private:
    void put(int row, int column, uint8_t character) {
        const uint32_t at = pc::layout::kVideoMemory + uint32_t(row * kColumns + column) * 2;
        memory_.write8(at, character);
        memory_.write8(at + 1, kGreyOnBlack);
    }
    void newLine() {
        if (row_ + 1 < kRows) {
            ++row_;
            return;
        }
        const auto screen = memory_.span(pc::layout::kVideoMemory, kColumns * kRows * 2);
        std::memmove(screen.data(), screen.data() + kColumns * 2, size_t(kColumns * (kRows - 1) * 2));
        for (int column = 0; column < kColumns; ++column) put(kRows - 1, column, ' ');
    }

    pc::Memory& memory_;
    int row_ = 0, column_ = 0;
};

// The demo font's glyph for `c` (its upper case for a lower-case letter), or
// null where it has none.
const uint8_t* glyphOf(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c <= ' ' || c > host::art::kFontLast) return nullptr;
    return host::art::kFont[c - host::art::kFontFirst];
}

// Draws `glyph` (8x8 dots) over the cell at `column`, `row` of a text
// screen of kColumns x kRows cells, in the text's colour: the first eight
// dots of a wider cell, each glyph row over its share of the cell's lines.
void drawGlyph(host::Picture& frame, int column, int row, const uint8_t* glyph, uint32_t ink) {
    const int cellWidth = frame.width / kColumns, cellHeight = frame.height / kRows;
    const int dotWidth = std::max(1, cellWidth / 9);
    for (int y = 0; y < cellHeight; ++y) {
        const uint8_t bits = glyph[y * 8 / cellHeight];
        uint32_t* line = &frame.pixels[size_t(row * cellHeight + y) * size_t(frame.width) + size_t(column * cellWidth)];
        for (int x = 0; x < cellWidth; ++x) line[x] = x / dotWidth < 8 && (bits & (0x80 >> (x / dotWidth))) ? ink : 0;
    }
}

}  // namespace

host::Picture dosScreen(const pc::MachineConfig& config, std::string_view text) {
    pc::Machine machine(config);
    Teletype console(machine.memory());
    for (char c : text) {
        if (c == '\n') console.write('\r');  // a text stream's newline is CR LF on DOS
        console.write(c);
    }
    const int cursor = console.position();
    machine.out(kCrtcIndex, kCursorHigh);
    machine.out(kCrtcData, uint8_t(cursor >> 8));
    machine.out(kCrtcIndex, kCursorLow);
    machine.out(kCrtcData, uint8_t(cursor));
    // A retrace takes the frame the picture is rendered from.
    machine.video().keepFrames(true);
    const uint64_t before = machine.video().retraces();
    for (pc::Time t = machine.scheduler().now(); machine.video().retraces() == before;) {
        t += pc::fromMicroseconds(1000);
        machine.advanceTo(t);
    }
    pc::RgbFrame dots;
    machine.video().render(dots);
    host::Picture frame{dots.width, dots.height, std::move(dots.pixels), {}};
    // The letters over the boxes the adapter drew for them, in the box's colour.
    const auto screen = machine.memory().span(pc::layout::kVideoMemory, kColumns * kRows * 2);
    for (int cell = 0; cell < kColumns * kRows; ++cell) {
        const uint8_t* glyph = glyphOf(char(screen[size_t(cell) * 2]));
        if (!glyph) continue;
        const int cellWidth = frame.width / kColumns, cellHeight = frame.height / kRows;
        uint32_t ink = 0;
        const int column = cell % kColumns, row = cell / kColumns;
        for (int y = 0; y < cellHeight && !ink; ++y)
            for (int x = 0; x < cellWidth && !ink; ++x)
                ink = frame.pixels[size_t(row * cellHeight + y) * size_t(frame.width) + size_t(column * cellWidth + x)];
        drawGlyph(frame, column, row, glyph, ink);
    }
    return frame;
}

}  // namespace web
