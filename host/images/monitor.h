// What a 4:3 monitor shows of the adapter's dots, for screenshots and
// recordings that look as the display does.
#pragma once

#include "host/types/picture.h"

namespace host {

// The picture as a 4:3 monitor shows it: as wide as the adapter's dots, and
// as tall as that width asks, each of the adapter's lines spread over its
// share of the height (a row that two lines share is their mix by area).
Picture monitorPicture(const Picture& dots);

}  // namespace host
