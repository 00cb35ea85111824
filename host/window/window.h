// The SDL2 window front-end: the picture at 4:3, paced to the wall clock,
// with sound, the keyboard and the viewer's controls.
#pragma once

#include <memory>

#include "host/contract/devices.h"
#include "host/contract/frontend.h"
#include "host/options/options.h"

namespace host {

std::unique_ptr<FrontEnd> makeWindowFrontEnd(const Options& options, HostDevices devices);

}  // namespace host
