/*
 * Hands the run a front-end left beforehand in a one-place slot: useFrontEnd must come before the
 * runner calls makeWatchedFrontEnd, which empties the slot.
 */
#include "web/src/interim_host.h"

#include <utility>

#include "capture/png_writer.h"
#include "host/player.h"

namespace web {

namespace {
std::unique_ptr<host::FrontEnd> g_next;
}

void useFrontEnd(std::unique_ptr<host::FrontEnd> frontEnd) { g_next = std::move(frontEnd); }
// Moving from the slot leaves it null, so a second take without a new useFrontEnd yields null.
std::unique_ptr<host::FrontEnd> takeFrontEnd() { return std::move(g_next); }

}  // namespace web

namespace host {

bool hasDisplay() { return false; }
bool hasTerminal() { return false; }
// Calls the run directly in this process and passes its status through.
int runWatchable(const Options&, const std::function<int()>& here) { return here(); }
std::unique_ptr<FrontEnd> makeWatchedFrontEnd(FrontEndKind, const Options&) { return web::takeFrontEnd(); }
std::unique_ptr<FrontEnd> makeRecordFrontEnd(const Options&, std::FILE*, CaptureReport&) { return nullptr; }

}  // namespace host

namespace capture {

// The page writes its PNG files itself (F12); a run's --screenshot is not offered there.
bool writePng(const std::string&, int, int, const std::vector<uint32_t>&, std::string& error) {
    error = "no PNG writer in the page's module";
    return false;
}

std::string freshName(const std::string&, const std::string& stem, const std::string& extension) {
    // Looks at no existing files: "shot" and ".png" give "shot0000.png" on every call.
    return stem + "0000" + extension;
}

}  // namespace capture
