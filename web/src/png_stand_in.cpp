// The run's captures and screenshots name the PNG writer, which needs
// libpng; the page's module has none, and writes no PNG file: F12 on the
// page encodes its PNG in the browser, and a run with --screenshot is not
// one the page starts.
#include "capture/png_writer.h"

namespace capture {

bool writePng(const std::string&, int, int, const std::vector<uint32_t>&, std::string& error) {
    error = "no PNG writer in the page's module";
    return false;
}

std::string freshName(const std::string&, const std::string& stem, const std::string& extension) {
    return stem + "0000" + extension;
}

}  // namespace capture
