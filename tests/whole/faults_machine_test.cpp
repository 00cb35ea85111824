// The PC never takes the host down: a program that does what the emulation
// cannot carry out ends the run with a one-line machine-fault report on
// standard error and exit status 3. Small stand-in programs run through the
// host's own runner, on the machine the options describe.
#include <gtest/gtest.h>

#include "host/app/compose.h"
#include "host/contract/exit_status.h"
#include "pc/api.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_binary.h"
#include "tests/support/stand_in_run.h"

using namespace testing_support;

namespace {

// Reads the status port until `frames` retraces have begun.
void waitFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        while (pc::inp(0x3DA) & 0x08) {
        }
        while (!(pc::inp(0x3DA) & 0x08)) {
        }
    }
}

void callsItself() { pc::callFar(pc::farAddressOf(callsItself, "callsItself")); }

// A timer handler that acknowledges its tick, lets interrupts in again and
// then takes longer than a tick: every tick nests one level deeper.
void slowTimerHandler() {
    pc::outp(0x20, 0x20);
    pc::sti();
    waitFrames(10);
}

// A timer handler that needs about 100 bus cycles, 1,500 oscillator periods.
void busyTimerHandler() {
    for (int i = 0; i < 100; ++i) pc::outp(0x80, 0);
    pc::outp(0x20, 0x20);
}

struct Case {
    const char* name;
    int (*program)();
    const char* report;  // how the one line begins, after "meridovante: machine fault: "
};

const Case kCases[] = {
    {"far jump to nowhere",
     [] {
         pc::jumpFar(pc::FarPtr{0x1234, 0x5678});
         return 0;
     },
     "far jump to 1234:5678, where no routine lives"},
    {"far call into the code segment's free space",
     [] {
         pc::callFar(pc::FarPtr{0x0711, 0xFFF0});
         return 0;
     },
     "far call to 0711:FFF0, where no routine lives"},
    {"software interrupt through a vector to nowhere",
     [] {
         setVector(0x60, pc::FarPtr{0x9000, 0x0000});
         pc::Regs r;
         pc::int86(0x60, r);
         return 0;
     },
     "interrupt 60h: its vector 9000:0000 points where no routine lives"},
    {"timer interrupt through a null vector",
     [] {
         setVector(0x08, pc::FarPtr{});
         waitFrames(10);
         return 0;
     },
     "interrupt 08h: its vector 0000:0000 points where no routine lives"},
    {"polling a port nobody decodes",
     [] {
         while (pc::inp(0x2F8) & 0x01) {
         }
         return 0;
     },
     "the program has polled port 2F8h for a minute and it never changed"},
    {"memory past the address space",
     [] {
         pc::bytes(pc::FarPtr{0xFFFF, 0xFFF0}, 0x21);
         return 0;
     },
     "memory access of 33 bytes at 10FFE0h leaves the address space"},
    {"a file stream that is not open",
     [] {
         pc::File* f = pc::fopen("data/morvenda.rad", "rb");
         pc::fclose(f);
         uint8_t b = 0;
         pc::fread(&b, 1, 1, f);
         return 0;
     },
     "the program used a file stream that is not open"},
    {"a timer faster than its handler",
     [] {
         setVector(0x08, pc::farAddressOf(busyTimerHandler, "busyTimerHandler"));
         pc::outp(0x43, 0x34);
         pc::outp(0x40, 100);  // a tick every 100 counts, 1,200 oscillator periods
         pc::outp(0x40, 0);
         waitFrames(1);
         return 0;
     },
     "IRQ 0 has come back to back for a minute and the program never ran"},
    {"far calls that never return",
     [] {
         callsItself();
         return 0;
     },
     "far calls and interrupts nested 1025 deep: the program's stack overflowed"},
    {"interrupts that nest without end",
     [] {
         setVector(0x08, pc::farAddressOf(slowTimerHandler, "slowTimerHandler"));
         waitFrames(1000000);
         return 0;
     },
     "far calls and interrupts nested 1025 deep: the program's stack overflowed"},
};

class MachineFault : public testing::TestWithParam<Case> {};

TEST_P(MachineFault, EndsTheRunWithOneLineAndStatus3) {
    const StandInRun run = runStandIn(GetParam().program);
    EXPECT_EQ(run.status, host::kExitMachineFault);
    EXPECT_EQ(run.out, "");
    const std::string prefix = std::string("meridovante: machine fault: ") + GetParam().report;
    EXPECT_EQ(run.err.substr(0, prefix.size()), prefix) << run.err;
    EXPECT_EQ(lines(run.err).size(), 1u) << run.err;
    EXPECT_EQ(run.err.back(), '\n');
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string s = info.param.name;
    for (char& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(StandIns, MachineFault, testing::ValuesIn(kCases), caseName);

// The real binary reaches a machine fault in one way found: an EGA whose
// switches name a CGA-type display (settings 0 to 5) sends the demo down its
// CGA branch, which writes the 6845's 160x100 values into the EGA's CRT
// controller. There register 6 is the vertical total: 64h, meant as the
// rows displayed, ends each frame near line 100, before the line where
// vertical retrace starts, so the first retrace wait never ends, as on that
// EGA. No data file can do it: every loader and
// drawing is bounded.
TEST(MachineFaultOfTheDemo, CgaRegisterValuesStopTheRetraceOfAnEgaSetForACgaDisplay) {
    ScratchFolder scratch;
    for (int setting = 0; setting <= 5; ++setting) {
        const BinaryRun run = runBinary(
            MERIDOVANTE_BINARY,
            {"--headless", "--time", "12:00:00.00", "--adapter", "ega", "--ega-switch", std::to_string(setting)},
            scratch);
        EXPECT_EQ(run.status, host::kExitMachineFault) << setting;
        EXPECT_EQ(run.out, "") << setting;
        EXPECT_EQ(run.err,
                  "meridovante: machine fault: the program has polled port 3DAh for a minute and it never changed\n")
            << setting;
    }
}

}  // namespace
