// writePreview: a contact sheet of the data files as the demo shows them.
// The effects' screen mappings are re-told here in a few lines each (window
// paths, texture steps, the unmasked right-hand sums), so the sheet shows the
// pictures with the demo's own quirks, straight from the files in data/.
#include <cmath>
#include <cstdio>
#include <string>

#include "tools/mkdata/art/files.h"
#include "tools/mkdata/art/pictures.h"
#include "tools/mkdata/generators.h"

namespace mkdata {

namespace {

using art::Raster;

constexpr int kScreenW = 160, kScreenH = 100;
// A 160x100 pixel fills a 4:3 display 1/160 wide and 1/100 tall: 5 by 6.
// The sheet halves that, so that a panel is 400 x 300.
constexpr int kPixelW = 5, kPixelH = 6;
constexpr int kPanelW = kScreenW * kPixelW / 2, kPanelH = kScreenH * kPixelH / 2;
constexpr int kColumns = 4, kGap = 12, kLabelH = 22;

int sintab(int i) { return int(256.0 * std::sin(2.0 * M_PI * (i & 255) / 256.0)); }

// Writes an attribute byte into the screen's pixel pair, as the adapter shows it.
void putAttribute(Raster& screen, int x, int y, int attribute) {
    screen.set(x, y, uint8_t((attribute >> 4) & 15));
    screen.set(x + 1, y, uint8_t(attribute & 15));
}

struct Data {
    art::CgaPicture hx, title, scene, texture, closing, font;
    std::vector<uint8_t> plasma0, plasma1, wobble;
};

void drawBytes(Raster& screen, const art::CgaPicture& p, int x0, int y0, uint8_t mask = 15) {
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            if (size_t(y * p.width + x) < p.data.size())
                screen.set(x0 + x, y0 + y, uint8_t(p.data[size_t(y * p.width + x)] & mask));
}

Raster groupLogo(const Data& d) {
    Raster s(kScreenW, kScreenH);
    drawBytes(s, d.hx, 0, 50 - d.hx.height / 2);
    return s;
}

void plasmaFrame(Raster& s, const Data& d, int call) {
    const int a0 = call & 255, a1 = (7 + 2 * call) & 255;
    const int px0 = ((sintab(a0) * 80) >> 8) + 80, py0 = ((sintab(a0) * 50) >> 8) + 50;
    const int px1 = ((sintab(a1) * 80) >> 8) + 80, py1 = ((sintab(a1) * 50) >> 8) + 50;
    for (int y = 24; y < 100; ++y)
        for (int x = 0; x < kScreenW; x += 2) {
            const auto sum = [&](int xx) {
                return (d.plasma0[size_t((py0 + y - 24) * 320 + px0 + xx)] +
                        d.plasma1[size_t((py1 + y - 24) * 320 + px1 + xx)]) >>
                       4;
            };
            putAttribute(s, x, y, (sum(x) << 4 | sum(x + 1)) & 255);
        }
}

Raster titleOver(const Data& d, int plasmaCall) {
    Raster s(kScreenW, kScreenH);
    if (plasmaCall > 0) plasmaFrame(s, d, plasmaCall);
    drawBytes(s, d.title, 0, 0);
    return s;
}

Raster sceneFrame(const Data& d) {
    Raster s(kScreenW, kScreenH);
    for (int y = 0; y < kScreenH; ++y)
        for (int c = 0; c < 80; ++c) {
            const size_t at = size_t(y * 160 + 2 * c + 1);
            if (at < d.scene.data.size()) putAttribute(s, 2 * c, y, d.scene.data[at]);
        }
    return s;
}

Raster rotozoomFrame(const Data& d, int call) {
    const int zoom = call == 1 ? 256 : sintab(12 * (call - 1)) + 384;
    const int angle = call - 1;
    const int du = (sintab(angle + 64) * zoom) >> 8, dv = (sintab(angle) * zoom) >> 8;
    const int u = 50 * dv - 80 * du, v = -80 * dv - 50 * du;
    Raster s(kScreenW, kScreenH);
    for (int y = 0; y < kScreenH; ++y)
        for (int x = 0; x < kScreenW; ++x) {
            const int tu = (uint16_t(u + x * du - y * dv) >> 8) & 127;
            const int tv = (uint16_t(v + x * dv + y * du) >> 8) & 127;
            s.set(x, y, d.texture.data[size_t(tv * 128 + tu)]);
        }
    return s;
}

Raster wobbleFrame(const Data& d, int call) {
    const auto move = [](int i) { return int(std::lround(32.0 * std::sin(2.0 * M_PI * (i & 255) / 256.0))); };
    const int kx0 = 80 + ((20 * sintab(4 * call)) >> 8), ky0 = 64 + ((30 * sintab(3 * call)) >> 8);
    const int kx1 = 80 + ((60 * sintab(-4 * call)) >> 8), ky1 = 64 + ((30 * sintab(-6 * call)) >> 8);
    Raster s(kScreenW, kScreenH);
    for (int r = 0; r < kScreenH; ++r) {
        const int shift = int16_t(move(4 * call + 2 * r) * call) >> 8;
        const int p = 320 * (ky0 + r) + kx0 + shift, q = 320 * (ky1 + r) + kx1 + shift;
        for (int c = 0; c < 80; ++c) {
            const int left = d.wobble[size_t(p + 2 * c)] + d.wobble[size_t(q + 2 * c)];
            const int right = d.wobble[size_t(p + 2 * c + 1)] + d.wobble[size_t(q + 2 * c + 1)];
            putAttribute(s, 2 * c, r, (left << 4 | right) & 255);
        }
    }
    return s;
}

// The closing picture with the board and one typed line, glyphs read from the strip.
Raster closingFrame(const Data& d, const std::string& line) {
    Raster s(kScreenW, kScreenH);
    drawBytes(s, d.closing, 0, 0);
    for (int y = 84; y < 100; ++y)
        for (int x = 0; x < kScreenW; ++x)
            s.set(x, y, ((x >> 3) & 1) != (((y + 4) >> 3) & 1) ? art::kYellow : art::kBrown);
    for (size_t i = 0; i < line.size(); ++i) {
        const int k = line[i] - art::kFirstChar;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                s.set(50 + 10 * int(i) + c, 5 + r, d.font.data[size_t(r * d.font.width + k * art::kGlyphPitch + c)]);
    }
    return s;
}

Raster fontSheet(const Data& d) {
    Raster s(kScreenW, kScreenH);
    for (int k = 0; k * art::kGlyphPitch < d.font.width; ++k)
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < art::kGlyphPitch; ++c)
                s.set((k % 16) * 10 + c, 10 + (k / 16) * 12 + r,
                      d.font.data[size_t(r * d.font.width + k * art::kGlyphPitch + c)]);
    return s;
}

struct Sheet {
    int width, height;
    std::vector<uint32_t> rgb;
    void put(int x, int y, uint32_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) rgb[size_t(y * width + x)] = c;
    }
};

uint32_t average(uint32_t a, uint32_t b) {
    return (((a >> 16 & 255) + (b >> 16 & 255)) / 2) << 16 | (((a >> 8 & 255) + (b >> 8 & 255)) / 2) << 8 |
           ((a & 255) + (b & 255)) / 2;
}

// Each screen pixel 5 by 6, halved: every second sheet column blends two pixels.
void placePanel(Sheet& sheet, const Raster& screen, int x0, int y0) {
    for (int y = 0; y < kPanelH; ++y)
        for (int x = 0; x < kPanelW; ++x) {
            const int sy = y * 2 / kPixelH;
            const uint32_t a = art::rgbOf(screen.at((2 * x) / kPixelW, sy));
            const uint32_t b = art::rgbOf(screen.at((2 * x + 1) / kPixelW, sy));
            sheet.put(x0 + x, y0 + y, average(a, b));
        }
}

void label(Sheet& sheet, const Data& d, const std::string& text, int x0, int y0) {
    for (size_t i = 0; i < text.size(); ++i) {
        const int k = text[i] - art::kFirstChar;
        if (k < 0 || (k + 1) * art::kGlyphPitch > d.font.width) continue;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                const uint8_t p = d.font.data[size_t(r * d.font.width + k * art::kGlyphPitch + c)];
                if (p == art::kPanelColour) continue;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        sheet.put(x0 + 18 * int(i) + 2 * c + dx, y0 + 2 * r + dy, art::rgbOf(p));
            }
    }
}

}  // namespace

bool writePreview(const std::filesystem::path& dataDir, const std::filesystem::path& png) {
    Data d;
    const auto picture = [&](const char* name, art::CgaPicture& into) {
        const auto p = art::readCga(dataDir / name);
        if (p) into = *p;
        return bool(p);
    };
    const auto table = [&](const char* name, std::vector<uint8_t>& into, size_t bytes) {
        const auto t = art::readFile(dataDir / name);
        if (t && t->size() >= bytes) into = *t;
        return t && t->size() >= bytes;
    };
    if (!picture("hx_logo.cga", d.hx) || !picture("logo2.cga", d.title) || !picture("mickey.cga", d.scene) ||
        !picture("ibmlogoh.cga", d.texture) || !picture("qx-vorel.cga", d.closing) ||
        !picture("fontsmla.cga", d.font) || !table("plasma0.bin", d.plasma0, 56320) ||
        !table("plasma1.bin", d.plasma1, 56320) || !table("keftales.bin", d.wobble, 64000) ||
        d.texture.data.size() < 16384) {
        std::fprintf(stderr, "mkdata: the preview needs every picture and table in %s\n", dataDir.c_str());
        return false;
    }

    const std::vector<std::pair<std::string, Raster>> panels = {
        {"HX LOGO", groupLogo(d)},
        {"LOGO2 OVER THE DOTS", titleOver(d, 0)},
        {"PLASMA 1", titleOver(d, 1)},
        {"PLASMA 60", titleOver(d, 60)},
        {"PLASMA 150", titleOver(d, 150)},
        {"MICKEY", sceneFrame(d)},
        {"KEFTALES 1", wobbleFrame(d, 1)},
        {"KEFTALES 120", wobbleFrame(d, 120)},
        {"KEFTALES 248", wobbleFrame(d, 248)},
        {"IBMLOGOH 1", rotozoomFrame(d, 1)},
        {"IBMLOGOH 40", rotozoomFrame(d, 40)},
        {"IBMLOGOH 120", rotozoomFrame(d, 120)},
        {"QX-VOREL", closingFrame(d, "MERIDOVANTE")},
        {"QX-VOREL", closingFrame(d, " STAY SAFE ")},
        {"FONTSMLA", fontSheet(d)},
    };
    const int rows = int(panels.size() + kColumns - 1) / kColumns;
    Sheet sheet{kGap + kColumns * (kPanelW + kGap), kGap + rows * (kPanelH + kLabelH + kGap), {}};
    sheet.rgb.assign(size_t(sheet.width * sheet.height), 0x202020);
    for (size_t i = 0; i < panels.size(); ++i) {
        const int x0 = kGap + int(i % kColumns) * (kPanelW + kGap);
        const int y0 = kGap + int(i / kColumns) * (kPanelH + kLabelH + kGap);
        label(sheet, d, panels[i].first, x0, y0);
        placePanel(sheet, panels[i].second, x0, y0 + kLabelH);
    }
    return art::writePngFile(png, sheet.width, sheet.height, sheet.rgb);
}

}  // namespace mkdata
