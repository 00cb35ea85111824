// The whole PC: devices, buses, the clock, and the run of one program.
//
// Models: an AT-class PC compatible with one display adapter (CGA, EGA or
// VGA), an AdLib card, the 8253, 8259 and keyboard controller, BIOS and DOS.
// Every port access costs one ISA bus cycle on the clock; scheduled events
// fire as the clock passes them; interrupts are taken after every port
// access, at STI and whenever the clock moves, the points where a real CPU
// could take them.
// Leaves out: everything the program does not touch (DMA, disks, serial and
// parallel ports, the speaker, the second PIC).
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "pc/adlib.h"
#include "pc/clock.h"
#include "pc/cpu.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/trace.h"
#include "pc/video.h"

namespace pc {

class Bios;
class Dos;
class Crt;
class NearHeap;

struct MachineConfig {
    AdapterKind adapter = AdapterKind::Vga;
    int egaSwitch = 9;  // INT 10h AH=12h switch setting: 9 = enhanced colour display, 350 lines
    // Time of day at power-on, in hundredths of a second since midnight.
    uint32_t startHundredths = 12 * 360000;
    uint32_t conventionalKb = 640;
    // Bytes the near heap may grow to (0 = all the data segment allows).
    uint32_t nearHeapBytes = 0;
    uint8_t dosOemNumber = 0xFF;
    // One 8-bit ISA I/O cycle: five 4.77 MHz bus clocks, about 1.05 us.
    Time busCycle = 15;
    // Time a scan-code byte takes on the keyboard's serial line.
    Time keyboardByteTime = fromMicroseconds(1000);
    // The folder the program runs in (its current directory).
    std::filesystem::path folder = ".";
};

// What the front-end learns while the program runs. All are optional.
struct HostHooks {
    // The program's main flow saw the start of vertical retrace number n
    // (counted from 0): a read of 3DAh returning bit 3 set right after one
    // returning it clear.
    std::function<void(uint64_t frame)> frameObserved;
    // The adapter began a vertical retrace and took its frame.
    std::function<void()> retrace;
    // Text the program writes to standard output.
    std::function<void(std::string_view)> standardOutput;
    // A host file the program asked for and cannot use, and why (one line,
    // once per file); without it the line goes to standard error.
    std::function<void(std::string_view)> warning;
};

class Machine {
public:
    explicit Machine(const MachineConfig& config);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const MachineConfig& config() const { return config_; }
    HostHooks& hooks() { return hooks_; }

    Memory& memory() { return memory_; }
    Scheduler& scheduler() { return scheduler_; }
    Cpu& cpu() { return cpu_; }
    Pic& pic() { return pic_; }
    Pit& pit() { return pit_; }
    KeyboardController& keyboard() { return keyboard_; }
    VideoAdapter& video() { return *video_; }
    AdLib& adlib() { return adlib_; }
    Bios& bios() { return *bios_; }
    Dos& dos() { return *dos_; }
    Crt& crt() { return *crt_; }
    NearHeap& nearHeap() { return *nearHeap_; }
    Trace& trace() { return trace_; }

    // Port I/O as the CPU performs it.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    void setInterruptFlag(bool enabled);

    // Lets time pass until `t` (firing events and taking interrupts).
    void advanceTo(Time t);
    // Fires every event due by now and takes pending interrupts.
    void settle();

    // Frames the main flow has observed so far.
    uint64_t framesObserved() const { return framesObserved_; }
    // Interrupts taken on each IRQ line so far.
    uint64_t irqsTaken(int line) const { return irqsTaken_[size_t(line)]; }

    // Runs a program on this machine: makes it the current machine, calls
    // the program and returns its exit status (from its return or exit()).
    // A MachineFault or HostAbort passes through to the caller.
    int run(const std::function<int()>& program);

private:
    void attach(PortDevice& device);
    void fire(EventId id, Time at);
    void takeInterrupts();
    void noteMainFlowRead(uint16_t port, uint8_t value);

    MachineConfig config_;
    HostHooks hooks_;
    Memory memory_;
    Scheduler scheduler_;
    Trace trace_;
    Cpu cpu_;
    Pic pic_;
    Pit pit_;
    KeyboardController keyboard_;
    AdLib adlib_;
    std::unique_ptr<VideoAdapter> video_;
    std::unique_ptr<Bios> bios_;
    std::unique_ptr<Dos> dos_;
    std::unique_ptr<Crt> crt_;
    std::unique_ptr<NearHeap> nearHeap_;
    std::array<PortDevice*, 1024> ports_{};

    // Polling detection, per flow (0 main, 1 interrupt level).
    struct LastAccess {
        uint16_t port = 0xFFFF;
        bool read = false;
        uint8_t value = 0;
        Time pollingSince = 0;
    };
    std::array<LastAccess, 2> last_{};
    uint64_t framesObserved_ = 0;
    std::array<uint64_t, 8> irqsTaken_{};
};

// The machine the running program talks to.
Machine& current();
bool hasCurrent();

}  // namespace pc
