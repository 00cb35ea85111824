// makeArt: every picture, the font and the tables, written into data/.
#include <cstdio>

#include "tools/mkdata/art/files.h"
#include "tools/mkdata/art/pictures.h"
#include "tools/mkdata/generators.h"

namespace mkdata {

bool makeArt(const std::filesystem::path& dataDir) {
    using namespace art;
    const std::optional<Font8> font = readFont();
    const std::optional<Raster> title = makeTitle();
    if (!font || !title) return false;

    const std::pair<const char*, CgaPicture> pictures[] = {
        {"hx_logo.cga", bytesPicture(makeHxLogo(*font))}, {"logo2.cga", bytesPicture(*title)},
        {"mickey.cga", cellsPicture(makeWindowScene())},  {"ibmlogoh.cga", bytesPicture(makeTexture())},
        {"qx-vorel.cga", bytesPicture(makeClosing())},    {"fontsmla.cga", bytesPicture(makeFontStrip(*font))},
    };
    for (const auto& [name, picture] : pictures)
        if (!writeFile(dataDir / name, encode(picture))) return false;

    return writeFile(dataDir / "plasma0.bin", makePlasmaField(0)) &&
           writeFile(dataDir / "plasma1.bin", makePlasmaField(1)) &&
           writeFile(dataDir / "keftales.bin", makeWobblePicture());
}

}  // namespace mkdata
