// mkdata: makes every file of data/ from the sources in this repository.
//   mkdata [--out DIR] [--preview FILE.png]
//   mkdata --icon SIZE FILE.png
//   mkdata --window-art FILE.cpp
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/mkdata/generators.h"

int main(int argc, char** argv) {
    std::filesystem::path out = "data";
    std::filesystem::path preview;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--out" || arg == "--preview") && i + 1 < argc) {
            (arg == "--out" ? out : preview) = argv[++i];
        } else if (arg == "--icon" && i + 2 < argc) {
            const std::string_view size = argv[i + 1];
            int pixels = 0;
            const auto [end, ec] = std::from_chars(size.data(), size.data() + size.size(), pixels);
            if (ec != std::errc{} || end != size.data() + size.size()) {
                std::fprintf(stderr, "mkdata: bad icon size '%s' (see --help)\n", argv[i + 1]);
                return 2;
            }
            return mkdata::writeIcon(pixels, argv[i + 2]) ? 0 : 1;
        } else if (arg == "--window-art" && i + 1 < argc) {
            return mkdata::writeWindowArt(argv[i + 1]) ? 0 : 1;
        } else if (arg == "--help" || arg == "-h") {
            std::puts(
                "Usage: mkdata [--out DIR] [--preview FILE.png]\n"
                "       mkdata --icon SIZE FILE.png\n"
                "       mkdata --window-art FILE.cpp\n"
                "Makes every data file of the demo in DIR (default: data).\n"
                "--preview also writes a contact sheet of the pictures.\n"
                "--icon writes only the program's icon, SIZE (16-512) pixels square.\n"
                "--window-art writes the window's icon and font as C++.");
            return 0;
        } else {
            std::fprintf(stderr, "mkdata: unknown argument '%s' (see --help)\n", argv[i]);
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "mkdata: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    if (!mkdata::makeArt(out) || !mkdata::makeTune(out)) return 1;
    if (!preview.empty() && !mkdata::writePreview(out, preview)) return 1;
    return 0;
}
