#include "pc/keyboard.h"

#include "pc/machine.h"

namespace pc {

void KeyboardController::queue(std::span<const uint8_t> scanCodes) {
    const bool idle = pending_.empty() && machine_.scheduler().scheduledTime(EventId::KeyboardByte) == kNever;
    pending_.insert(pending_.end(), scanCodes.begin(), scanCodes.end());
    if (idle && !full_) scheduleNext(machine_.scheduler().now());
}

void KeyboardController::scheduleNext(Time earliest) {
    if (!pending_.empty()) machine_.scheduler().schedule(EventId::KeyboardByte, earliest);
}

void KeyboardController::onByteTime(Time) {
    if (full_ || pending_.empty()) return;
    output_ = pending_.front();
    pending_.pop_front();
    full_ = true;
    machine_.pic().raise(1);
}

uint8_t KeyboardController::read(uint16_t port) {
    if (port == kStatusPort) return uint8_t(kSystemFlag | kNotInhibited | (full_ ? kOutputFull : 0));
    if (full_) {
        full_ = false;
        scheduleNext(machine_.scheduler().now() + byteTime_);
    }
    return output_;
}

}  // namespace pc
