#include "tools/mkdata/art/files.h"

#include <algorithm>
#include <cstdio>

#include "capture/png_writer.h"
#include "tools/common/files.h"

namespace mkdata::art {

CgaPicture bytesPicture(const Raster& r) {
    return CgaPicture{uint16_t(r.width()), uint16_t(r.height()), kFlagsBytes, r.pixels()};
}

CgaPicture cellsPicture(const Raster& r) {
    CgaPicture p{uint16_t(r.width()), uint16_t(r.height()), kFlagsCells, {}};
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); x += 2) {
            p.data.push_back(0xDE);
            p.data.push_back(uint8_t(r.at(x, y) << 4 | r.at(x + 1, y)));
        }
    return p;
}

std::vector<uint8_t> encode(const CgaPicture& p) {
    std::vector<uint8_t> bytes(5 + p.data.size());
    bytes[0] = uint8_t(p.width);
    bytes[1] = uint8_t(p.width >> 8);
    bytes[2] = uint8_t(p.height);
    bytes[3] = uint8_t(p.height >> 8);
    bytes[4] = p.flags;
    std::copy(p.data.begin(), p.data.end(), bytes.begin() + 5);
    return bytes;
}

std::optional<CgaPicture> readCga(const std::filesystem::path& path) {
    const auto bytes = readFile(path);
    if (!bytes || bytes->size() < 5) return std::nullopt;
    const auto& b = *bytes;
    return CgaPicture{uint16_t(b[0] | b[1] << 8), uint16_t(b[2] | b[3] << 8), b[4], {b.begin() + 5, b.end()}};
}

bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::string error;
    if (!tools::writeWholeFile(path.string(), bytes, error)) {
        std::fprintf(stderr, "mkdata: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& path) {
    std::string error;
    auto bytes = tools::readRegularFile(path.string(), kMaxSourceBytes, error);
    if (!bytes) std::fprintf(stderr, "mkdata: cannot read %s: %s\n", path.c_str(), error.c_str());
    return bytes;
}

bool writePngFile(const std::filesystem::path& path, int width, int height, const std::vector<uint32_t>& rgb) {
    const tools::SignalsHeld held;
    tools::ReplacedFile file;
    std::string error;
    if (!file.create(path.string(), error) || !capture::writePng(file.temporaryPath(), width, height, rgb, error) ||
        !file.commit(error)) {
        std::fprintf(stderr, "mkdata: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace mkdata::art
