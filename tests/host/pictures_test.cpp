// Where the picture goes: the 4:3 fit of every adapter's dot count, the
// scaler, the terminal's half blocks, the pacing against the wall clock,
// and the screenshot as the monitor shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "host/images/geometry.h"
#include "host/images/scale.h"
#include "host/images/screenshots.h"
#include "host/terminal/terminal_screen.h"
#include "host/watching/pacer.h"

using host::Rect;

namespace {

host::Picture picture(int w, int h, uint32_t (*dot)(int x, int y)) {
    host::Picture f;
    f.width = w;
    f.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f.pixels.push_back(dot(x, y));
    return f;
}

TEST(FrontendPicture, EveryAdapterShowsAsFourByThree) {
    struct Case {
        int areaW, areaH, lines;
        bool wholeLines;
        Rect expected;
    };
    const Case cases[] = {
        // The default windows: two lines a VGA or EGA line, four a CGA line.
        {1067, 800, 400, false, {0, 0, 1067, 800}},
        {1067, 800, 400, true, {0, 0, 1067, 800}},
        {933, 700, 350, true, {0, 0, 933, 700}},
        {1067, 800, 200, true, {0, 0, 1067, 800}},
        // A wide full screen: bars left and right; whole lines leave some height unused.
        {1920, 1080, 400, false, {240, 0, 1440, 1080}},
        {1920, 1080, 400, true, {426, 140, 1067, 800}},
        {1920, 1080, 200, true, {293, 40, 1333, 1000}},
        {1920, 1080, 350, true, {260, 15, 1400, 1050}},
        // A tall window: bars above and below.
        {800, 1000, 400, false, {0, 200, 800, 600}},
        {800, 1000, 400, true, {133, 300, 533, 400}},
        // Smaller than one whole multiple: fills what there is.
        {300, 200, 400, true, {16, 0, 267, 200}},
    };
    for (const Case& c : cases) {
        const Rect r = host::fitPicture(c.areaW, c.areaH, c.lines, c.wholeLines);
        EXPECT_EQ(r, c.expected) << c.areaW << "x" << c.areaH << " lines " << c.lines << " whole " << c.wholeLines
                                 << ": got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
        EXPECT_NEAR(double(r.w) / r.h, 4.0 / 3.0, 1.0 / r.h);
        if (c.wholeLines && r.h >= c.lines) {
            EXPECT_EQ(r.h % c.lines, 0);
        }
    }
    EXPECT_EQ(host::defaultWindowHeight(400, 1000), 800);
    EXPECT_EQ(host::defaultWindowHeight(350, 1000), 700);
    EXPECT_EQ(host::defaultWindowHeight(200, 1000), 800);
    EXPECT_EQ(host::defaultWindowHeight(400, 700), 400) << "a small screen takes fewer lines";
}

TEST(FrontendPicture, NearestScalingKeepsEveryDotAndStaysInItsRectangle) {
    // 720 dots into 1067 columns (each dot one or two wide) and 400 lines into 800.
    const host::Picture vga = picture(720, 400, [](int x, int y) { return uint32_t(y << 12 | x); });
    std::vector<uint32_t> screen(1200 * 900, 0xDEADBEEF);
    const Rect r{50, 40, 1067, 800};
    host::scaleNearest(vga, screen.data(), 1200, r);
    std::set<uint32_t> seen;
    for (int y = 0; y < 900; ++y) {
        for (int x = 0; x < 1200; ++x) {
            const uint32_t v = screen[size_t(y) * 1200 + size_t(x)];
            const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (!inside) {
                ASSERT_EQ(v, 0xDEADBEEF) << x << "," << y;
                continue;
            }
            // The dot under the host pixel's centre.
            const int sx = ((x - r.x) * 2 + 1) * 720 / (2 * r.w), sy = ((y - r.y) * 2 + 1) * 400 / (2 * r.h);
            ASSERT_EQ(v, uint32_t(sy << 12 | sx)) << x << "," << y;
            seen.insert(v);
        }
    }
    EXPECT_EQ(seen.size(), 720u * 400u) << "no dot lost";

    // Shrinking (a small window) samples; CGA's 640 into 2.5 times as many columns repeats.
    const host::Picture cga = picture(640, 200, [](int x, int y) { return uint32_t(y << 12 | x); });
    for (const Rect to : {Rect{0, 0, 300, 200}, Rect{0, 0, 1600, 500}}) {
        std::vector<uint32_t> out(size_t(to.w) * size_t(to.h));
        host::scaleNearest(cga, out.data(), to.w, to);
        for (int y = 0; y < to.h; ++y)
            for (int x = 0; x < to.w; ++x) {
                const int sx = (x * 2 + 1) * 640 / (2 * to.w), sy = (y * 2 + 1) * 200 / (2 * to.h);
                ASSERT_EQ(out[size_t(y) * size_t(to.w) + size_t(x)], uint32_t(sy << 12 | sx)) << to.w << ": " << x;
            }
    }
}

TEST(FrontendPicture, TerminalCellsAreFourByThreeAndBoxFiltered) {
    // 80x24: 24 rows of 48 half-pixel lines, 64 columns.
    const host::Picture white = picture(720, 400, [](int, int) { return 0xFFFFFFu; });
    host::CellPicture cells;
    host::sampleFrame(white, 80, 24, cells);
    EXPECT_EQ(cells.rows, 24);
    EXPECT_EQ(cells.cols, 64);
    EXPECT_EQ(cells.left, 8);
    EXPECT_EQ(cells.top, 0);
    // A wide terminal: the height limits, the picture is centred.
    host::sampleFrame(white, 300, 60, cells);
    EXPECT_EQ(cells.rows, 60);
    EXPECT_EQ(cells.cols, 160);
    EXPECT_EQ(cells.left, 70);

    // Bands as tall as a half block: red above, blue below in every cell; a band
    // split between two half blocks mixes; and a dot grid averages to grey.
    const host::Picture bands = picture(720, 300, [](int, int y) { return (y / 50) % 2 ? 0x0000FFu : 0xFF0000u; });
    host::sampleFrame(bands, 8, 3, cells);  // 3 rows: 6 half blocks of 50 lines
    ASSERT_EQ(cells.rows, 3);
    for (size_t i = 0; i < cells.upper.size(); ++i) {
        ASSERT_EQ(cells.upper[i], 0xFF0000u) << i;
        ASSERT_EQ(cells.lower[i], 0x0000FFu) << i;
    }
    const host::Picture thirds = picture(720, 300, [](int, int y) { return y < 75 ? 0xFF0000u : 0x0000FFu; });
    host::sampleFrame(thirds, 8, 3, cells);
    EXPECT_EQ(cells.lower[0], 0x800080u) << "lines 50-99: half red, half blue";
    const host::Picture checks = picture(720, 400, [](int x, int y) { return (x + y) % 2 ? 0xFFFFFFu : 0u; });
    host::sampleFrame(checks, 80, 24, cells);
    for (uint32_t c : cells.upper) ASSERT_NEAR(double(c & 0xFF), 127.5, 8.0);
}

TEST(FrontendPicture, TerminalRedrawsOnlyChangedCells) {
    host::CellPicture cells;
    cells.termCols = 10;
    cells.termRows = 5;
    cells.left = 2;
    cells.top = 1;
    cells.cols = 3;
    cells.rows = 2;
    cells.upper.assign(6, 0x102030);
    cells.lower.assign(6, 0x405060);
    host::TerminalScreen screen;
    std::string first;
    screen.update(cells, first);
    // Clear, place, both colours once, six half blocks (the cursor follows on within a row).
    EXPECT_EQ(first,
              "\x1b[0m\x1b[2J"
              "\x1b[2;3H\x1b[38;2;16;32;48;48;2;64;80;96m\u2580\u2580\u2580"
              "\x1b[3;3H\u2580\u2580\u2580\x1b[0m");
    std::string same;
    screen.update(cells, same);
    EXPECT_EQ(same, "") << "nothing changed, nothing written";

    cells.lower[4] = 0xFFFFFF;  // second row, middle cell
    std::string one;
    screen.update(cells, one);
    EXPECT_EQ(one, "\x1b[3;4H\x1b[38;2;16;32;48;48;2;255;255;255m\u2580\x1b[0m");

    cells.termCols = 11;  // a resized terminal is drawn afresh
    std::string resized;
    screen.update(cells, resized);
    EXPECT_EQ(resized.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_EQ(std::count(resized.begin(), resized.end(), '\x80'), 6) << "six half blocks";
}

TEST(FrontendPicture, PacerWaitsDropsAndReanchors) {
    using namespace std::chrono;
    constexpr host::VirtualTime kFrame = 204290;  // 70.09 Hz
    const host::WallClock::time_point t0{};
    host::Pacer pacer;
    pacer.anchor(1000, t0);
    // Virtual time maps to wall time exactly: 70.09 frames make a second.
    EXPECT_EQ(pacer.due(1000 + host::kOscillatorHz), t0 + seconds(1));
    EXPECT_EQ(pacer.due(1000 + kFrame) - t0, nanoseconds(14'267'874));
    // Early or a little late: shown (the caller waits until due).
    EXPECT_EQ(pacer.judge(1000 + kFrame, t0, kFrame), host::Pacer::Verdict::Show);
    EXPECT_EQ(pacer.judge(1000 + kFrame, t0 + milliseconds(28), kFrame), host::Pacer::Verdict::Show);
    // More than a frame late: dropped, and the demo's time is not touched.
    EXPECT_EQ(pacer.judge(1000 + kFrame, t0 + milliseconds(29), kFrame), host::Pacer::Verdict::Drop);
    EXPECT_EQ(pacer.dropped(), 1u);
    EXPECT_EQ(pacer.due(1000 + kFrame) - t0, nanoseconds(14'267'874));
    // A stall of over a second moves the anchor instead.
    EXPECT_EQ(pacer.judge(1000 + 2 * kFrame, t0 + seconds(5), kFrame), host::Pacer::Verdict::Show);
    EXPECT_EQ(pacer.reanchored(), 1u);
    EXPECT_EQ(pacer.due(1000 + 3 * kFrame) - (t0 + seconds(5)), nanoseconds(14'267'874));
    EXPECT_EQ(host::framePeriod(70.0875226), kFrame);
}

// A screenshot is 4:3: the adapter's width, and its lines spread over
// the height that width asks for, a row two lines share mixed by area.
TEST(FrontendPicture, ScreenshotsAreFourByThreeAsTheMonitorShowsThem) {
    struct Case {
        int w, h, outH;
    };
    for (const Case c : {Case{720, 400, 540}, Case{640, 350, 480}, Case{640, 200, 480}, Case{640, 480, 480}}) {
        // Lines alternately black and white.
        const host::Picture dots = picture(c.w, c.h, [](int, int y) { return y % 2 ? 0xFFFFFFu : 0u; });
        const host::Picture shown = host::monitorPicture(dots);
        EXPECT_EQ(shown.width, c.w);
        ASSERT_EQ(shown.height, c.outH);
        // The light is kept, and every row is a mix of the lines it covers.
        uint64_t light = 0;
        for (uint32_t p : shown.pixels) light += p & 0xFF;
        EXPECT_NEAR(double(light) / double(shown.pixels.size()), 255.0 / 2, 1.0) << c.w << "x" << c.h;
        for (int y = 0; y < shown.height; ++y) {
            const uint32_t p = shown.pixels[size_t(y) * size_t(shown.width)];
            EXPECT_EQ(p & 0xFF, (p >> 16) & 0xFF) << "grey stays grey";
        }
    }
    // 200 lines over 480 rows: line 0 fills rows 0 and 1 and 2/5 of row 2.
    const host::Picture dots = picture(640, 200, [](int, int y) { return y == 0 ? 0xFFFFFFu : 0u; });
    const host::Picture shown = host::monitorPicture(dots);
    EXPECT_EQ(shown.pixels[0 * 640], 0xFFFFFFu);
    EXPECT_EQ(shown.pixels[1 * 640], 0xFFFFFFu);
    EXPECT_EQ(shown.pixels[2 * 640], 0x666666u);
    EXPECT_EQ(shown.pixels[3 * 640], 0u);
}

}  // namespace
