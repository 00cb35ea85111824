#include "host/session/jumps.h"

#include "host/types/show.h"

namespace host::session {

JumpTarget jumpTarget(Jump where, uint64_t shown, double hz, bool loop) {
    const size_t effect = effectAt(shown);
    if (where == Jump::NextEffect) {
        if (effect + 1 < kShowEffects.size()) return {kShowEffects[effect + 1].first, {}};
        if (loop) return {kShowEffects.front().first, {}};
        return {std::nullopt, "the last effect"};
    }
    const uint64_t within = uint64_t(kPreviousWithin * hz);
    const bool early = effect > 0 && shown < kShowEffects[effect].first + within;
    return {kShowEffects[early ? effect - 1 : effect].first, {}};
}

}  // namespace host::session
