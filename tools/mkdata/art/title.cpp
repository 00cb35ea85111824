// "logo2.cga": the title, chrome letters over black in the top 24 rows.
#include <cstdio>
#include <map>

#include "tools/mkdata/art/pictures.h"

namespace mkdata::art {

namespace {
constexpr const char* kTitle = "MERIDOVANTE";
constexpr int kWidth = 160, kHeight = 24;
constexpr int kTop = 4;  // letters on rows 4-19
constexpr int kLetterGap = 3;
constexpr uint8_t kInk = 0xFF;  // placeholder while the letters are set

// Chrome, a band per row: a blue sky brightening down to a white horizon,
// then a dark brown ground that brightens to yellow at the foot.
constexpr uint8_t kChrome[16] = {kLightBlue, kLightBlue, kLightCyan, kLightCyan, kLightCyan, kWhite,  kWhite, kWhite,
                                 kBrown,     kBrown,     kLightRed,  kLightRed,  kYellow,    kYellow, kWhite, kWhite};
}  // namespace

std::optional<Raster> makeTitle() {
    std::map<char, Drawing> letters;
    for (auto& [name, drawing] : readDrawings("title.txt")) letters[name.at(0)] = drawing;
    int width = 0;
    for (const char* c = kTitle; *c; ++c) {
        if (!letters.count(*c)) {
            std::fprintf(stderr, "mkdata: title.txt has no letter %c\n", *c);
            return std::nullopt;
        }
        width += letters[*c].width() + (c[1] ? kLetterGap : 0);
    }
    Raster title(kWidth, kHeight);
    int x = (kWidth - width) / 2;
    for (const char* c = kTitle; *c; ++c) {
        stamp(title, letters[*c], x, kTop, {{'#', kInk}});
        x += letters[*c].width() + kLetterGap;
    }
    // The shadow: one pixel right and down, in dark grey; then the letters' own
    // one-pixel outline in blue.
    Raster shaded = title;
    for (int y = 0; y < kHeight; ++y)
        for (int x2 = 0; x2 < kWidth; ++x2)
            if (title.at(x2, y) == kInk && title.at(x2 + 1, y + 1) != kInk) shaded.set(x2 + 1, y + 1, kDarkGrey);
    shaded.outline(kInk, kBlue);
    for (int y = 0; y < kHeight; ++y)
        for (int x2 = 0; x2 < kWidth; ++x2)
            if (shaded.at(x2, y) == kInk) shaded.set(x2, y, kChrome[y - kTop]);
    return shaded;
}

}  // namespace mkdata::art
