#include "src/font.h"

#include "src/image.h"
#include "src/mem.h"
#include "src/video.h"

namespace meridovante {

namespace {

constexpr int32_t kScreenWidth = 160;
constexpr int32_t kScreenHeight = 100;

Font& font_record(pc::NearPtr font) { return pc::record<Font>(pc::nearToFar(font)); }

}  // namespace

void font_init() {}

pc::NearPtr font_loadFromFile(const char* name, uint16_t glyphWidth, uint16_t glyphHeight, uint16_t spacing,
                              uint16_t reserved0, uint16_t reserved1, uint8_t firstChar) {
    const pc::NearPtr font = mem_malloc(sizeof(Font));
    Font& f = font_record(font);
    f.image = image_load(name);
    f.glyphWidth = glyphWidth;
    f.glyphHeight = glyphHeight;
    f.spacing = spacing;
    f.reserved0 = reserved0;
    f.reserved1 = reserved1;
    f.firstChar = firstChar;
    return font;
}

void font_destroy(pc::NearPtr font) {
    if (font == 0) return;
    image_destroy(font_record(font).image);
    mem_free(font);
}

// A glyph is drawn only when it lies wholly inside the strip (a code below
// firstChar or past the last glyph has none) and wholly inside the frame
// buffer at an even column; otherwise it is skipped, so nothing is read
// outside the picture's data and no character byte is written.
void font_drawChar(pc::NearPtr font, int8_t character, pc::FarPtr destination, uint8_t x, uint8_t y) {
    if (font == 0) return;
    const Font& f = font_record(font);
    const pc::FarPtr image = f.image;
    if (image.isNull()) return;
    const Image& img = pc::record<Image>(image);
    const uint16_t glyphWidth = f.glyphWidth;
    const uint16_t glyphHeight = f.glyphHeight;
    const uint16_t stripWidth = img.width;
    const int8_t k = int8_t(uint8_t(uint8_t(character) - uint8_t(f.firstChar)));
    const int32_t start = int32_t(k) * uint16_t(glyphWidth + f.spacing);

    if (start < 0 || start + glyphWidth > stripWidth || glyphHeight > img.height) return;
    if (uint32_t(stripWidth) * img.height > image_dataSize(image)) return;
    if ((x & 1) || (glyphWidth & 1) || x + glyphWidth > kScreenWidth || y + glyphHeight > kScreenHeight) return;

    const std::span<const uint8_t> strip = pc::bytes(img.data, uint32_t(stripWidth) * img.height);
    const std::span<uint8_t> screen = pc::bytes(destination, kFrameBufferBytes);
    uint32_t s = uint32_t(start);
    uint32_t d = uint32_t(y) * kRowBytes + x;
    for (uint16_t row = 0; row < glyphHeight; ++row) {
        for (uint16_t pair = 0; pair < glyphWidth / 2; ++pair) {
            screen[d + 1] = uint8_t((strip[s] << 4) | strip[s + 1]);
            s += 2;
            d += 2;
        }
        s += stripWidth - glyphWidth;
        d += kRowBytes - glyphWidth;
    }
}

void font_drawString(pc::NearPtr font, const char* text, pc::FarPtr destination, uint8_t x, uint8_t y) {
    if (font == 0) return;
    const Font& f = font_record(font);
    for (; *text != '\0'; ++text) {
        font_drawChar(font, int8_t(*text), destination, x, y);
        x = uint8_t(x + f.glyphWidth + f.spacing);
    }
}

}  // namespace meridovante
