// Where Page Down and Page Up take the show: to an effect's first frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/contract/console.h"

namespace host::session {

// Seconds into an effect within which Page Up goes to the effect before.
inline constexpr double kPreviousWithin = 3.0;

struct JumpTarget {
    std::optional<uint64_t> first;  // the effect's first frame
    std::string whyNot;             // when there is none, as the viewer is told
};

// The jump `where` from the frame on screen `shown`, at a refresh rate of
// `hz`; past the last effect only --loop goes on (to the first).
JumpTarget jumpTarget(Jump where, uint64_t shown, double hz, bool loop);

}  // namespace host::session
