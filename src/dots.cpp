#include "src/dots.h"

#include <span>

#include "pc/api.h"
#include "src/demo.h"
#include "src/math.h"
#include "src/random.h"
#include "src/video.h"

namespace meridovante {

namespace {

struct Point {
    int16_t x;  // 8.8 world units; 0 is the line of sight
    int16_t y;  // 8.8, positive downward
    int16_t z;  // 8.8 depth; new points start at 32.0
    uint8_t sx;
    uint8_t sy;  // where the point was last plotted
    uint8_t dead;
};

constexpr int kPoints = 256;
constexpr int16_t kStartDepth = 8192;

Point points[kPoints] = {};
int16_t Speed = 1;
uint16_t circle_timer = 0;
uint16_t numDead = 0;
// By depth band of 4.0, nearest first.
const uint8_t palette[8] = {15, 15, 11, 7, 3, 8, 8, 0};

int16_t cosine(int angle) { return sintab[(angle + 64) & 0xFF]; }

// Read-modify-write of one nibble of the pixel's attribute byte.
void setPixel(std::span<uint8_t> screen, uint8_t x, uint8_t y, uint8_t colour) {
    uint8_t& attribute = screen[160u * y + 2u * (x >> 1) + 1u];
    if (x & 1) attribute = uint8_t((attribute & 0xF0) | colour);
    else attribute = uint8_t((attribute & 0x0F) | (colour << 4));
}

void revive(Point& p, int16_t x, int16_t y) {
    p.x = x;
    p.y = y;
    p.z = kStartDepth;
    p.dead = 0;
    numDead = uint16_t(numDead - 1);
}

int16_t randomX() { return int16_t((int(random_word() % 160) - 80) * 256); }
int16_t randomY() { return int16_t((int(random_word() % 100) - 50) * 256); }

// Calls shape(n, p) for the first `limit` dead records, n counting from 0.
template <class Shape>
void addPoints(int limit, Shape shape) {
    int n = 0;
    for (int i = 0; i < kPoints && n < limit; ++i) {
        if (!points[i].dead) continue;
        shape(n, points[i]);
        ++n;
    }
}

// Random dots keep sx, sy: the first erase goes where the record last was.
void addDots() {
    addPoints(4, [](int, Point& p) {
        const int16_t x = randomX();
        const int16_t y = randomY();
        revive(p, x, y);
    });
}

int16_t wobble() { return int16_t(8 * sintab[(2 * circle_timer) & 0xFF]); }

void addCircle() {
    const int16_t o = wobble();
    addPoints(32, [o](int n, Point& p) {
        const int k = 8 * n;
        revive(p, int16_t(24 * cosine(k) + o), int16_t(16 * sintab[k] + o));
        p.sx = 80;
        p.sy = 50;
    });
}

void addSquare() {
    const int16_t o = wobble();
    int16_t cornerX = -6144, cornerY = -4096;
    addPoints(32, [&](int n, Point& p) {
        revive(p, int16_t(cornerX + o), int16_t(cornerY + o));
        p.sx = 80;
        p.sy = 50;
        if (n < 8) cornerX = int16_t(cornerX + 1536);
        else if (n < 16) cornerY = int16_t(cornerY + 1024);
        else if (n < 24) cornerX = int16_t(cornerX - 1536);
        else cornerY = int16_t(cornerY - 1024);
    });
}

void addRose() {
    addPoints(32, [](int n, Point& p) {
        const int k = 8 * n;
        const int32_t c = cosine(k), s = sintab[k], r = sintab[(2 * k + 128) & 0xFF];
        revive(p, int16_t(((c * r) >> 8) * 24), int16_t(((s * r) >> 8) * 24));
        p.sx = 80;
        p.sy = 50;
    });
}

}  // namespace

void dots_init() {
    for (Point& p : points) {
        p.x = randomX();
        p.y = randomY();
        p.z = int16_t((random_word() % 32 + 1) * 256);
        p.sx = 80;
        p.sy = 50;
        p.dead = 1;
    }
    numDead = kPoints;
}

void dots_update(uint16_t) {
    circle_timer = uint16_t(circle_timer + 1);
    const uint16_t t = circle_timer;
    if (t <= 384) {
        if (Speed < 256) Speed = int16_t(Speed + 1);
        if (numDead > 0) addDots();
    } else if (t <= 640) {
        if (numDead > 32) addCircle();  // only whole shapes start
    } else if (t <= 896) {
        if (numDead > 32) addSquare();
    } else if (t <= 1024) {
        if (numDead > 32) addRose();
    } else if (t <= 1199) {
        if (numDead > 0) addDots();
    } else if (t >= 1281) {
        demo_setEffect(1);
    }

    // One point after the other: a later point's erase may clear what an
    // earlier one plotted this frame.
    const std::span<uint8_t> screen = pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, kFrameBufferBytes);
    for (Point& p : points) {
        if (p.dead) continue;
        const int32_t depth = p.z;
        p.z = int16_t(p.z - Speed);
        int32_t px = 0, py = 0;
        if (depth > 0) {
            px = int32_t(p.x) * 20 / depth + 80;
            py = int32_t(p.y) * 20 / depth + 50;
        }
        setPixel(screen, p.sx, p.sy, 0);
        // Rows 0-23 belong to the overlay logo.
        if (px < 0 || px > 159 || py < 24 || py > 99 || depth <= 256) {
            p.dead = 1;
            numDead = uint16_t(numDead + 1);
            continue;
        }
        setPixel(screen, uint8_t(px), uint8_t(py), palette[p.z >> 10]);
        p.sx = uint8_t(px);
        p.sy = uint8_t(py);
    }
}

void dots_deinit() {}

}  // namespace meridovante
