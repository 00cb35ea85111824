// The data files: ".cga" pictures (5-byte header, then the data) and raw tables.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/mkdata/art/raster.h"

namespace mkdata::art {

inline constexpr uint8_t kFlagsCells = 0x04;  // text-mode cells: character, attribute
inline constexpr uint8_t kFlagsBytes = 0x08;  // one byte per pixel

struct CgaPicture {
    uint16_t width = 0, height = 0;
    uint8_t flags = 0;
    std::vector<uint8_t> data;
};

// One byte per pixel.
CgaPicture bytesPicture(const Raster& r);
// Cells of the 160x100 mode: character DEh, left pixel in bits 7-4, right in 3-0.
CgaPicture cellsPicture(const Raster& r);

std::vector<uint8_t> encode(const CgaPicture& p);
std::optional<CgaPicture> readCga(const std::filesystem::path& path);

// Far more than any source or data file holds, so that a wrong path fails
// quickly instead of filling memory.
inline constexpr size_t kMaxSourceBytes = 1 << 20;

// These say what went wrong on standard error when they fail.
bool writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::optional<std::vector<uint8_t>> readFile(const std::filesystem::path& path);
// 0x00RRGGBB pixels as a PNG file, written whole or not at all.
bool writePngFile(const std::filesystem::path& path, int width, int height, const std::vector<uint32_t>& rgb);

}  // namespace mkdata::art
