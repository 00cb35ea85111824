#include "host/images/screenshots.h"

#include <string>

#include "capture/png_writer.h"

namespace host {

void Screenshots::take(const Picture& picture) {
    // The name is taken now (an empty file), so a second F12 gets the next one.
    const std::string path = capture::freshName(".", "shot", ".png");
    if (std::FILE* reserved = std::fopen(path.c_str(), "wb")) std::fclose(reserved);
    writers_.emplace_back([this, path, picture] {
        const Picture shot = raw_ ? picture : monitorPicture(picture);
        std::string error;
        if (capture::writePng(path, shot.width, shot.height, shot.pixels, error))
            std::fprintf(messages_, "meridovante: screenshot %s\n", path.c_str());
        else std::fprintf(messages_, "meridovante: cannot write the screenshot %s (%s)\n", path.c_str(), error.c_str());
    });
}

void Screenshots::wait() {
    for (std::thread& t : writers_) t.join();
    writers_.clear();
}

Picture monitorPicture(const Picture& dots) {
    Picture out;
    out.width = dots.width;
    out.height = (dots.width * 3 + 2) / 4;
    if (dots.width <= 0 || dots.height <= 0 || dots.pixels.size() < size_t(dots.width) * size_t(dots.height)) {
        out.height = 0;
        return out;
    }
    out.pixels.resize(size_t(out.width) * size_t(out.height));
    // In units of 1 / (in * out) of the height, output row y spans
    // [y * in, (y + 1) * in) and input line l spans [l * out, (l + 1) * out).
    const int64_t in = dots.height, rows = out.height;
    for (int64_t y = 0; y < rows; ++y) {
        const int64_t top = y * in, bottom = top + in;
        const int64_t first = top / rows, last = (bottom - 1) / rows;
        uint32_t* row = &out.pixels[size_t(y) * size_t(out.width)];
        for (int x = 0; x < out.width; ++x) {
            int64_t sums[3] = {0, 0, 0};
            for (int64_t l = first; l <= last; ++l) {
                const int64_t weight = std::min(bottom, (l + 1) * rows) - std::max(top, l * rows);
                const uint32_t p = dots.pixels[size_t(l) * size_t(dots.width) + size_t(x)];
                for (int c = 0; c < 3; ++c) sums[c] += weight * ((p >> (16 - 8 * c)) & 0xFF);
            }
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) rgb |= uint32_t((sums[c] + in / 2) / in) << (16 - 8 * c);
            row[x] = rgb;
        }
    }
    return out;
}

}  // namespace host
