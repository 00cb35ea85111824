// Front-ends not built yet in this tree fall back to headless.
#include "host/frontend.h"

namespace host {

std::unique_ptr<FrontEnd> makeWindowFrontEnd(const Options&) { return nullptr; }
std::unique_ptr<FrontEnd> makeTerminalFrontEnd(const Options&) { return nullptr; }

}  // namespace host
