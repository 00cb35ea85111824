// PNG files from RGB pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace capture {

// Writes 0x00RRGGBB pixels, row by row, as an 8-bit RGB PNG. False (with the
// reason in `error`) when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels, std::string& error);

// The first "<stem>NNNN<extension>" in `folder` from number `next` on that
// does not exist yet; `next` becomes the number after it, so that a name
// handed out is not handed out again before its file is there.
std::string freshName(const std::string& folder, const std::string& stem, const std::string& extension, int& next);

}  // namespace capture
