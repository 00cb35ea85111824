#include "src/image.h"

#include "src/file.h"
#include "src/imagea.h"
#include "src/log.h"
#include "src/mem.h"
#include "src/video.h"

namespace meridovante {

MERIDOVANTE_LOG_DEBUG

namespace {

constexpr int16_t kScreenWidth = 160;
constexpr int16_t kScreenHeight = 100;

// Record and data share one block of at most 64 KiB, so the data can be no
// larger than what is left of the segment behind the record.
constexpr uint32_t kMaxDataBytes = 0xFFFF - sizeof(Image);

uint8_t s_tgaHeader[18] = {};

uint32_t image_sizeRule(uint16_t width, uint16_t height, uint8_t flags) {
    const uint16_t area = uint16_t(uint32_t(width) * height);  // modulo 65536, as the 16-bit product
    uint32_t n = 0;
    if (flags & 0x01) n = kMode04hScreenBytes;
    else if (flags & 0x0C) n = area;
    else n = area / 4u;
    return n < kMaxDataBytes ? n : kMaxDataBytes;
}

// A picture whose width bytes per row and height rows are all in its data and
// whose rectangle lies inside the frame buffer at an even column. Drawings
// that fail this are skipped: no clipping, and nothing read or written
// outside the picture's block or the frame buffer.
bool image_fits(pc::FarPtr image, int16_t x, int16_t y) {
    if (image.isNull()) return false;
    const Image& img = pc::record<Image>(image);
    const uint16_t width = img.width;
    const uint16_t height = img.height;
    if (x < 0 || y < 0 || (x & 1) || (width & 1)) return false;
    if (int32_t(x) + width > kScreenWidth || int32_t(y) + height > kScreenHeight) return false;
    return uint32_t(width) * height <= image_dataSize(image);
}

// Walks the picture two bytes at a time, with the frame-buffer offset of the
// cell they land in; row positions advance as running offsets.
template <class PutPair>
void image_forEachPair(pc::FarPtr image, pc::FarPtr destination, int16_t x, int16_t y, PutPair put) {
    if (!image_fits(image, x, y)) return;
    const Image& img = pc::record<Image>(image);
    const uint16_t width = img.width;
    const uint16_t height = img.height;
    const std::span<const uint8_t> s = pc::bytes(img.data, uint32_t(width) * height);
    const std::span<uint8_t> screen = pc::bytes(destination, kFrameBufferBytes);
    uint32_t d = uint32_t(y) * kRowBytes + uint32_t(x);
    uint32_t si = 0;
    for (uint16_t row = 0; row < height; ++row) {
        for (uint16_t pair = 0; pair < width / 2; ++pair) {
            put(screen, d, s[si], s[si + 1]);
            d += 2;
            si += 2;
        }
        d += kRowBytes - width;
    }
}

// One attribute byte per pixel pair: left pixel in bits 7-4, right in bits 3-0;
// the character bytes are left alone.
void image_drawPairs(pc::FarPtr image, pc::FarPtr destination, int16_t x, int16_t y, uint8_t colour) {
    if (!image_fits(image, x, y)) return;
    const Image& img = pc::record<Image>(image);
    image_drawPairRows(destination + (uint32_t(y) * kRowBytes + uint32_t(x)), img.data, img.width, img.height, colour);
}

}  // namespace

pc::FarPtr image_load(const char* name) {
    pc::File* f = file_open(name);
    if (!f) {
        log_debug("Couldn't load file %s\n", name);
        return pc::FarPtr{};
    }
    uint8_t header[5] = {};
    file_read(f, header, 2);
    file_read(f, header + 2, 2);
    file_read(f, header + 4, 1);
    const uint16_t width = uint16_t(header[0] | (header[1] << 8));
    const uint16_t height = uint16_t(header[2] | (header[3] << 8));
    const uint8_t flags = header[4];
    const uint32_t n = image_sizeRule(width, height, flags);

    const pc::FarPtr block = mem_fmalloc(uint16_t(sizeof(Image) + n));
    Image& img = pc::record<Image>(block);
    img.width = width;
    img.height = height;
    img.flags = flags;
    img.data = block + uint32_t(sizeof(Image));
    file_fread(f, uint16_t(n), img.data);
    file_close(f);
    return block;
}

uint32_t image_dataSize(pc::FarPtr image) {
    if (image.isNull()) return 0;
    const Image& img = pc::record<Image>(image);
    return image_sizeRule(img.width, img.height, img.flags);
}

void image_destroy(pc::FarPtr image) {
    if (!image.isNull()) mem_ffree(image);
}

// Whole cells, character and attribute.
void image_draw(pc::FarPtr image, pc::FarPtr destination, int16_t x, int16_t y) {
    image_forEachPair(image, destination, x, y, [](std::span<uint8_t> screen, uint32_t d, uint8_t c, uint8_t a) {
        screen[d] = c;
        screen[d + 1] = a;
    });
}

// Unmasked: a right pixel above 15 carries its high bits into the left nibble.
void image_drawRaw(pc::FarPtr image, pc::FarPtr destination, int16_t x, int16_t y) {
    image_drawPairs(image, destination, x, y, 0xFF);
}

void image_drawRawCol(pc::FarPtr image, pc::FarPtr destination, int16_t x, int16_t y, uint8_t colour) {
    image_drawPairs(image, destination, x, y, colour);
}

void image_saveCGA(const char* name, const uint8_t* screen, int16_t width, int16_t height, const uint8_t* palette) {
    // Only whole bytes of four pixels, and only rows inside the 16 KiB screen:
    // anything else would declare pixels the file does not hold.
    if (width < 0 || height < 0 || (width & 3)) return;
    const uint32_t rowBytes = uint32_t(width) >> 2;
    for (int32_t y = height - 2; y < height; ++y) {
        if (y < 0) continue;
        if (uint32_t(y >> 1) * rowBytes + uint32_t(y & 1) * kMode04hOddBank + rowBytes > kMode04hScreenBytes) return;
    }
    pc::File* f = pc::fopen(name, "wb");
    if (!f) return;

    for (uint8_t& b : s_tgaHeader) b = 0;
    s_tgaHeader[1] = 1;     // colour map present
    s_tgaHeader[2] = 1;     // uncompressed, colour-mapped
    s_tgaHeader[5] = 0x00;  // 256 map entries
    s_tgaHeader[6] = 0x01;
    s_tgaHeader[7] = 24;  // bits per map entry
    s_tgaHeader[12] = uint8_t(width);
    s_tgaHeader[13] = uint8_t(uint16_t(width) >> 8);
    s_tgaHeader[14] = uint8_t(height);
    s_tgaHeader[15] = uint8_t(uint16_t(height) >> 8);
    s_tgaHeader[16] = 8;     // bits per pixel
    s_tgaHeader[17] = 0x20;  // rows stored top to bottom
    pc::fwrite(s_tgaHeader, 1, sizeof s_tgaHeader, f);

    for (int i = 0; i < 256; ++i) {
        const uint8_t bgr[3] = {palette[3 * i + 2], palette[3 * i + 1], palette[3 * i]};
        pc::fwrite(bgr, 1, 3, f);
    }

    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = screen + uint32_t(y >> 1) * rowBytes + uint32_t(y & 1) * kMode04hOddBank;
        for (uint32_t i = 0; i < rowBytes; ++i) {
            const uint8_t b = row[i];
            const uint8_t pixels[4] = {uint8_t(b >> 6), uint8_t((b >> 4) & 3), uint8_t((b >> 2) & 3), uint8_t(b & 3)};
            pc::fwrite(pixels, 1, 4, f);
        }
    }
    pc::fclose(f);
}

}  // namespace meridovante
