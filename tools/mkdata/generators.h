// The makers of the data files. Each writes its files into `dataDir` and
// returns false (after a message on standard error) when it cannot.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace mkdata {

// Pictures, font, tables: every file of data/ except the tune.
bool makeArt(const std::filesystem::path& dataDir);
// The tune, from its score.
bool makeTune(const std::filesystem::path& dataDir);
// A contact sheet of every picture of `dataDir` as the demo shows it.
bool writePreview(const std::filesystem::path& dataDir, const std::filesystem::path& png);
// The program's icon as PNG, `size` pixels square.
inline constexpr int kSmallestIcon = 16, kLargestIcon = 512;
bool writeIcon(int size, const std::filesystem::path& png);
// Its 0x00RRGGBB pixels, row by row (`size` within the bounds above).
std::vector<uint32_t> iconPixels(int size);
// The window's art as C++ for the program to compile in: the icon and the
// demo's 8x8 font (for the text the window shows over the picture).
bool writeWindowArt(const std::filesystem::path& source);

}  // namespace mkdata
