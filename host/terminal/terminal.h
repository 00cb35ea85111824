// The terminal front-end: half blocks in the colours the terminal takes,
// paced to the wall clock, with sound and the viewer's controls.
#pragma once

#include <memory>

#include "host/contract/devices.h"
#include "host/contract/frontend.h"
#include "host/options/options.h"

namespace host {

std::unique_ptr<FrontEnd> makeTerminalFrontEnd(const Options& options, HostDevices devices);

}  // namespace host
