#include "pc/machine.h"

#include "pc/bios.h"
#include "pc/crt.h"
#include "pc/dos.h"
#include "pc/fault.h"
#include "pc/nearheap.h"

namespace pc {

namespace {
Machine* g_current = nullptr;

// A program that polls a port whose value stands still for this long is
// stuck for good; the run ends with a machine fault instead of hanging.
constexpr Time kPollingLimit = 60 * kOscillatorHz;
}  // namespace

Machine& current() {
    if (!g_current) throw MachineFault("no machine is running a program");
    return *g_current;
}

bool hasCurrent() { return g_current != nullptr; }

Machine::Machine(const MachineConfig& config)
    : config_(config),
      cpu_(*this),
      pit_(*this),
      keyboard_(*this, config.keyboardByteTime),
      adlib_(*this),
      video_(makeVideoAdapter(*this, config.adapter, config.egaSwitch)),
      bios_(std::make_unique<Bios>(*this)),
      dos_(std::make_unique<Dos>(*this)),
      crt_(std::make_unique<Crt>(*this)),
      nearHeap_(std::make_unique<NearHeap>(config.nearHeapBytes)) {
    attach(pic_);
    attach(pit_);
    attach(keyboard_);
    attach(adlib_);
    attach(*video_);
    bios_->powerOn();
    dos_->boot();
    pit_.reset();
    video_->powerOn();
}

Machine::~Machine() = default;

void Machine::attach(PortDevice& device) {
    for (uint16_t port : device.ports()) ports_[port & 0x3FF] = &device;
}

uint8_t Machine::in(uint16_t port) {
    PortDevice* device = ports_[port & 0x3FF];
    LastAccess& last = last_[cpu_.depth() ? 1 : 0];
    const Time now = scheduler_.now();
    const uint8_t value = device ? device->read(port & 0x3FF) : 0xFF;
    if (trace_.active())
        trace_.each([&](TraceObserver& o) { o.portRead(now, cpu_.depth(), port, value, device != nullptr); });

    // Reading one port over and over, with the value standing still, is
    // polling. Nothing the program does needs that for a virtual minute: it
    // is stuck. A value that moves (beyond its fast-flickering bits) is
    // progress, such as a retrace coming every frame.
    const bool repeated = last.read && last.port == port;
    const uint8_t noise = device ? device->pollingNoise(port & 0x3FF) : 0;
    if (!repeated || ((value ^ last.value) & ~noise)) last.pollingSince = now;
    if (repeated && now - last.pollingSince > kPollingLimit) {
        machineFault("the program has polled port %03Xh for a minute and it never changed", port);
    }
    // A repeated read that sees the same value lasts until the value can
    // change (or something else happens first), so a polling loop costs a
    // few reads, not thousands.
    Time until = now + config_.busCycle;
    if (repeated && value == last.value) {
        const Time stable = device ? device->stableUntil(port & 0x3FF, now) : kNever;
        const Time skip = std::min(stable, scheduler_.nextEventTime());
        if (skip == kNever) machineFault("the program polls port %03Xh, which can never change", port);
        until = std::max(until, skip);
    }
    if (cpu_.depth() == 0 && port == 0x3DA) noteMainFlowRead(port, value);
    last.port = port;
    last.read = true;
    last.value = value;

    advanceTo(until);
    return value;
}

void Machine::noteMainFlowRead(uint16_t, uint8_t value) {
    const LastAccess& last = last_[0];
    const bool retrace = value & 0x08;
    if (retrace && last.read && last.port == 0x3DA && !(last.value & 0x08)) {
        const uint64_t frame = framesObserved_++;
        if (trace_.active()) trace_.each([&](TraceObserver& o) { o.frameObserved(scheduler_.now(), frame); });
        if (hooks_.frameObserved) hooks_.frameObserved(frame);
    }
}

void Machine::out(uint16_t port, uint8_t value) {
    PortDevice* device = ports_[port & 0x3FF];
    if (device) device->write(port & 0x3FF, value);
    if (trace_.active())
        trace_.each(
            [&](TraceObserver& o) { o.portWrite(scheduler_.now(), cpu_.depth(), port, value, device != nullptr); });
    last_[cpu_.depth() ? 1 : 0] = LastAccess{port, false, value, 0};
    scheduler_.advanceTo(scheduler_.now() + config_.busCycle);
    settle();
}

void Machine::setInterruptFlag(bool enabled) {
    cpu_.setInterruptFlag(enabled);
    if (enabled) takeInterrupts();
}

void Machine::fire(EventId id, Time at) {
    switch (id) {
        case EventId::PitChannel0: pit_.onChannel0Edge(at); break;
        case EventId::Retrace:
            video_->onRetrace(at);
            if (hooks_.retrace) hooks_.retrace();
            break;
        case EventId::KeyboardByte: keyboard_.onByteTime(at); break;
        case EventId::AdlibTimer1: adlib_.onTimer(1, at); break;
        case EventId::AdlibTimer2: adlib_.onTimer(2, at); break;
        case EventId::Count: break;
    }
}

void Machine::takeInterrupts() {
    const bool mainFlow = cpu_.depth() == 0;
    const Time since = scheduler_.now();
    while (cpu_.interruptsEnabled()) {
        const int line = pic_.deliverableLine();
        if (line < 0) return;
        // Interrupts back to back for a virtual minute, as from a timer that
        // runs faster than its handler, leave the program no time at all: it
        // can never go on.
        if (mainFlow && scheduler_.now() - since > kPollingLimit)
            machineFault("IRQ %d has come back to back for a minute and the program never ran", line);
        pic_.acknowledge(line);
        ++irqsTaken_[size_t(line)];
        const uint8_t vector = pic_.vectorOf(line);
        if (trace_.active()) trace_.each([&](TraceObserver& o) { o.irqDelivered(scheduler_.now(), line, vector); });
        cpu_.hardwareInterrupt(vector);
    }
}

void Machine::advanceTo(Time t) {
    for (;;) {
        const EventId id = scheduler_.takeDue(std::max(t, scheduler_.now()));
        if (id == EventId::Count) break;
        fire(id, scheduler_.now());
        takeInterrupts();
    }
    scheduler_.advanceTo(t);
    takeInterrupts();
}

void Machine::settle() { advanceTo(scheduler_.now()); }

int Machine::run(const std::function<int()>& program) {
    Machine* const previous = g_current;
    g_current = this;
    struct Restore {
        Machine* previous;
        ~Restore() { g_current = previous; }
    } restore{previous};
    int status = 0;
    try {
        status = program();
    } catch (const ProgramExit& e) {
        status = e.status;
    }
    crt_->closeAll();
    return status;
}

}  // namespace pc
