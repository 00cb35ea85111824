// Until the run has a core of its own that takes its front-end from the
// caller, the page's front-end reaches today's runner through the watched
// front-end's entry (host/player.h), which this module carries out without
// fork(): the run in this instance, with the front-end given here.
#pragma once

#include <memory>

#include "host/frontend.h"

namespace web {

// The front-end the next run of this instance uses.
void useFrontEnd(std::unique_ptr<host::FrontEnd> frontEnd);

}  // namespace web
