#include "capture/png_writer.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

#include "capture/output_file.h"

namespace capture {

namespace {

void writeToFile(png_structp png, png_bytep data, png_size_t size) {
    if (!static_cast<OutputFile*>(png_get_io_ptr(png))->write(data, size)) png_error(png, "write failed");
}

void flushNothing(png_structp) {}

// Encodes the picture into `out`; false when libpng gave up (a write failed).
bool encode(png_structp png, png_infop info, OutputFile& out, int width, int height,
            const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> row(size_t(width) * 3);
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, writeToFile, flushNothing);
    // Fixed settings so the same picture always makes the same bytes.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
            row[size_t(x) * 3 + 0] = uint8_t(p >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels, std::string& error) {
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height)) {
        error = "no picture to write";
        return false;
    }
    OutputFile out;
    if (!out.open(path)) {
        error = out.error();
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || !encode(png, info, out, width, height, pixels)) out.fail("the PNG encoder failed");
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    const bool ok = out.close();
    if (!ok) error = out.error();
    return ok;
}

std::string freshName(const std::string& folder, const std::string& stem, const std::string& extension, int& next) {
    for (int n = next;; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s%04d%s", stem.c_str(), n, extension.c_str());
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::error_code unreadable;  // a name that cannot be looked at is free as far as we can tell
        if (std::filesystem::exists(path, unreadable)) continue;
        next = n + 1;
        return path.string();
    }
}

}  // namespace capture
