// writeIcon: the program's icon, the group's badge of the rotozoom's texture
// centred on its tile, at the size the desktop asks for. Every icon pixel is
// the mean of the texture pixels under its square (each texture pixel cut
// into whole parts first), in integers, so that the same pixels come out on
// every run.
#include <cstdio>
#include <numeric>
#include <string>

#include "tools/mkdata/art/files.h"
#include "tools/mkdata/art/pictures.h"
#include "tools/mkdata/generators.h"

namespace mkdata {

std::vector<uint32_t> iconPixels(int size) {
    using namespace art;
    const Raster tile = makeTexture();
    const int side = tile.width();
    // The tile keeps the badge centred on its corner, for the rotozoom.
    const auto badge = [&](int x, int y) { return rgbOf(tile.wrapped(x + side / 2, y + side / 2)); };
    // Texture pixels are cut into `parts` squared; each icon pixel takes `span` squared of them.
    const int common = std::gcd(size, side), parts = size / common, span = side / common;
    const uint32_t count = uint32_t(span * span);
    std::vector<uint32_t> pixels(size_t(size) * size_t(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            uint32_t sums[3] = {0, 0, 0};
            for (int v = 0; v < span; ++v)
                for (int u = 0; u < span; ++u) {
                    const uint32_t rgb = badge((x * span + u) / parts, (y * span + v) / parts);
                    for (int c = 0; c < 3; ++c) sums[c] += (rgb >> (16 - 8 * c)) & 0xFF;
                }
            uint32_t rgb = 0;
            for (int c = 0; c < 3; ++c) rgb |= ((sums[c] + count / 2) / count) << (16 - 8 * c);
            pixels[size_t(y) * size_t(size) + size_t(x)] = rgb;
        }
    return pixels;
}

bool writeIcon(int size, const std::filesystem::path& png) {
    if (size < kSmallestIcon || size > kLargestIcon) {
        std::fprintf(stderr, "mkdata: an icon is %d to %d pixels wide, not %d\n", kSmallestIcon, kLargestIcon, size);
        return false;
    }
    return art::writePngFile(png, size, size, iconPixels(size));
}

}  // namespace mkdata
