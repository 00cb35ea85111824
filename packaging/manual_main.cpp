// meridovante_manual PAGE VERSION OUT: writes the manual page, the
// hand-written roff of PAGE with the parts of --help's text filled in.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

#include "host/options/options.h"
#include "packaging/manual.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("Usage: meridovante_manual PAGE VERSION OUT\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream page;
    page << in.rdbuf();
    if (!in) {
        std::fprintf(stderr, "meridovante_manual: cannot read %s\n", argv[1]);
        return 1;
    }
    std::string manual;
    try {
        manual = packaging::manualPage(host::usageText(), page.str(), argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "meridovante_manual: %s\n", e.what());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << manual;
    if (!out.flush()) {
        std::fprintf(stderr, "meridovante_manual: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
