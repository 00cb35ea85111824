// "ibmlogoh.cga": the rotozoom's 128x128 texture, the group's "HX" mark on a
// round badge over a diamond lattice. It tiles: the lattice repeats within the
// tile and the badge is drawn centred on the tile's corner, which the
// rotozoom's first frame puts at the centre of the screen.
#include <cmath>

#include "tools/mkdata/art/pictures.h"

namespace mkdata::art {

namespace {
constexpr int kSize = 128;
constexpr double kC = 64;  // the badge's centre while drawing, moved to the corner at the end

uint8_t lattice(int x, int y) {
    const int u = (x % 32 + 32) % 32 - 16, v = (y % 32 + 32) % 32 - 16;
    const int d = std::abs(u) + std::abs(v);
    if (d == 15 || d == 16) return kLightBlue;
    if (d < 3) return kCyan;
    return kBlue;
}
}  // namespace

Raster makeTexture() {
    Raster r(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) r.set(x, y, lattice(x, y));

    // The badge: a black rim, a yellow ring edged in brown, a red field lit from the top left.
    const auto radius = [](double x, double y) { return std::hypot(x - kC, y - kC); };
    r.paint([&](double x, double y) { return radius(x, y) <= 54; }, kBlack);
    r.paint([&](double x, double y) { return radius(x, y) <= 52; }, kYellow);
    r.paint([&](double x, double y) { return radius(x, y) <= 48; }, kBrown);
    // Flat colours only: dither would shimmer as the texture turns.
    r.paint([&](double x, double y) { return radius(x, y) <= 46; }, kRed);
    r.paint([&](double x, double y) { return radius(x, y) <= 46 && std::hypot(x - kC - 9, y - kC - 9) > 48; },
            kLightRed);
    // A glint on the ring.
    r.paint([&](double x, double y) { return radius(x, y) <= 52 && radius(x, y) > 48 && x + y < 2 * kC - 60; }, kWhite);

    // The letters: block capitals with a black outline and a drop shadow.
    Raster letters(kSize, kSize, kBlack);
    const uint8_t ink = kWhite;
    const double top = 42, bottom = 86, stroke = 9;
    letters.paint(rect(30, top, 30 + stroke, bottom), ink);
    letters.paint(rect(53, top, 53 + stroke, bottom), ink);
    letters.paint(rect(30, 60, 62, 68), ink);
    letters.paint(polygon({{68, top}, {79, top}, {99, bottom}, {88, bottom}}), ink);
    letters.paint(polygon({{88, top}, {99, top}, {79, bottom}, {68, bottom}}), ink);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (letters.at(x - 3, y - 3) == ink && letters.at(x, y) != ink) r.set(x, y, kBlack);  // the shadow
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            if (letters.at(x, y) == ink) {
                r.set(x, y, y < (top + bottom) / 2 + 2 ? kWhite : kLightGrey);
            } else if (letters.at(x - 1, y) == ink || letters.at(x + 1, y) == ink || letters.at(x, y - 1) == ink ||
                       letters.at(x, y + 1) == ink) {
                r.set(x, y, kBlack);
            }
        }

    // Centre the badge on the tile's corner.
    Raster tile(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) tile.setWrapped(x + kSize / 2, y + kSize / 2, r.at(x, y));
    return tile;
}

}  // namespace mkdata::art
