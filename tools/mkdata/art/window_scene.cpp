// "mickey.cga": the picture that rises from the bottom of the screen. A room
// at dusk in lockdown: a black cat on the windowsill watches the sun go down
// behind the city, a face mask hangs on its hook by the window, a potted
// plant on the sill, a calendar on the wall with the days crossed off.
#include <cmath>

#include "tools/mkdata/art/pictures.h"

namespace mkdata::art {

namespace {
constexpr int kWidth = 160, kHeight = 100;

// The window: the opening inside the frame, and the sill below it.
constexpr int kLeft = 30, kRight = 130, kTop = 6, kSill = 72;
constexpr int kFrame = 3;     // frame width around the opening
constexpr int kMullion = 79;  // left column of the central bar
constexpr int kRail = 30;     // top row of the cross rail
constexpr int kHorizon = 62;  // where the ground meets the sky
constexpr double kSunX = 112.5, kSunY = 57, kSunR = 12;

void sky(Raster& r) {
    for (int y = kTop; y < kSill; ++y)
        for (int x = kLeft; x < kRight; ++x) {
            const double t = double(y - kTop) / double(kHorizon - kTop);
            // Glow around the sun: the sky is lighter toward it.
            const double dx = (x - kSunX) / 60.0, dy = (y - kSunY) / 40.0;
            const double glow = std::max(0.0, 0.35 - std::sqrt(dx * dx + dy * dy) * 0.35);
            r.set(x, y, ramp({kBlue, kMagenta, kLightMagenta, kLightRed, kYellow}, t + glow, x, y));
        }
    // A few stars in the dark top, a thin moon in the upper left pane.
    for (const auto& [x, y] :
         {std::pair{38, 9}, {52, 13}, {64, 8}, {71, 16}, {88, 10}, {97, 15}, {112, 8}, {124, 12}, {45, 19}, {118, 19}})
        r.set(x, y, (x + y) % 3 ? kWhite : kLightGrey);
    r.paint(ellipse(47.5, 20.5, 5, 4.2), kWhite);
    r.paint(ellipse(49.6, 19.4, 4.6, 4.0), [&](int x, int y) {
        return ramp({kBlue, kMagenta, kLightMagenta, kLightRed, kYellow}, double(y - kTop) / (kHorizon - kTop), x, y);
    });
    // The sun, half down behind the far bank.
    r.paint(ellipse(kSunX, kSunY, kSunR, kSunR * 0.85), [](int x, int y) {
        return dither(kWhite, kYellow, std::hypot(x + 0.5 - kSunX, (y + 0.5 - kSunY) / 0.85) / kSunR - 0.35, x, y);
    });
}

// Far towers in magenta haze, near blocks in dark blue with lit windows. The
// river bank behind the cat stays low, so the cat stands against the sun.
void city(Raster& r) {
    struct Block {
        int x0, x1, top;
    };
    const Block far[] = {{30, 40, 46}, {40, 47, 40}, {47, 55, 49}, {55, 60, 36},
                         {60, 70, 44}, {70, 79, 50}, {82, 89, 50}, {124, 130, 40}};
    for (const Block& b : far) r.fillRect(b.x0, b.top, b.x1, kHorizon, kMagenta);
    r.fillRect(57, 30, 58, 36, kMagenta);  // an antenna
    r.fillRect(30, kHorizon - 4, 130, kHorizon, kMagenta);
    r.paint([](double x, double y) { return x < kRight && ellipse(kSunX - 6, kHorizon - 1, 28, 3)(x, y); }, kMagenta);

    const Block near[] = {{30, 37, 44}, {37, 46, 52}, {46, 52, 40},  {52, 62, 55},
                          {62, 69, 47}, {69, 78, 58}, {126, 130, 46}};
    for (const Block& b : near) {
        r.fillRect(b.x0, b.top, b.x1, kSill, kBlue);
        for (int y = b.top + 2; y < kSill - 2; y += 3)
            for (int x = b.x0 + 1; x < b.x1 - 1; x += 2)
                if ((x * 7 + y * 13 + b.x0) % 5 < 2) r.set(x, y, (x + y) % 4 ? kYellow : kLightCyan);
    }
    r.set(49, 39, kLightRed);  // the tower's warning light
    // The river between the banks, the sun's path on it.
    for (int y = kHorizon; y < kSill; ++y)
        for (int x = 78; x < 126; ++x) {
            const bool glint = std::abs(x + 0.5 - kSunX) < 10 - (y - kHorizon) * 0.6 && (y + x / 3) % 2 == 0;
            r.set(x, y, glint ? kYellow : dither(kMagenta, kBlue, (y - kHorizon) / 8.0, x, y));
        }
}

void frame(Raster& r) {
    const auto wood = [](int, int) { return kLightGrey; };
    r.paint(rect(kLeft - kFrame, kTop - kFrame, kRight + kFrame, kTop), wood);
    r.paint(rect(kLeft - kFrame, kTop, kLeft, kSill), wood);
    r.paint(rect(kRight, kTop, kRight + kFrame, kSill), wood);
    r.paint(rect(kMullion, kTop, kMullion + 2, kSill), wood);
    r.paint(rect(kLeft, kRail, kRight, kRail + 2), wood);
    // Light on the outer top and left edges, shade on the inner ones.
    r.fillRect(kLeft - kFrame, kTop - kFrame, kRight + kFrame, kTop - kFrame + 1, kWhite);
    r.fillRect(kLeft - kFrame, kTop - kFrame, kLeft - kFrame + 1, kSill, kWhite);
    r.fillRect(kLeft, kTop, kRight, kTop + 1, kDarkGrey);
    r.fillRect(kLeft, kTop, kLeft + 1, kSill, kDarkGrey);
    r.fillRect(kMullion + 2, kTop, kMullion + 3, kSill, kDarkGrey);
    r.fillRect(kLeft, kRail + 2, kRight, kRail + 3, kDarkGrey);
    r.set(kMullion - 2, kRail + 3, kDarkGrey);  // the latch
    r.fillRect(kMullion - 3, kRail + 2, kMullion, kRail + 3, kDarkGrey);
    // The sill: a lit top, a white edge, the shadow under it.
    r.fillRect(kLeft - 8, kSill, kRight + 8, kSill + 4, kLightGrey);
    r.fillRect(kLeft - 8, kSill + 3, kRight + 8, kSill + 4, kWhite);
    r.fillRect(kLeft - 8, kSill + 4, kRight + 8, kSill + 6, kDarkGrey);
}

// Sitting, seen from behind: head with two ears, a pear of a body, the tail
// hanging over the front of the sill.
void cat(Raster& r) {
    const double cx = 100;
    r.paint(ellipse(cx, kSill - 8, 9, 10), kBlack);    // haunches
    r.paint(ellipse(cx, kSill - 17, 6.5, 9), kBlack);  // back
    r.paint(ellipse(cx, kSill - 27, 5.5, 5), kBlack);  // head
    r.paint(polygon({{cx - 5.5, kSill - 28}, {cx - 4.5, kSill - 36}, {cx - 1, kSill - 30}}), kBlack);
    r.paint(polygon({{cx + 5.5, kSill - 28}, {cx + 4.5, kSill - 36}, {cx + 1, kSill - 30}}), kBlack);
    for (int y = kSill - 3; y < kSill + 13; ++y) {
        const int x = int(cx + 9 + 2.5 * std::sin((y - kSill) / 4.0));
        r.fillRect(x, y, x + 2, y + 1, kBlack);
    }
    // The last light on its ears and shoulders.
    r.set(int(cx) - 5, kSill - 35, kDarkGrey);
    r.set(int(cx) + 4, kSill - 35, kDarkGrey);
}

void plant(Raster& r) {
    const int px = 44;
    r.paint(polygon({{px - 6, kSill - 9}, {px + 6, kSill - 9}, {px + 4.5, kSill}, {px - 4.5, kSill}}),
            [](int x, int y) { return dither(kBrown, kRed, (x - 38) / 12.0, x, y); });
    r.fillRect(px - 7, kSill - 10, px + 7, kSill - 8, kLightRed);
    const struct {
        double x0, y0, x1, y1;
    } leaves[] = {{px, kSill - 10, px - 9, kSill - 24},
                  {px, kSill - 10, px + 8, kSill - 27},
                  {px, kSill - 10, px - 2, kSill - 31},
                  {px, kSill - 10, px + 11, kSill - 16},
                  {px, kSill - 10, px - 11, kSill - 14}};
    int n = 0;
    for (const auto& l : leaves) {
        const double mx = (l.x0 + l.x1) / 2, my = (l.y0 + l.y1) / 2;
        const double len = std::hypot(l.x1 - l.x0, l.y1 - l.y0) / 2, ang = std::atan2(l.y1 - l.y0, l.x1 - l.x0);
        const uint8_t c = n++ % 2 ? kGreen : kLightGreen;
        r.paint(
            [=](double x, double y) {
                const double u = ((x - mx) * std::cos(ang) + (y - my) * std::sin(ang)) / len;
                const double v = (-(x - mx) * std::sin(ang) + (y - my) * std::cos(ang)) / (len * 0.32);
                return u * u + v * v <= 1.0;
            },
            c);
    }
}

// A pleated mask pinned to the wall, seen from the front: a raised nose,
// folds across, an ear loop on either side.
void mask(Raster& r) {
    const double x0 = 7, y0 = 34;  // top-left of the mask's body
    const auto loop = [&](double cx) {
        r.paint(
            [=](double x, double y) {
                const double u = (x - cx) / 3.2, v = (y - (y0 + 4.5)) / 4.6;
                const double d = u * u + v * v;
                return d <= 1.0 && d >= 0.35;
            },
            kWhite);
    };
    loop(x0 + 0.5);
    loop(x0 + 16.5);
    r.paint(polygon({{x0 + 1, y0 + 1},
                     {x0 + 6, y0},
                     {x0 + 8.5, y0 - 1.5},
                     {x0 + 11, y0},
                     {x0 + 16, y0 + 1},
                     {x0 + 16, y0 + 7},
                     {x0 + 12, y0 + 10},
                     {x0 + 5, y0 + 10},
                     {x0 + 1, y0 + 7}}),
            kLightCyan);
    for (int y : {int(y0) + 3, int(y0) + 6}) r.fillRect(int(x0) + 1, y, int(x0) + 16, y + 1, kCyan);
    r.fillRect(int(x0) + 6, int(y0) - 1, int(x0) + 11, int(y0), kWhite);  // the nose wire
    r.set(int(x0) + 8, int(y0) - 3, kLightGrey);                          // the pin
    r.set(int(x0) + 8, int(y0) - 2, kDarkGrey);
}

// A bottle of hand gel beside the plant.
void sanitiser(Raster& r) {
    const int x0 = 58;
    r.fillRect(x0, kSill - 9, x0 + 5, kSill, kWhite);
    r.fillRect(x0, kSill - 6, x0 + 5, kSill - 3, kLightBlue);
    r.fillRect(x0 + 1, kSill - 11, x0 + 4, kSill - 9, kLightGrey);
    r.fillRect(x0 + 2, kSill - 13, x0 + 3, kSill - 11, kLightGrey);
    r.fillRect(x0 + 2, kSill - 13, x0 + 6, kSill - 12, kLightGrey);
    r.fillRect(x0 + 4, kSill - 9, x0 + 5, kSill, kLightGrey);
}

// Lockdown days crossed off.
void calendar(Raster& r) {
    const int x0 = 139, y0 = 26;
    r.fillRect(x0, y0, x0 + 16, y0 + 20, kWhite);
    r.fillRect(x0, y0, x0 + 16, y0 + 4, kRed);
    r.set(x0 + 4, y0 - 1, kDarkGrey);
    r.set(x0 + 11, y0 - 1, kDarkGrey);
    int day = 0;
    for (int y = y0 + 6; y < y0 + 19; y += 3)
        for (int x = x0 + 1; x < x0 + 15; x += 2, ++day) r.set(x, y, day < 23 ? kLightRed : kDarkGrey);
    r.fillRect(x0 + 1, y0 + 20, x0 + 17, y0 + 21, kBlack);  // its shadow
    r.fillRect(x0 + 16, y0 + 1, x0 + 17, y0 + 21, kBlack);
}

void radiator(Raster& r) {
    for (int x = 40; x < 120; ++x)
        for (int y = 84; y < 98; ++y) {
            const int fin = (x - 40) % 4;
            r.set(x, y, fin == 0 ? kDarkGrey : fin == 3 ? kWhite : kLightGrey);
        }
    r.fillRect(40, 83, 120, 84, kLightGrey);
    r.fillRect(36, 97, 124, 98, kDarkGrey);
}
}  // namespace

Raster makeWindowScene() {
    Raster r(kWidth, kHeight);
    // The wall, dim blue, darker toward the corners and the floor.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const double dx = (x - 80) / 110.0, dy = (y - 40) / 75.0;
            r.set(x, y, dither(kBlue, kBlack, (std::sqrt(dx * dx + dy * dy) - 0.62) * 2.2, x, y));
        }
    sky(r);
    city(r);
    frame(r);
    plant(r);
    cat(r);
    sanitiser(r);
    mask(r);
    calendar(r);
    radiator(r);
    return r;
}

}  // namespace mkdata::art
