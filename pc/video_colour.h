// How the monitors turn the adapters' colour signals into light.
//
// Models: the IBM Color Display (5153) and the Enhanced Color Display in its
// 200-line mode, which take red, green, blue and intensity (RGBI) and show
// colour 6 as brown by halving its green; the Enhanced Color Display in its
// 350-line mode, which takes two levels of each primary (6 bits); the VGA
// DAC's 6-bit levels.
// Leaves out: monitor adjustments (brightness, contrast), composite colour.
// Facts: RGBI levels 0, 170 (primary) and +85 (intensity); EGA value bits
// 0-2 blue, green, red at 2/3, bits 3-5 at 1/3; a 200-line display reads
// bit 4 as intensity and ignores bits 3 and 5; DAC 8-bit = v * 255 / 63.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// RGBI colour 0-15 on a 200-line monitor.
constexpr uint32_t rgbiColour(unsigned index) {
    const uint32_t i = (index & 8) ? 85 : 0;
    const uint32_t r = ((index & 4) ? 170 : 0) + i;
    uint32_t g = ((index & 2) ? 170 : 0) + i;
    const uint32_t b = ((index & 1) ? 170 : 0) + i;
    if ((index & 15) == 6) g = 85;  // the 5153's brown
    return rgb(r, g, b);
}

// An EGA palette value as a 200-line display shows it.
constexpr uint32_t ega200Colour(unsigned value) { return rgbiColour((value & 7) | ((value >> 1) & 8)); }

// An EGA palette value as the Enhanced Color Display shows it at 350 lines.
constexpr uint32_t ega350Colour(unsigned value) {
    const auto level = [value](unsigned primary, unsigned secondary) -> uint32_t {
        return ((value & primary) ? 170u : 0u) + ((value & secondary) ? 85u : 0u);
    };
    return rgb(level(4, 32), level(2, 16), level(1, 8));
}

// A 6-bit DAC level on the VGA's 8-bit scale.
constexpr uint32_t dacLevel(uint8_t v) { return uint32_t(v & 63) * 255 / 63; }

// The DAC contents the VGA BIOS loads for the first 64 entries: each entry
// shows what that EGA palette value shows on the display the mode emulates.
// 350- and 400-line modes decode all six bits; 200-line (CGA) modes read
// bit 4 as intensity, as a 200-line display does.
using DacTable = std::array<uint8_t, 64 * 3>;
constexpr DacTable makeDacTable(bool twoHundredLines) {
    DacTable t{};
    for (unsigned v = 0; v < 64; ++v) {
        const uint32_t c = twoHundredLines ? ega200Colour(v) : ega350Colour(v);
        t[v * 3 + 0] = uint8_t(((c >> 16) & 0xFF) * 63 / 255);
        t[v * 3 + 1] = uint8_t(((c >> 8) & 0xFF) * 63 / 255);
        t[v * 3 + 2] = uint8_t((c & 0xFF) * 63 / 255);
    }
    return t;
}

}  // namespace pc
