// The icon and the font the front-ends draw with (the window's overlay and
// icon, the page's text screen), made by mkdata --window-art into the build
// tree from the sources of the desktop's icon and the demo's font.
#pragma once

#include <cstdint>

namespace host::art {

// The demo's 8x8 font: codes 32 to 90 (no lower case), 7x7 ink in 8x8
// cells, a byte a row with bit 7 the leftmost dot.
inline constexpr int kFontFirst = 32, kFontLast = 90;
extern const uint8_t kFont[kFontLast - kFontFirst + 1][8];

// The program's icon, 0x00RRGGBB row by row.
inline constexpr int kIconSize = 48;
extern const uint32_t kIcon[kIconSize * kIconSize];

}  // namespace host::art
