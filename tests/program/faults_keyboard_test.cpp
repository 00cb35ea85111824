// A hostile keyboard over a whole run: tens of thousands of random scan-code
// bytes, E0h prefixes among them, in bursts of up to 700 bytes between two
// frames, from the first frame (the BIOS still owns the keyboard) on. The
// demo must not fall over, the ring must behave as its description says, and
// a final Escape must end the run the normal way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "pc/bios.h"
#include "src/main.h"
#include "tests/support/closing_text.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;

namespace {

constexpr uint8_t kEscape = 0x01, kExtended = 0xE0;
constexpr uint64_t kRandomUntil = 5000;  // frames with random bytes
constexpr uint64_t kUnseenEscape = 5100;
constexpr uint64_t kFinalEscape = 5200;

// Random bytes without Escape's make code; one in four an E0h prefix.
std::vector<uint8_t> randomBytes(std::mt19937& random, size_t n) {
    std::vector<uint8_t> out;
    while (out.size() < n) {
        const uint8_t b = uint8_t(random() >> 24);
        if (b == kEscape) continue;
        out.push_back((random() & 3) == 0 ? kExtended : b);
    }
    return out;
}

// Counts the bytes taken from the controller between two frames, and queues
// a burst so that all of it falls between two kb_update calls: a burst
// queued at a retrace would hand its first byte to the handler at once,
// before that frame's kb_update, so an armed burst waits for the main flow's
// next read of the status port, which comes after kb_update.
struct Keyboard : pc::TraceObserver {
    explicit Keyboard(pc::Machine& m) : machine(m) {}

    void portRead(pc::Time, int depth, uint16_t port, uint8_t, bool) override {
        if (depth > 0 && port == 0x60) ++taken;
        if (depth == 0 && port == 0x3DA && !armed.empty()) {
            machine.keyboard().queue(armed);
            armed.clear();
        }
    }
    void frameObserved(pc::Time, uint64_t) override {
        perFrame.push_back(taken);
        taken = 0;
    }

    pc::Machine& machine;
    std::vector<uint8_t> armed;
    uint64_t taken = 0;
    std::vector<uint64_t> perFrame;  // bytes taken before each frame
};

TEST(HostileKeyboard, RandomBytesAndOverfullRingsOverAWholeRunThenEscapeEndsIt) {
    pc::MachineConfig config;
    config.folder = MERIDOVANTE_SOURCE_DIR;
    config.keyboardByteTime = 100;  // about 7 us: hundreds of bytes fit between two frames
    pc::Machine m(config);
    OutputCapture out(m);
    Keyboard keyboard(m);
    m.trace().attach(&keyboard);

    std::mt19937 random(1995);
    uint64_t queued = 0;
    bool quietBeforeExactBursts = true;
    m.hooks().frameObserved = [&](uint64_t frame) {
        if (frame < kRandomUntil) {
            const size_t n = random() % 40 == 0 ? 257 + random() % 444 : random() % 13;
            const std::vector<uint8_t> bytes = randomBytes(random, n);
            m.keyboard().queue(bytes);
            queued += bytes.size();
        }
        if (frame + 1 == kUnseenEscape || frame + 1 == kFinalEscape)
            quietBeforeExactBursts =
                quietBeforeExactBursts && m.keyboard().waiting() == 0 && !m.keyboard().outputFull();
        // Exactly 256 unread bytes, Escape first: the ring looks empty and
        // the press is never seen.
        if (frame + 1 == kUnseenEscape) {
            keyboard.armed = {kEscape};
            const std::vector<uint8_t> rest = randomBytes(random, 255);
            keyboard.armed.insert(keyboard.armed.end(), rest.begin(), rest.end());
        }
        // 257 bytes, Escape last: the ring shows one byte, the 257th.
        if (frame + 1 == kFinalEscape) {
            keyboard.armed = randomBytes(random, 256);
            keyboard.armed.push_back(kEscape);
        }
    };

    const int status = m.run([] { return int(meridovante::main()); });

    EXPECT_EQ(status, 0);
    EXPECT_EQ(out.text, kClosingText);
    EXPECT_GE(queued, 50000u);
    EXPECT_TRUE(quietBeforeExactBursts) << "the controller still had bytes when an exact burst was armed";
    // The Escape of the 256-byte burst went unseen; the one of the 257-byte
    // burst reached kb_update after frame kFinalEscape and ended the loop
    // after the next frame.
    EXPECT_EQ(m.framesObserved(), kFinalEscape + 2);
    ASSERT_GT(keyboard.perFrame.size(), kFinalEscape);
    EXPECT_EQ(keyboard.perFrame[kUnseenEscape], 256u);
    EXPECT_EQ(keyboard.perFrame[kFinalEscape], 257u);
    size_t overfull = 0, most = 0;
    for (uint64_t n : keyboard.perFrame) {
        overfull += n > 256;
        most = std::max<size_t>(most, n);
    }
    std::printf("keyboard: %llu random bytes, %zu frames with more than 256 unread, at most %zu, %llu frames\n",
                (unsigned long long)queued, overfull, most, (unsigned long long)m.framesObserved());
    EXPECT_GE(overfull, 50u) << "bursts of more than 256 bytes between two frames";
    EXPECT_EQ(m.memory().vector(0x09), pc::Bios::kKeyboardHandler);
}

}  // namespace
