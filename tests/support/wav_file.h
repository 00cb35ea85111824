// Reads back the 16-bit samples of a WAV file (the data chunk as written).
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

inline std::vector<int16_t> wavSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (size_t at = 12; at + 8 <= file.size();) {
        uint32_t size = 0;
        std::memcpy(&size, &file[at + 4], 4);
        if (std::memcmp(&file[at], "data", 4) == 0) {
            std::vector<int16_t> out(std::min<size_t>(size, file.size() - at - 8) / 2);
            std::memcpy(out.data(), &file[at + 8], out.size() * 2);
            return out;
        }
        at += 8 + size;
    }
    return {};
}

}  // namespace testing_support
