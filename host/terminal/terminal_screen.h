// The picture as half blocks in a terminal.
//
// Each character cell shows two square pixels, one above the other: "▀"
// with the foreground colour as the upper pixel and the background as the
// lower one. The picture keeps its 4:3 shape (a cell is about twice as tall
// as it is wide) and is box-filtered down to the cells it gets. Only the
// cells that changed since the last update are written, with the fewest
// cursor moves and colour changes that keep the output simple. Colours go
// out in the depth the terminal takes (host/terminal_colours.h). Lines of
// text may stand over the picture and the margins around it; the cells
// under them are drawn again when they go.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/terminal_colours.h"
#include "host/types/picture.h"

namespace host {

// Characters in cells of a terminal row.
struct TextSpan {
    int row = 0, col = 0;  // the first cell (0-based)
    std::string text;      // printable ASCII, one cell a character
    uint32_t fg = 0xFFFFFF, bg = 0;
    friend bool operator==(const TextSpan&, const TextSpan&) = default;
};

struct CellPicture {
    int termCols = 0, termRows = 0;      // the terminal's size in cells
    int left = 0, top = 0;               // the picture's first cell (0-based)
    int cols = 0, rows = 0;              // the picture's size in cells
    std::vector<uint32_t> upper, lower;  // 0x00RRGGBB, cols * rows each
    std::vector<TextSpan> text;          // over the picture and its margins

    friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

// `frame` scaled to fit a terminal of `termCols` x `termRows` cells, in
// colours of `depth`.
void sampleFrame(const Picture& frame, int termCols, int termRows, CellPicture& out,
                 ColourDepth depth = ColourDepth::TrueColour);

// What the terminal shows, as far as this program has drawn it.
class TerminalScreen {
public:
    explicit TerminalScreen(ColourDepth depth = ColourDepth::TrueColour) : depth_(depth) {}
    // Appends to `out` what brings the terminal to `picture`. A different
    // terminal size or placement, or an invalidated screen, is drawn afresh.
    void update(const CellPicture& picture, std::string& out);
    // The terminal's content is unknown (resized, resumed after a stop).
    void invalidate() { valid_ = false; }

private:
    // Blank cells where `spans` stood that `picture` neither covers nor texts over.
    void clearMargins(const std::vector<TextSpan>& spans, const CellPicture& picture, std::string& out) const;

    ColourDepth depth_;
    CellPicture shown_;
    bool valid_ = false;
};

// Escape sequences that enter and leave the full-screen picture. The
// picture is cleared before the main screen comes back: a terminal that
// grew meanwhile may keep rows of it there otherwise.
inline constexpr const char* kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
inline constexpr const char* kLeaveScreen = "\x1b[0m\x1b[2J\x1b[?25h\x1b[?1049l";

}  // namespace host
