// A picture of colour indices (0-15 of the CGA text palette) and the few
// drawing operations the art is made with. Nothing depends on time, order of
// evaluation or the host: colours are rounded from the same arithmetic on
// every run.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace mkdata::art {

// The CGA text palette.
inline constexpr uint8_t kBlack = 0;
inline constexpr uint8_t kBlue = 1;
inline constexpr uint8_t kGreen = 2;
inline constexpr uint8_t kCyan = 3;
inline constexpr uint8_t kRed = 4;
inline constexpr uint8_t kMagenta = 5;
inline constexpr uint8_t kBrown = 6;
inline constexpr uint8_t kLightGrey = 7;
inline constexpr uint8_t kDarkGrey = 8;
inline constexpr uint8_t kLightBlue = 9;
inline constexpr uint8_t kLightGreen = 10;
inline constexpr uint8_t kLightCyan = 11;
inline constexpr uint8_t kLightRed = 12;
inline constexpr uint8_t kLightMagenta = 13;
inline constexpr uint8_t kYellow = 14;
inline constexpr uint8_t kWhite = 15;

// 0x00RRGGBB of a palette index, as a CGA monitor shows it.
uint32_t rgbOf(uint8_t colour);

// The demo's 4x4 ordered-dither threshold (0-15) of pixel (x, y).
int ditherThreshold(int x, int y);

// Colour b over a share t (0 to 1) of the pixels, a elsewhere, in ordered dither.
uint8_t dither(uint8_t a, uint8_t b, double t, int x, int y);
// A dithered gradient through `colours` at equal steps, t from 0 to 1.
uint8_t ramp(const std::vector<uint8_t>& colours, double t, int x, int y);

struct Point {
    double x, y;
};

class Raster {
public:
    Raster(int width, int height, uint8_t fill = kBlack);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // Outside the picture reads 0 and writes are dropped.
    uint8_t at(int x, int y) const { return inside(x, y) ? pixels_[size_t(y * width_ + x)] : 0; }
    void set(int x, int y, uint8_t colour) {
        if (inside(x, y)) pixels_[size_t(y * width_ + x)] = colour;
    }
    // Wrapping access for pictures that tile.
    uint8_t wrapped(int x, int y) const;
    void setWrapped(int x, int y, uint8_t colour);

    // Every pixel whose centre the shape holds gets colourAt(x, y).
    void paint(const std::function<bool(double, double)>& shape, const std::function<uint8_t(int, int)>& colourAt);
    void paint(const std::function<bool(double, double)>& shape, uint8_t colour);
    void fillRect(int x0, int y0, int x1, int y1, uint8_t colour);  // x1, y1 exclusive
    void line(int x0, int y0, int x1, int y1, uint8_t colour);
    // Pixels of `colour` next to another colour get `outline` on their far side.
    void outline(uint8_t colour, uint8_t outlineColour);

private:
    int width_, height_;
    std::vector<uint8_t> pixels_;
};

// Shapes for Raster::paint, in pixel coordinates (pixel centres at .5).
std::function<bool(double, double)> polygon(std::vector<Point> points);
std::function<bool(double, double)> ellipse(double cx, double cy, double rx, double ry);
std::function<bool(double, double)> rect(double x0, double y0, double x1, double y1);

// A text drawing: rows of characters, each a colour through the legend
// ('.' and ' ' are transparent unless the legend names them).
struct Drawing {
    std::vector<std::string> rows;
    int width() const;
    int height() const { return int(rows.size()); }
};
// Draws it with its top-left at (x, y); characters missing from the legend are skipped.
void stamp(Raster& r, const Drawing& d, int x, int y, const std::vector<std::pair<char, uint8_t>>& legend);

// The text drawings of a file in this folder: blocks headed "= name", rows
// below; lines starting with "//" are comments. Empty on failure, with a
// message on standard error.
std::vector<std::pair<std::string, Drawing>> readDrawings(const std::string& fileName);

}  // namespace mkdata::art
