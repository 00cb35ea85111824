// The picture as truecolour half blocks in a terminal.
//
// Each character cell shows two square pixels, one above the other: "▀"
// with the foreground colour as the upper pixel and the background as the
// lower one. The picture keeps its 4:3 shape (a cell is about twice as tall
// as it is wide) and is box-filtered down to the cells it gets. Only the
// cells that changed since the last update are written, with the fewest
// cursor moves and colour changes that keep the output simple.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/video.h"

namespace host {

struct CellPicture {
    int termCols = 0, termRows = 0;  // the terminal's size in cells
    int left = 0, top = 0;           // the picture's first cell (0-based)
    int cols = 0, rows = 0;          // the picture's size in cells
    std::vector<uint32_t> upper, lower;  // 0x00RRGGBB, cols * rows each

    friend bool operator==(const CellPicture&, const CellPicture&) = default;
};

// `frame` scaled to fit a terminal of `termCols` x `termRows` cells.
void sampleFrame(const pc::RgbFrame& frame, int termCols, int termRows, CellPicture& out);

// What the terminal shows, as far as this program has drawn it.
class TerminalScreen {
public:
    // Appends to `out` what brings the terminal to `picture`. A different
    // terminal size or placement, or an invalidated screen, is drawn afresh.
    void update(const CellPicture& picture, std::string& out);
    // The terminal's content is unknown (resized, resumed after a stop).
    void invalidate() { valid_ = false; }

private:
    CellPicture shown_;
    bool valid_ = false;
};

// Escape sequences that enter and leave the full-screen picture.
inline constexpr const char* kEnterScreen = "\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
inline constexpr const char* kLeaveScreen = "\x1b[0m\x1b[?25h\x1b[?1049l";

}  // namespace host
