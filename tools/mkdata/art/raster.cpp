#include "tools/mkdata/art/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "tools/mkdata/art/files.h"

namespace mkdata::art {

namespace {
constexpr uint32_t kRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// The same matrix the demo reveals its pictures with.
constexpr int kDither[16] = {0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5};

int floorMod(int a, int m) { return ((a % m) + m) % m; }
}  // namespace

uint32_t rgbOf(uint8_t colour) { return kRgb[colour & 15]; }

int ditherThreshold(int x, int y) { return kDither[floorMod(y, 4) * 4 + floorMod(x, 4)]; }

uint8_t dither(uint8_t a, uint8_t b, double t, int x, int y) {
    // Shares are counted in sixteenths: 0 shows none of b, 16 all of it.
    const int share = int(std::lround(std::clamp(t, 0.0, 1.0) * 16.0));
    return ditherThreshold(x, y) < share ? b : a;
}

uint8_t ramp(const std::vector<uint8_t>& colours, double t, int x, int y) {
    if (colours.size() == 1) return colours[0];
    const double pos = std::clamp(t, 0.0, 1.0) * double(colours.size() - 1);
    const size_t i = std::min(size_t(pos), colours.size() - 2);
    return dither(colours[i], colours[i + 1], pos - double(i), x, y);
}

Raster::Raster(int width, int height, uint8_t fill)
    : width_(width), height_(height), pixels_(size_t(width * height), fill) {}

uint8_t Raster::wrapped(int x, int y) const {
    return pixels_[size_t(floorMod(y, height_) * width_ + floorMod(x, width_))];
}

void Raster::setWrapped(int x, int y, uint8_t colour) {
    pixels_[size_t(floorMod(y, height_) * width_ + floorMod(x, width_))] = colour;
}

void Raster::paint(const std::function<bool(double, double)>& shape, const std::function<uint8_t(int, int)>& colourAt) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (shape(x + 0.5, y + 0.5)) pixels_[size_t(y * width_ + x)] = colourAt(x, y);
}

void Raster::paint(const std::function<bool(double, double)>& shape, uint8_t colour) {
    paint(shape, [colour](int, int) { return colour; });
}

void Raster::fillRect(int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = std::max(y0, 0); y < std::min(y1, height_); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, width_); ++x) pixels_[size_t(y * width_ + x)] = colour;
}

void Raster::line(int x0, int y0, int x1, int y1, uint8_t colour) {
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, colour);
        if (x0 == x1 && y0 == y1) return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Raster::outline(uint8_t colour, uint8_t outlineColour) {
    const std::vector<uint8_t> before = pixels_;
    const auto was = [&](int x, int y) { return inside(x, y) && before[size_t(y * width_ + x)] == colour; };
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            if (was(x, y)) continue;
            if (was(x - 1, y) || was(x + 1, y) || was(x, y - 1) || was(x, y + 1)) set(x, y, outlineColour);
        }
}

std::function<bool(double, double)> polygon(std::vector<Point> points) {
    return [points = std::move(points)](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point& a = points[i];
            const Point& b = points[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
        }
        return in;
    };
}

std::function<bool(double, double)> ellipse(double cx, double cy, double rx, double ry) {
    return [=](double x, double y) {
        const double u = (x - cx) / rx, v = (y - cy) / ry;
        return u * u + v * v <= 1.0;
    };
}

std::function<bool(double, double)> rect(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

int Drawing::width() const {
    size_t w = 0;
    for (const std::string& row : rows) w = std::max(w, row.size());
    return int(w);
}

void stamp(Raster& r, const Drawing& d, int x, int y, const std::vector<std::pair<char, uint8_t>>& legend) {
    for (int row = 0; row < d.height(); ++row)
        for (int col = 0; col < int(d.rows[size_t(row)].size()); ++col) {
            const char c = d.rows[size_t(row)][size_t(col)];
            for (const auto& [key, colour] : legend)
                if (key == c) r.set(x + col, y + row, colour);
        }
}

std::vector<std::pair<std::string, Drawing>> readDrawings(const std::string& fileName) {
    const auto text = readFile(std::string(MKDATA_ART_SOURCES) + "/" + fileName);
    if (!text) return {};
    std::istringstream in(std::string(text->begin(), text->end()));
    std::vector<std::pair<std::string, Drawing>> drawings;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        if (line.rfind("= ", 0) == 0) {
            drawings.emplace_back(line.substr(2), Drawing{});
        } else if (!drawings.empty()) {
            drawings.back().second.rows.push_back(line);
        }
    }
    return drawings;
}

}  // namespace mkdata::art
