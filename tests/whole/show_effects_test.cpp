// The show's table of effects (--effect, --list-effects, Page Down) against
// the running demo: the effect the sequencer runs at every presented frame.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "host/types/show.h"
#include "pc/machine.h"
#include "src/checkbrd.h"
#include "src/demo.h"
#include "src/dots.h"
#include "src/hxlogo.h"
#include "src/keftales.h"
#include "src/main.h"
#include "src/mickey.h"
#include "src/plasma.h"
#include "src/rotozoom.h"
#include "tests/support/stand_in_run.h"

namespace {

TEST(ShowEffects, TheTableIsTheSequenceTheDemoRuns) {
    using namespace meridovante;
    // The update each frame of the table's effects calls, in show order.
    const std::map<std::string_view, EffectUpdate> updates = {
        {"group-logo", &hxlogo_update},
        {"dots", &dots_update},
        {"plasma", &plasma_update},
        {"picture", &mickey_update},
        {"wobble", &keftales_update},
        {"rotozoom", &rotozoom_update},
        {"checkerboard", &checkerboard_update},
    };
    // At each presented frame, the effect the next frame's update goes to (a
    // switch takes effect with the frame after the update that asks for it).
    static std::vector<EffectUpdate> next;
    next.clear();
    const testing_support::StandInRun run = testing_support::runStandIn([&] {
        pc::HostHooks& hooks = pc::current().hooks();
        auto presented = hooks.frameObserved;
        hooks.frameObserved = [presented](uint64_t frame) {
            next.push_back(demo_currentEffect());
            presented(frame);
        };
        return int(main());
    });
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(next.size(), host::kShowEnd + 1) << "frames 0 to the last";
    // Frame 0 comes before the sequencer starts; frame 1 runs the effect
    // that is still current after it.
    next[0] = next[1];
    for (const host::ShowEffect& e : host::kShowEffects) {
        SCOPED_TRACE(e.name);
        for (uint64_t f = e.first; f <= e.last; ++f) ASSERT_EQ(next[f - 1], updates.at(e.name)) << "frame " << f;
    }
}

TEST(ShowEffects, EffectsAreFoundByFrameAndByName) {
    EXPECT_EQ(host::effectAt(0), 0u) << "the start-up's frame";
    EXPECT_EQ(host::effectAt(718), 0u);
    EXPECT_EQ(host::effectAt(719), 1u);
    EXPECT_EQ(host::effectAt(2964), 5u);
    EXPECT_EQ(host::effectAt(9999), 6u);
    EXPECT_EQ(host::effectNamed("rotozoom"), 5u);
    EXPECT_FALSE(host::effectNamed("credits").has_value());
}

}  // namespace
