// writeWindowArt: the icon and the font that the window draws with, as C++
// arrays, made from the same sources as the desktop's icon and the demo's
// font file, so that the program needs no file of its own to show them.
#include <cstdio>
#include <sstream>
#include <string>

#include "tools/mkdata/art/files.h"
#include "tools/mkdata/art/pictures.h"
#include "tools/mkdata/generators.h"

namespace mkdata {

namespace {
constexpr int kWindowIcon = 48;
}

bool writeWindowArt(const std::filesystem::path& source) {
    using namespace art;
    const std::optional<Font8> font = readFont();
    if (!font) return false;
    std::ostringstream out;
    out << "// Made by mkdata --window-art from tools/mkdata/art; not to be edited.\n"
           "#include \"host/images/art.h\"\n\n"
           "namespace host::art {\n\n"
           "const uint8_t kFont[kFontLast - kFontFirst + 1][8] = {\n";
    for (int code = kFirstChar; code <= kLastChar; ++code) {
        const Drawing& glyph = font->glyphs.at(code);
        out << "    {";
        for (int row = 0; row < 8; ++row) {
            unsigned bits = 0;
            if (row < int(glyph.rows.size()))
                for (size_t x = 0; x < glyph.rows[size_t(row)].size() && x < 8; ++x)
                    if (glyph.rows[size_t(row)][x] == '#') bits |= 0x80u >> x;
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02x%s", bits, row < 7 ? ", " : "");
            out << byte;
        }
        out << "},\n";
    }
    out << "};\n\nconst uint32_t kIcon[kIconSize * kIconSize] = {";
    const std::vector<uint32_t> icon = iconPixels(kWindowIcon);
    for (size_t i = 0; i < icon.size(); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "%s0x%06x,", i % 8 == 0 ? "\n    " : " ", unsigned(icon[i]));
        out << word;
    }
    out << "\n};\n\n}  // namespace host::art\n";
    const std::string text = out.str();
    return art::writeFile(source, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace mkdata
