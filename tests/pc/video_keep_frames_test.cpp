// A run that never renders takes no frame at its retraces: the retraces and
// their timing go on, render() shows the last frame taken, and the next
// retrace after frames are kept again takes one.
#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

void setCell0(pc::Machine& m, uint8_t code, uint8_t attribute) {
    const auto cell = m.memory().span(pc::FarPtr{pc::kVideoSegment, 0}, 2);
    cell[0] = code;
    cell[1] = attribute;
}

uint32_t cell0Colour(pc::Machine& m) {
    m.advanceTo(m.scheduler().scheduledTime(pc::EventId::Retrace));
    pc::RgbFrame f;
    m.video().render(f);
    return f.pixels.at(0);
}

TEST(KeepFrames, OffTheRetracesGoOnWithoutTakingFrames) {
    pc::Machine m{pc::MachineConfig{}};
    m.run([&] {
        setCell0(m, 0xDB, 0x0F);  // a full block, white
        const uint32_t white = cell0Colour(m);
        m.video().keepFrames(false);
        setCell0(m, 0xDB, 0x0C);  // light red
        const uint64_t retraces = m.video().retraces();
        const pc::Time due = m.scheduler().scheduledTime(pc::EventId::Retrace);
        EXPECT_EQ(cell0Colour(m), white) << "the last frame taken";
        EXPECT_EQ(m.video().retraces(), retraces + 1);
        EXPECT_GT(m.scheduler().scheduledTime(pc::EventId::Retrace), due) << "the next one is booked";
        m.video().keepFrames(true);
        EXPECT_NE(cell0Colour(m), white);
        return 0;
    });
}

}  // namespace
