// Address space, far pointers, records and the near heap.
#include <gtest/gtest.h>

#include "pc/fault.h"
#include "pc/nearheap.h"
#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

TEST(Memory, EverySegmentOffsetIsAValidByte) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        pc::pokeb(pc::FarPtr{0xFFFF, 0xFFFF}, 0x5A);
        EXPECT_EQ(pc::peekb(pc::FarPtr{0xFFFF, 0xFFFF}), 0x5A);
        EXPECT_EQ(pc::FarPtr(pc::FarPtr{0xFFFF, 0xFFFF}).linear(), 0x10FFEFu);
        // Segment and offset aliases reach the same byte.
        pc::pokeb(pc::FarPtr{0xB800, 0x0010}, 7);
        EXPECT_EQ(pc::peekb(pc::FarPtr{0xB801, 0x0000}), 7);
    });
}

TEST(Memory, OffsetArithmeticWrapsInsideTheSegment) {
    constexpr pc::FarPtr p{0x2000, 0xFFFE};
    static_assert((p + 4).segment == 0x2000 && (p + 4).offset == 0x0002);
}

TEST(Memory, SpansThatLeaveTheAddressSpaceAreFaults) {
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        EXPECT_EQ(pc::bytes(pc::FarPtr{0xFFFF, 0xFFFF}, 0x10).size(), 0x10u);
        EXPECT_THROW(pc::bytes(pc::FarPtr{0xFFFF, 0xFFFF}, 0x12), pc::MachineFault);
    });
}

TEST(Memory, RecordsAreLittleEndianAtAnyAddress) {
    struct Sample {
        pc::U16 width;
        pc::S16 delta;
        pc::U8 flags;
        pc::FarField data;
    };
    pc::Machine m(pc::MachineConfig{});
    runProgram(m, [&] {
        const pc::FarPtr at{0x3000, 0x0001};
        Sample& s = pc::record<Sample>(at);
        s.width = 0x1234;
        s.delta = -2;
        s.flags = 0x08;
        s.data = pc::FarPtr{0xB800, 0x0010};
        const auto raw = pc::bytes(at, sizeof(Sample));
        const uint8_t expected[] = {0x34, 0x12, 0xFE, 0xFF, 0x08, 0x10, 0x00, 0x00, 0xB8};
        EXPECT_TRUE(std::equal(raw.begin(), raw.end(), expected));
    });
}

TEST(NearHeap, GrowsOnceAndReportsWhatIsLeft) {
    pc::NearHeap heap(0);
    EXPECT_LT(heap.capacity(), 2048u) << "the start-up heap is small";
    heap.grow();
    const uint16_t all = heap.available();
    EXPECT_GT(all, 30000);
    const pc::NearPtr a = heap.allocate(100);
    ASSERT_NE(a, 0);
    EXPECT_EQ(heap.available(), all - 102) << "each block costs its size plus a header";
    heap.release(a);
    EXPECT_EQ(heap.available(), all);
}

TEST(NearHeap, ALimitedHeapRefusesWhatDoesNotFit) {
    pc::NearHeap heap(64);
    heap.grow();
    EXPECT_EQ(heap.available(), 62);
    EXPECT_NE(heap.allocate(40), 0);
    EXPECT_EQ(heap.allocate(40), 0);
    EXPECT_EQ(heap.available(), 20);
}

}  // namespace
