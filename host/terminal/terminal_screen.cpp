#include "host/terminal/terminal_screen.h"

#include <algorithm>
#include <charconv>

namespace host {

namespace {

// Source index ranges [first, last) that make up each of `count` target pixels.
std::vector<int> boxEdges(int source, int count) {
    std::vector<int> edges(size_t(count) + 1);
    for (int i = 0; i <= count; ++i) edges[size_t(i)] = int(int64_t(i) * source / count);
    return edges;
}

void appendNumber(std::string& out, int n) {
    char text[12];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, n);
    out.append(text, end);
}

void moveTo(std::string& out, int row, int col) {
    out += "\x1b[";
    appendNumber(out, row + 1);
    out += ';';
    appendNumber(out, col + 1);
    out += 'H';
}

constexpr const char* kUpperHalfBlock = "\u2580";
// What a cell under text is remembered as: no colour matches it, so the
// cell is drawn again once the text has gone.
constexpr uint32_t kUnderText = 0xFF000000;

// Calls `cell(row, col)` for each cell of `spans`.
template <class F>
void forEachCell(const std::vector<TextSpan>& spans, F cell) {
    for (const TextSpan& t : spans)
        for (size_t i = 0; i < t.text.size(); ++i) cell(t.row, t.col + int(i));
}

}  // namespace

void sampleFrame(const Picture& frame, int termCols, int termRows, CellPicture& out, ColourDepth depth) {
    out.termCols = std::max(termCols, 0);
    out.termRows = std::max(termRows, 0);
    // cols / (2 * rows) = 4 / 3 in square pixels.
    out.rows = std::min(out.termRows, out.termCols * 3 / 8);
    out.cols = std::min(out.termCols, (out.rows * 8 + 1) / 3);
    if (out.rows <= 0 || out.cols <= 0 || frame.width <= 0 || frame.height <= 0 ||
        frame.pixels.size() < size_t(frame.width) * size_t(frame.height)) {
        out.rows = out.cols = 0;
    }
    out.left = (out.termCols - out.cols) / 2;
    out.top = (out.termRows - out.rows) / 2;
    const size_t cells = size_t(out.cols) * size_t(out.rows);
    out.upper.assign(cells, 0);
    out.lower.assign(cells, 0);
    if (!cells) return;

    const std::vector<int> xs = boxEdges(frame.width, out.cols);
    const std::vector<int> ys = boxEdges(frame.height, out.rows * 2);
    std::vector<uint32_t> sums(size_t(out.cols) * 3);
    for (int py = 0; py < out.rows * 2; ++py) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = ys[size_t(py)], y1 = std::max(ys[size_t(py) + 1], y0 + 1);
        for (int y = y0; y < y1; ++y) {
            const uint32_t* row = &frame.pixels[size_t(y) * size_t(frame.width)];
            for (int px = 0; px < out.cols; ++px) {
                const int x0 = xs[size_t(px)], x1 = std::max(xs[size_t(px) + 1], x0 + 1);
                uint32_t r = 0, g = 0, b = 0;
                for (int x = x0; x < x1; ++x) {
                    r += (row[x] >> 16) & 0xFF;
                    g += (row[x] >> 8) & 0xFF;
                    b += row[x] & 0xFF;
                }
                sums[size_t(px) * 3] += r;
                sums[size_t(px) * 3 + 1] += g;
                sums[size_t(px) * 3 + 2] += b;
            }
        }
        std::vector<uint32_t>& half = (py % 2 == 0) ? out.upper : out.lower;
        for (int px = 0; px < out.cols; ++px) {
            const int x0 = xs[size_t(px)], x1 = std::max(xs[size_t(px) + 1], x0 + 1);
            const uint32_t n = uint32_t((x1 - x0) * (y1 - y0));
            const auto avg = [&](int ch) { return (sums[size_t(px) * 3 + size_t(ch)] + n / 2) / n; };
            half[size_t(py / 2) * size_t(out.cols) + size_t(px)] =
                nearestShown((avg(0) << 16) | (avg(1) << 8) | avg(2), depth);
        }
    }
}

void TerminalScreen::update(const CellPicture& picture, std::string& out) {
    const bool fresh = !valid_ || picture.termCols != shown_.termCols || picture.termRows != shown_.termRows ||
                       picture.left != shown_.left || picture.top != shown_.top || picture.cols != shown_.cols ||
                       picture.rows != shown_.rows;
    if (fresh) out += "\x1b[0m\x1b[2J";
    const bool newText = fresh || picture.text != shown_.text;
    std::vector<uint8_t> underText(size_t(picture.cols) * size_t(picture.rows), 0);
    forEachCell(picture.text, [&](int row, int col) {
        const int r = row - picture.top, c = col - picture.left;
        if (r >= 0 && r < picture.rows && c >= 0 && c < picture.cols)
            underText[size_t(r) * size_t(picture.cols) + size_t(c)] = 1;
    });
    if (newText && !fresh) clearMargins(shown_.text, picture, out);
    // The colours the terminal will draw with next; unknown at the start of an update.
    int64_t fg = -1, bg = -1;
    int cursorRow = -1, cursorCol = -1;
    CellPicture drawn = picture;
    for (int r = 0; r < picture.rows; ++r) {
        for (int c = 0; c < picture.cols; ++c) {
            const size_t i = size_t(r) * size_t(picture.cols) + size_t(c);
            if (underText[i]) {
                drawn.upper[i] = drawn.lower[i] = kUnderText;
                continue;
            }
            const uint32_t up = picture.upper[i], lo = picture.lower[i];
            if (!fresh && shown_.upper[i] == up && shown_.lower[i] == lo) continue;
            const int row = picture.top + r, col = picture.left + c;
            if (row != cursorRow || col != cursorCol) moveTo(out, row, col);
            if (up != fg || lo != bg) {
                out += "\x1b[";
                if (up != fg) appendColour(out, up, depth_, false);
                if (lo != bg) {
                    if (up != fg) out += ';';
                    appendColour(out, lo, depth_, true);
                }
                out += 'm';
                fg = up;
                bg = lo;
            }
            out += kUpperHalfBlock;
            cursorRow = row;
            cursorCol = col + 1;
        }
    }
    if (newText) {
        for (const TextSpan& t : picture.text) {
            moveTo(out, t.row, t.col);
            out += "\x1b[";
            appendColour(out, nearestShown(t.fg, depth_), depth_, false);
            out += ';';
            appendColour(out, nearestShown(t.bg, depth_), depth_, true);
            out += 'm';
            out += t.text;
        }
    }
    if (fg != -1 || newText) out += "\x1b[0m";
    shown_ = std::move(drawn);
    valid_ = true;
}

void TerminalScreen::clearMargins(const std::vector<TextSpan>& spans, const CellPicture& picture,
                                  std::string& out) const {
    bool reset = false;
    forEachCell(spans, [&](int row, int col) {
        const bool inPicture = row >= picture.top && row < picture.top + picture.rows && col >= picture.left &&
                               col < picture.left + picture.cols;
        bool texted = false;
        forEachCell(picture.text, [&](int r, int c) { texted = texted || (r == row && c == col); });
        if (inPicture || texted || row >= picture.termRows || col >= picture.termCols) return;
        if (!reset) out += "\x1b[0m";
        reset = true;
        moveTo(out, row, col);
        out += ' ';
    });
}

}  // namespace host
