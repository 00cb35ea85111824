// Far routines, interrupt entry and the interrupt flag.
#include <gtest/gtest.h>

#include "pc/fault.h"
#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

int g_calls = 0;
bool g_ifInside = true;
int g_depthInside = -1;

void routine() {
    ++g_calls;
    g_ifInside = pc::current().cpu().interruptsEnabled();
    g_depthInside = pc::current().cpu().depth();
}

TEST(Cpu, FarRoutinesKeepTheirAddress) {
    g_calls = 0;
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        const pc::FarPtr a = pc::farAddressOf(routine, "routine");
        EXPECT_EQ(pc::farAddressOf(routine, "routine"), a);
        pc::callFar(a);
        EXPECT_EQ(g_calls, 1);
        EXPECT_EQ(g_depthInside, 0) << "a far call stays at the caller's level";
    });
}

TEST(Cpu, AnIrqEntersWithInterruptsOffAndIretRestoresThem) {
    g_calls = 0;
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        setVector(0x60, pc::farAddressOf(routine, "routine"));
        pc::Regs r;
        pc::int86(0x60, r);
        EXPECT_EQ(g_calls, 1);
        EXPECT_FALSE(g_ifInside);
        EXPECT_EQ(g_depthInside, 1);
        EXPECT_TRUE(m.cpu().interruptsEnabled());
    });
}

TEST(Cpu, JumpsAndInterruptsToNowhereAreMachineFaults) {
    pc::Machine m(pc::MachineConfig{});
    try {
        runProgram(m, [] { pc::callFar(pc::FarPtr{0x1234, 0x5678}); });
        FAIL();
    } catch (const pc::MachineFault& e) {
        EXPECT_STREQ(e.what(), "far call to 1234:5678, where no routine lives");
    }
    try {
        runProgram(m, [] {
            setVector(0x08, pc::FarPtr{0x4321, 0x0000});
            pc::current().advanceTo(pc::current().scheduler().now() + seconds(0.1));
        });
        FAIL();
    } catch (const pc::MachineFault& e) {
        EXPECT_STREQ(e.what(), "interrupt 08h: its vector 4321:0000 points where no routine lives");
    }
}

TEST(Cpu, ExitEndsTheProgramWithItsStatus) {
    pc::Machine m(pc::MachineConfig{});
    EXPECT_EQ(m.run([] {
        pc::exit(3);
        return 0;
    }),
              3);
}

TEST(Cpu, UnownedPortsReadFFh) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [] { EXPECT_EQ(pc::inp(0x2F8), 0xFF); });
}

}  // namespace

namespace {

TEST(Cpu, APollingLoopThatCanNeverEndIsAMachineFault) {
    // Waiting for a bit on a port nobody decodes: it reads FFh forever.
    pc::Machine m(pc::MachineConfig{});
    try {
        runProgram(m, [] {
            for (;;)
                if (!(pc::inp(0x3BA) & 0x80)) break;
        });
        FAIL();
    } catch (const pc::MachineFault& e) {
        EXPECT_STREQ(e.what(), "the program has polled port 3BAh for a minute and it never changed");
    }
}

}  // namespace

namespace {

TEST(Cpu, AWaitForARetraceThatNeverComesIsAMachineFault) {
    // A CGA whose sync position lies beyond its vertical total never starts a
    // retrace; display enable keeps flickering, which is no progress.
    pc::MachineConfig config;
    config.adapter = pc::AdapterKind::Cga;
    pc::Machine m(config);
    try {
        runProgram(m, [] {
            pc::cli();
            pc::outp(0x3D4, 0x07);
            pc::outp(0x3D5, 0x7F);
            while (!(pc::inp(0x3DA) & 0x08)) {
            }
        });
        FAIL();
    } catch (const pc::MachineFault& e) {
        EXPECT_STREQ(e.what(), "the program has polled port 3DAh for a minute and it never changed");
    }
}

}  // namespace
