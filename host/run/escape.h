// The Escape presses the run makes on the emulated keyboard: the one
// --frames asks for, and the ones that end the show for a viewer who asked
// to leave (closed the window, a first Ctrl+C).
#pragma once

#include <cstdint>

#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/trace.h"

namespace host {

// Presses Escape once the program has seen frame N-1, so that its main loop
// sees the key in its N-th iteration. Frame 0 is seen inside the video
// start-up, before the program hooks the keyboard; the press then waits for
// that hook, as a viewer holding Escape through the loading would.
class EscapeAfterFrame : public pc::TraceObserver {
public:
    EscapeAfterFrame(pc::Machine& m, uint64_t frames) : machine_(m), frames_(frames) {}
    ~EscapeAfterFrame() override { machine_.trace().detach(this); }
    EscapeAfterFrame(const EscapeAfterFrame&) = delete;
    EscapeAfterFrame& operator=(const EscapeAfterFrame&) = delete;

    void onFrame(uint64_t frame);
    void vectorChanged(pc::Time, uint8_t vector, pc::FarPtr, pc::FarPtr to) override;

private:
    pc::Machine& machine_;
    uint64_t frames_;
    bool waiting_ = false;
};

// Presses Escape for a viewer who asked to leave: make now, break a moment
// later, and again every few seconds while the program has not ended, since
// a press during the loading reaches only the BIOS.
class EscapePresser {
public:
    static constexpr pc::Time kHold = pc::kOscillatorHz / 10;
    static constexpr pc::Time kAgain = pc::kOscillatorHz * 3;

    explicit EscapePresser(pc::Machine& m) : machine_(m) {}

    void request();
    void onRetrace();

private:
    void press(pc::Time now);

    pc::Machine& machine_;
    bool active_ = false, down_ = false;
    pc::Time releaseAt_ = 0, againAt_ = 0;
};

}  // namespace host
