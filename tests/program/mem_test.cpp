// The memory tracker: paragraphs, ids, counters, the full table and the fatal paths.
#include <gtest/gtest.h>

#include "pc/bios.h"
#include "pc/dos.h"
#include "src/kb.h"
#include "src/mem.h"
#include "src/timer.h"
#include "src/video.h"
#include "tests/support/program_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

// BX of every DOS allocation request.
struct AllocationLog : pc::TraceObserver {
    std::vector<uint16_t> paragraphs;
    void softwareInterrupt(pc::Time, int, uint8_t number, const pc::Regs& in, const pc::Regs&) override {
        if (number == 0x21 && in.ah() == 0x48) paragraphs.push_back(in.bx);
    }
};

TEST(Mem, AsksDosForWholeParagraphs) {
    pc::Machine m(pc::MachineConfig{});
    AllocationLog log;
    m.trace().attach(&log);
    runProgram(m, [] {
        mem_init();
        for (uint16_t size : {0, 1, 16, 17, 65520}) mem_fmalloc(size);
    });
    EXPECT_EQ(log.paragraphs, (std::vector<uint16_t>{0, 1, 1, 2, 0x0FFF}));
}

TEST(Mem, IdsAreNeverReusedRecordsAre) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [] {
        mem_init();
        const pc::FarPtr a = mem_fmalloc(100);
        const pc::NearPtr b = mem_malloc(10);
        EXPECT_EQ(mem_allocations[0].id, 0);
        EXPECT_EQ(mem_allocations[1].id, 1);
        mem_ffree(a);
        mem_fmalloc(5);
        EXPECT_EQ(mem_allocations[0].id, 2) << "record 0 is free again, the id moves on";
        EXPECT_EQ(mem_allocations[0].isFar, 1);
        mem_free(b);
    });
}

TEST(Mem, CountsAndPeaks) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [] {
        mem_init();
        const pc::NearPtr n = mem_malloc(100);
        const pc::FarPtr f = mem_fmalloc(200);
        EXPECT_EQ(mem_stats.count, 2);
        EXPECT_EQ(mem_stats.bytes, 300);
        mem_free(n);
        mem_ffree(f);
        mem_free(0);
        mem_ffree(pc::FarPtr{});
        EXPECT_EQ(mem_stats.count, 0);
        EXPECT_EQ(mem_stats.bytes, 0);
        EXPECT_EQ(mem_stats.peakCount, 2);
        EXPECT_EQ(mem_stats.peakBytes, 300);
        mem_ffree(pc::FarPtr{0x7000, 0});  // not in the table: no counter moves
        EXPECT_EQ(mem_stats.count, 0);
    });
}

TEST(Mem, NearAndFarBlocksWithTheSameOffsetAreToldApartBySegment) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        mem_init();
        const pc::NearPtr n = mem_malloc(10);
        mem_ffree(pc::FarPtr{0x7000, n});  // same offset, another segment
        EXPECT_EQ(mem_stats.count, 1);
        EXPECT_EQ(mem_allocations[0].address, (pc::FarPtr{pc::dataSegment(), n}));
        mem_free(n);
        EXPECT_EQ(mem_stats.count, 0);
    });
}

TEST(Mem, FfreeReleasesTheDosBlock) {
    pc::Machine m(pc::MachineConfig{});
    auto largestBlock = [] {
        pc::Regs r;
        r.ax = 0x4800;
        r.bx = 0xFFFF;
        pc::int86(0x21, r);
        return r.bx;
    };
    runProgram(m, [&] {
        mem_init();
        const uint16_t before = largestBlock();
        const pc::FarPtr f = mem_fmalloc(4096);
        EXPECT_EQ(largestBlock(), before - 257);
        mem_ffree(f);
        EXPECT_EQ(largestBlock(), before);
    });
}

TEST(Mem, FreeReturnsTheNearBlockToTheHeap) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [] {
        mem_init();
        const uint16_t before = pc::nearMemAvail();
        const pc::NearPtr n = mem_malloc(100);
        EXPECT_LT(pc::nearMemAvail(), before - 100);
        mem_free(n);
        EXPECT_EQ(pc::nearMemAvail(), before);
    });
}

TEST(Mem, WithAllSixteenRecordsInUseTheBlockIsHandedOutUnrecorded) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [] {
        mem_init();
        for (int i = 0; i < 16; ++i) mem_fmalloc(16);
        const MemStats before = mem_stats;
        const pc::FarPtr extra = mem_fmalloc(16);
        EXPECT_FALSE(extra.isNull());
        EXPECT_EQ(mem_stats.count, before.count);
        EXPECT_EQ(mem_stats.nextId, before.nextId);
        for (const MemAllocation& a : mem_allocations) EXPECT_NE(a.address, extra);
        mem_ffree(extra);
        EXPECT_EQ(mem_stats.count, before.count) << "no record, no counter";
        pc::Regs r;
        r.setAh(0x48);
        r.bx = 1;
        pc::int86(0x21, r);
        EXPECT_EQ(r.ax, extra.segment) << "but the DOS block was released";
    });
}

struct Hooks {
    pc::FarPtr timer, keyboard;
};

// Runs `body` with the demo's hooks in place and checks the fatal path's end state.
void expectFatal(pc::Machine& m, const std::function<void()>& body, const std::string& expectedOutput) {
    OutputCapture out(m);
    const int status = m.run([&] {
        mem_init();
        video_init(2);
        timer_init();
        kb_init();
        body();
        return 0;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(out.text, expectedOutput);
    EXPECT_EQ(m.memory().vector(0x08), pc::Bios::kTimerHandler);
    EXPECT_EQ(m.memory().vector(0x09), pc::Bios::kKeyboardHandler);
    EXPECT_EQ(m.pit().channel0Reload(), 65536u);
    EXPECT_EQ(video_isGraphics(), 0);
}

TEST(Mem, FarFailureRestoresTheMachineAndPrintsOneLine) {
    pc::MachineConfig config;
    config.conventionalKb = 160;
    pc::Machine m(config);
    expectFatal(
        m, [] { mem_fmalloc(60000); }, "FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM FAR HEAP\n");
}

TEST(Mem, NearFailurePrintsTheLineAndTheBytesLeft) {
    pc::MachineConfig config;
    config.nearHeapBytes = 64;
    pc::Machine m(config);
    expectFatal(
        m,
        [] {
            mem_malloc(40);
            mem_malloc(40);
        },
        "FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM NEAR HEAP\n20 bytes available\n");
}

}  // namespace
