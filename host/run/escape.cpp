/*
 * Queues Escape scan codes on the emulated keyboard, either one press tied to a frame or, once
 * requested, presses and releases timed at retraces by the machine's clock.
 */
#include "host/run/escape.h"

#include "pc/bios.h"

namespace host {

namespace {
constexpr uint8_t kEscapePress = 0x01, kEscapeRelease = 0x81;  // set-1 make and break codes
}

void EscapeAfterFrame::onFrame(uint64_t frame) {
    // With frames_ at 5 this passes at frame 4 only.
    if (frame + 1 != frames_) return;
    if (machine_.memory().vector(0x09) == pc::Bios::kKeyboardHandler) {
        machine_.trace().attach(this);
        waiting_ = true;
    } else {
        machine_.keyboard().queue(kEscapePress);
    }
}

void EscapeAfterFrame::vectorChanged(pc::Time, uint8_t vector, pc::FarPtr, pc::FarPtr to) {
    if (!waiting_ || vector != 0x09 || to == pc::Bios::kKeyboardHandler) return;
    // Cleared first, so a later vector change queues no second press.
    waiting_ = false;
    machine_.keyboard().queue(kEscapePress);
}

void EscapePresser::request() {
    if (active_) return;
    active_ = true;
    press(machine_.scheduler().now());
}

void EscapePresser::onRetrace() {
    if (!active_) return;
    const pc::Time now = machine_.scheduler().now();
    // Release comes before the repeat, which needs down_ false.
    if (down_ && now >= releaseAt_) {
        machine_.keyboard().queue(kEscapeRelease);
        down_ = false;
    }
    if (!down_ && now >= againAt_) press(now);
}

void EscapePresser::press(pc::Time now) {
    machine_.keyboard().queue(kEscapePress);
    down_ = true;
    releaseAt_ = now + kHold;
    againAt_ = now + kAgain;
}

}  // namespace host
