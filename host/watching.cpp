#include "host/watching.h"

#include <thread>

namespace host {

bool Watching::arrive(pc::Machine& machine, std::span<const int16_t> sound) {
    audio_.push(sound);
    const pc::Time now = machine.scheduler().now();
    if (!anchored_) {
        pacer_.anchor(now, WallClock::now());
        anchored_ = true;
    }
    return pacer_.judge(now, WallClock::now(), framePeriod(machine.video().refreshHz())) == Pacer::Verdict::Show;
}

void Watching::waitUntilDue(pc::Time t) const { std::this_thread::sleep_until(pacer_.due(t)); }

}  // namespace host
