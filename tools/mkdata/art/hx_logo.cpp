// "hx_logo.cga": the group's logo, white on black (the fade ANDs it with its
// ramp, so only 0 and 15 are used). Slanted block letters cut by horizontal
// slits that crowd toward the foot, speed lines off both sides, and the word
// "PRESENTS" below. 52 rows, so that drawn centred it starts at row 24.
#include <cmath>

#include "tools/mkdata/art/pictures.h"

namespace mkdata::art {

namespace {
constexpr int kWidth = 160, kHeight = 52;
constexpr double kTop = 2, kBottom = 41;  // the letters' rows
constexpr double kSlant = 0.28;           // pixels right per row up

Point slanted(double x, double y) { return {x + (kBottom - y) * kSlant, y}; }

std::function<bool(double, double)> slantedPolygon(std::initializer_list<Point> points) {
    std::vector<Point> moved;
    for (const Point& p : points) moved.push_back(slanted(p.x, p.y));
    return polygon(moved);
}

bool slit(int y) {
    for (int row : {25, 30, 34, 37, 39})
        if (y == row) return true;
    return false;
}
}  // namespace

Raster makeHxLogo(const Font8& font) {
    Raster logo(kWidth, kHeight);
    const double t = kTop, b = kBottom;
    // H: two stems and a bar a little above the middle.
    logo.paint(slantedPolygon({{20, t}, {35, t}, {35, b}, {20, b}}), kWhite);
    logo.paint(slantedPolygon({{52, t}, {67, t}, {67, b}, {52, b}}), kWhite);
    logo.paint(slantedPolygon({{35, 17}, {52, 17}, {52, 25}, {35, 25}}), kWhite);
    // X: two bars crossing, a little wider at the feet.
    logo.paint(slantedPolygon({{78, t}, {94, t}, {130, b}, {114, b}}), kWhite);
    logo.paint(slantedPolygon({{114, t}, {130, t}, {94, b}, {78, b}}), kWhite);
    for (int y = 0; y < kHeight; ++y)
        if (slit(y))
            for (int x = 0; x < kWidth; ++x) logo.set(x, y, kBlack);

    // Speed lines trailing off the H to the left and the X to the right,
    // thinning out through the dither as they go.
    const auto speedLine = [&](int y, int from, int to) {
        const int step = from < to ? 1 : -1;
        const int length = std::abs(to - from);
        for (int i = 0, x = from; i <= length; ++i, x += step)
            logo.set(x, y, dither(kWhite, kBlack, double(i) / length, x, y));
    };
    for (int y : {8, 10, 12}) speedLine(y, int(slanted(17, y).x), int(slanted(17, y).x) - 44 + (y - 8) * 4);
    for (int y : {31, 33, 35}) speedLine(y, int(slanted(133, y).x), int(slanted(133, y).x) + 44 - (35 - y) * 4);

    drawText(logo, font, "PRESENTS", (kWidth - 8 * 8) / 2 + 1, 44, kWhite);
    for (int x = 8; x < 44; ++x) logo.set(x, 47, dither(kBlack, kWhite, (x - 8) / 36.0, x, 47));
    for (int x = 116; x < 152; ++x) logo.set(x, 47, dither(kWhite, kBlack, (x - 116) / 36.0, x, 47));
    return logo;
}

}  // namespace mkdata::art
