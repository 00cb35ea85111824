// "qx-vorel.cga": the closing picture above the checkerboard. A still night:
// a full moon over the mountains, its light on a lake, a cabin with a lit
// window on the far shore, and the panel the message is typed on (rows 3-14,
// columns 47-159; the glyphs, drawn with their background, fill rows 5-12
// from column 50 in the panel's own blue).
#include <cmath>

#include "tools/mkdata/art/pictures.h"

namespace mkdata::art {

namespace {
constexpr int kWidth = 160, kHeight = 84;
constexpr int kShore = 58;  // the first row of the lake
constexpr double kMoonX = 24.5, kMoonY = 24, kMoonR = 13;

double ridge(double x, double base, double a1, double f1, double a2, double f2, double phase) {
    return base + a1 * std::sin(x * f1 + phase) + a2 * std::sin(x * f2 + 2.0 * phase);
}

void sky(Raster& r) {
    for (int y = 0; y < kShore; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double glow = std::max(0.0, 1.0 - std::hypot(x - kMoonX, (y - kMoonY) * 1.2) / 34.0);
            r.set(x, y, ramp({kBlack, kBlue, kLightBlue}, double(y) / kShore * 0.8 + glow * 0.55, x, y));
        }
    for (const auto& [x, y] : {std::pair{50, 22},
                               {60, 18},
                               {72, 26},
                               {85, 20},
                               {97, 24},
                               {110, 19},
                               {121, 27},
                               {133, 21},
                               {146, 25},
                               {155, 18},
                               {8, 4},
                               {40, 5},
                               {66, 30},
                               {140, 31},
                               {102, 32}})
        r.set(x, y, (x * 3 + y) % 4 ? kWhite : kLightGrey);
    // The moon and its seas.
    r.paint(ellipse(kMoonX, kMoonY, kMoonR, kMoonR * 0.85), kWhite);
    r.paint(ellipse(kMoonX + 4, kMoonY - 3, 4, 3), kLightGrey);
    r.paint(ellipse(kMoonX - 4, kMoonY + 3, 5, 3.5), kLightGrey);
    r.paint(ellipse(kMoonX + 5, kMoonY + 5, 2.5, 2), kLightGrey);
}

void mountains(Raster& r) {
    for (int x = 0; x < kWidth; ++x) {
        const double far = ridge(x, 42, 6, 0.07, 3, 0.19, 0.5);
        const double near = ridge(x, 51, 4, 0.045, 2, 0.23, 2.1);
        for (int y = 0; y < kShore; ++y) {
            if (y >= near) r.set(x, y, kBlack);
            else if (y >= far) r.set(x, y, y < far + 2 && x < 70 ? kLightBlue : kDarkGrey);
        }
    }
    // A cabin on the far shore, its window lit.
    const int cx = 118, cy = kShore - 1;
    r.fillRect(cx - 5, cy - 5, cx + 5, cy + 1, kBlack);
    r.paint(polygon({{cx - 7, cy - 5}, {cx, cy - 11}, {cx + 7, cy - 5}}), kBlack);
    r.fillRect(cx + 3, cy - 13, cx + 5, cy - 8, kBlack);
    r.fillRect(cx - 3, cy - 4, cx - 1, cy - 2, kYellow);
    r.fillRect(cx + 1, cy - 4, cx + 3, cy - 2, kYellow);
}

// The lake: dark water deepening toward the front, the mountains' dim
// mirror image, and the moon's path broken into ripples.
void lake(Raster& r) {
    for (int y = kShore; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int mirror = 2 * kShore - 1 - y;
            const bool land = mirror >= 0 && (r.at(x, mirror) == kDarkGrey || r.at(x, mirror) == kBlack);
            // Ripples: dashes of blue on black, thinning out toward the front.
            const int dash = (x + (y * 37) % 11) / 6;
            const bool lit = ((dash * 7 + y * 3) % 10) < (land ? 3 : 7) - (y - kShore) / 6;
            uint8_t c = lit ? kBlue : kBlack;
            const double half = 1.0 + (y - kShore) * 0.22;  // the path widens toward the viewer
            const double d = std::abs(x + 0.5 - kMoonX);
            const bool glint = ((x / 2 + y * 3) % 4) != 0 && (y % 2 == 0 || d < half * 0.5);
            if (d < half && glint) c = d < half * 0.5 ? kWhite : kLightGrey;
            r.set(x, y, c);
        }
    // The cabin's light on the water.
    for (int y = kShore + 2; y < kShore + 14; y += 2) {
        const int w = 1 + (y - kShore) / 5;
        r.fillRect(117 - w, y, 117 + w, y + 1, y < kShore + 8 ? kYellow : kBrown);
    }
    r.fillRect(0, kShore, kWidth, kShore + 1, kBlack);
}

void panel(Raster& r) {
    r.fillRect(47, 3, kWidth, 15, kLightBlue);
    r.fillRect(48, 4, kWidth - 1, 14, kPanelColour);
    r.fillRect(47, 15, kWidth, 16, kBlack);
}
}  // namespace

Raster makeClosing() {
    Raster r(kWidth, kHeight);
    sky(r);
    mountains(r);
    lake(r);
    panel(r);
    return r;
}

}  // namespace mkdata::art
