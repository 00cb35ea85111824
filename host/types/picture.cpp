#include "host/types/picture.h"

#include <algorithm>
#include <cstring>

namespace host {

void PictureLines::advance(int height, std::span<const uint8_t> changed) {
    ++generation_;
    const size_t lines = size_t(std::max(height, 0));
    const bool all = fresh_ || lines != lines_.size() || changed.size() < lines;
    lines_.resize(lines);
    for (size_t y = 0; y < lines; ++y)
        if (all || changed[y]) lines_[y] = generation_;
    fresh_ = false;
}

void PictureLines::bring(const PictureView& source, KeptPicture& kept) const {
    const size_t width = size_t(std::max(source.width, 0));
    size_t height = std::min(lines_.size(), size_t(std::max(source.height, 0)));
    if (width == 0 || source.pixels.size() < width * height) height = width ? source.pixels.size() / width : 0;
    Picture& frame = kept.frame;
    const bool whole = size_t(frame.width) != width || size_t(frame.height) != height || kept.generation == 0;
    frame.width = int(width);
    frame.height = int(height);
    frame.pixels.resize(width * height);
    kept.changed.assign(height, 0);
    for (size_t y = 0; y < height; ++y) {
        if (!whole && lines_[y] <= kept.generation) continue;
        kept.changed[y] = 1;
        std::memcpy(&frame.pixels[y * width], &source.pixels[y * width], width * sizeof(uint32_t));
    }
    if (source.sameAsAbove.size() >= height)
        frame.sameAsAbove.assign(source.sameAsAbove.begin(), source.sameAsAbove.begin() + std::ptrdiff_t(height));
    else frame.sameAsAbove.clear();
    kept.generation = generation_;
}

}  // namespace host
