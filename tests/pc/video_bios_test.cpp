// INT 10h as each adapter's BIOS answers it (RBIL INT 10h 00h, 10h/00h,
// 12h/10h and 1Ah/00h; IBM's BIOS listings).
#include <gtest/gtest.h>

#include "tests/support/machine_fixture.h"
#include "tests/support/video_modes.h"

using namespace testing_support;

namespace {

constexpr uint32_t kBda = 0x400, kVideoMemory = 0xB8000;

pc::Machine machine(pc::AdapterKind adapter, int egaSwitch = 9) {
    pc::MachineConfig c;
    c.adapter = adapter;
    c.egaSwitch = egaSwitch;
    return pc::Machine(c);
}

pc::Regs call(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
    pc::Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    pc::int86(0x10, r);
    return r;
}

bool sameRegisters(const pc::Regs& a, const pc::Regs& b) {
    return a.ax == b.ax && a.bx == b.bx && a.cx == b.cx && a.dx == b.dx && a.si == b.si && a.di == b.di &&
           a.ds == b.ds && a.es == b.es && a.carry == b.carry;
}

TEST(VideoBios, EgaInformationComesOnlyFromAnEgaOrVgaBios) {
    struct Case {
        pc::AdapterKind adapter;
        int egaSwitch;
        uint16_t bx, cx;  // after AH=12h BL=10h with BH=FFh, CX=1234h
    };
    const Case cases[] = {
        {pc::AdapterKind::Cga, 9, 0xFF10, 0x1234},  // no such function: nothing changes
        {pc::AdapterKind::Ega, 9, 0x0003, 0x0009},  // colour, 256 KB, no features, switches 9
        {pc::AdapterKind::Ega, 8, 0x0003, 0x0008},  {pc::AdapterKind::Ega, 6, 0x0003, 0x0006},
        {pc::AdapterKind::Ega, 11, 0x0103, 0x000B},  // a mono display
        {pc::AdapterKind::Vga, 9, 0x0003, 0x0009},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(pc::adapterName(c.adapter)) + " switch " + std::to_string(c.egaSwitch));
        pc::Machine m = machine(c.adapter, c.egaSwitch);
        runProgram(m, [&] {
            const pc::Regs r = call(0x1200, 0xFF10, 0x1234);
            EXPECT_EQ(r.bx, c.bx);
            EXPECT_EQ(r.cx, c.cx);
            EXPECT_EQ(r.ax, 0x1200);
        });
    }
}

TEST(VideoBios, DisplayCombinationIsAVgaFunction) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        SCOPED_TRACE(pc::adapterName(adapter));
        pc::Machine m = machine(adapter);
        runProgram(m, [&] {
            const pc::Regs r = call(0x1A00, 0xABCD);
            if (adapter == pc::AdapterKind::Vga) {
                EXPECT_EQ(r.al(), 0x1A);
                EXPECT_EQ(r.bl(), 0x08);  // VGA, analogue colour display
                EXPECT_EQ(r.bh(), 0x00);  // no second display
            } else {
                EXPECT_EQ(r.ax, 0x1A00);  // AL left alone
                EXPECT_EQ(r.bx, 0xABCD);
            }
        });
    }
}

TEST(VideoBios, OtherFunctionsLeaveTheRegistersAlone) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        pc::Machine m = machine(adapter);
        runProgram(m, [&] {
            for (uint16_t ax : {0x0F00, 0x0100, 0x1100, 0x1230, 0x1A01, 0x0013, 0x0007}) {
                pc::Regs in;
                in.ax = ax;
                in.bx = 0x1234;
                in.cx = 0x5678;
                in.dx = 0x9ABC;
                pc::Regs out = in;
                pc::int86(0x10, out);
                EXPECT_TRUE(sameRegisters(in, out)) << pc::adapterName(adapter) << " AX=" << std::hex << ax;
            }
        });
    }
}

struct ModeCase {
    pc::AdapterKind adapter;
    int egaSwitch;
    uint8_t mode;
    uint32_t memoryBytes;  // what the BIOS clears
    uint16_t columns, pageBytes;
    uint8_t modeControl;
    uint16_t charHeight;  // 0085h (EGA and VGA)
};

TEST(VideoBios, ModeSetClearsVideoMemoryAndFillsTheDataArea) {
    const ModeCase cases[] = {
        {pc::AdapterKind::Cga, 9, 0x03, 0x4000, 80, 0x1000, 0x29, 0},
        {pc::AdapterKind::Cga, 9, 0x04, 0x4000, 40, 0x4000, 0x2A, 0},
        {pc::AdapterKind::Ega, 9, 0x03, 0x8000, 80, 0x1000, 0x29, 14},
        {pc::AdapterKind::Ega, 8, 0x03, 0x8000, 80, 0x1000, 0x29, 8},
        {pc::AdapterKind::Ega, 9, 0x04, 0x8000, 40, 0x4000, 0x2A, 8},
        {pc::AdapterKind::Vga, 9, 0x03, 0x8000, 80, 0x1000, 0x29, 16},
        {pc::AdapterKind::Vga, 9, 0x04, 0x8000, 40, 0x4000, 0x2A, 8},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(std::string(pc::adapterName(c.adapter)) + " mode " + std::to_string(c.mode));
        pc::Machine m = machine(c.adapter, c.egaSwitch);
        pc::Memory& mem = m.memory();
        runProgram(m, [&] {
            for (uint32_t i = 0; i < 0x8002; ++i) mem.write8(kVideoMemory + i, 0x55);
            for (uint32_t i = 0x49; i < 0x67; ++i) mem.write8(kBda + i, 0xEE);
            call(c.mode);
        });
        const bool text = c.mode == 0x03;
        for (uint32_t i = 0; i < c.memoryBytes; i += 2)
            ASSERT_EQ(mem.read16(kVideoMemory + i), text ? 0x0720 : 0x0000) << "offset " << i;
        EXPECT_EQ(mem.read16(kVideoMemory + c.memoryBytes), 0x5555);  // beyond what the BIOS clears
        EXPECT_EQ(mem.read8(kBda + 0x49), c.mode);
        EXPECT_EQ(mem.read16(kBda + 0x4A), c.columns);
        EXPECT_EQ(mem.read16(kBda + 0x4C), c.pageBytes);
        EXPECT_EQ(mem.read16(kBda + 0x4E), 0);
        for (uint32_t page = 0; page < 8; ++page) EXPECT_EQ(mem.read16(kBda + 0x50 + 2 * page), 0);
        EXPECT_EQ(mem.read16(kBda + 0x60), 0x0607);
        EXPECT_EQ(mem.read8(kBda + 0x62), 0);
        EXPECT_EQ(mem.read16(kBda + 0x63), 0x3D4);
        EXPECT_EQ(mem.read8(kBda + 0x65), c.modeControl);
        EXPECT_EQ(mem.read8(kBda + 0x66), 0x30);
        if (c.adapter != pc::AdapterKind::Cga) {
            EXPECT_EQ(mem.read8(kBda + 0x84), 24);
            EXPECT_EQ(mem.read16(kBda + 0x85), c.charHeight);
            EXPECT_EQ(mem.read8(kBda + 0x87) & 0x80, 0);
            EXPECT_EQ(mem.read8(kBda + 0x88) & 0x0F, c.adapter == pc::AdapterKind::Vga ? 9 : c.egaSwitch);
        }
    }
}

TEST(VideoBios, ModeNumberBit7KeepsVideoMemoryOnEgaAndVgaOnly) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        SCOPED_TRACE(pc::adapterName(adapter));
        pc::Machine m = machine(adapter);
        runProgram(m, [&] {
            m.memory().write16(kVideoMemory + 0x100, 0x1234);
            call(0x0084);
        });
        if (adapter == pc::AdapterKind::Cga) {  // mode 84h does not exist there
            EXPECT_EQ(m.memory().read8(kBda + 0x49), 0x03);
        } else {
            EXPECT_EQ(m.memory().read8(kBda + 0x49), 0x04);
            EXPECT_EQ(m.memory().read8(kBda + 0x87) & 0x80, 0x80);
        }
        EXPECT_EQ(m.memory().read16(kVideoMemory + 0x100), 0x1234);
    }
}

// Setting mode 03h again after the 160x100 set-up brings back the text
// mode's rows and blinking, whatever the set-up changed.
TEST(VideoBios, ModeSetUndoesThe160x100Changes) {
    struct Case {
        pc::AdapterKind adapter;
        int egaSwitch;
        int rowLines;  // mode 03h rows
    };
    for (const Case& c : {Case{pc::AdapterKind::Cga, 9, 8}, Case{pc::AdapterKind::Ega, 9, 14},
                          Case{pc::AdapterKind::Ega, 8, 8}, Case{pc::AdapterKind::Vga, 9, 16}}) {
        SCOPED_TRACE(std::string(pc::adapterName(c.adapter)) + " switch " + std::to_string(c.egaSwitch));
        pc::Machine m = machine(c.adapter, c.egaSwitch);
        runProgram(m, [&] {
            set160x100(m);
            setBiosMode(0x03);
            pc::pokeb(pc::FarPtr{0xB800, 2}, 0xDB);
            pc::pokeb(pc::FarPtr{0xB800, 3}, 0x8F);   // a blinking white block in cell 1, away from the cursor
            if (c.adapter == pc::AdapterKind::Vga) {  // the EGA's register is write-only
                pc::inp(0x3DA);
                pc::outp(0x3C0, 0x30);                   // attribute mode control, display on
                EXPECT_EQ(pc::inp(0x3C1) & 0x08, 0x08);  // blink enabled
            }
            EXPECT_EQ(pc::peekb(pc::FarPtr{0x40, 0x65}) & 0x20, 0x20);
            bool shown = false, hidden = false;
            for (int frame = 0; frame < 70; ++frame) {
                m.advanceTo(m.scheduler().scheduledTime(pc::EventId::Retrace));
                pc::RgbFrame f;
                m.video().render(f);
                const auto pixel = [&](int y) { return f.pixels[size_t(y) * size_t(f.width) + 12]; };
                const uint32_t top = pixel(0);
                EXPECT_EQ(top, pixel(c.rowLines - 1));  // one row from line 0 to its last line
                EXPECT_EQ(pixel(c.rowLines), 0u);       // row 1: a space
                shown |= top == 0xFFFFFF;
                hidden |= top == 0;
            }
            EXPECT_TRUE(shown && hidden) << "the block does not blink";
        });
    }
}

// AX=1000h goes the way the BIOS goes: status read (flip-flop to index),
// the register's index, its value, then 20h to give the palette back to the
// display.
TEST(VideoBios, SetPaletteRegisterWritesIndexValueAndTwenty) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        SCOPED_TRACE(pc::adapterName(adapter));
        pc::Machine m = machine(adapter);
        PortLog log;
        log.reads = true;
        runProgram(m, [&] {
            m.trace().attach(&log);
            const pc::Regs r = call(0x1000, 0x3F02);
            m.trace().detach(&log);
            EXPECT_EQ(r.ax, 0x1000);
            EXPECT_EQ(r.bx, 0x3F02);
        });
        if (adapter == pc::AdapterKind::Cga) {
            EXPECT_TRUE(log.accesses.empty());
            continue;
        }
        ASSERT_EQ(log.accesses.size(), 4u);
        const PortLog::Access expected[] = {
            {0, 1, 0x3DA, 0, false}, {0, 1, 0x3C0, 0x02, true}, {0, 1, 0x3C0, 0x3F, true}, {0, 1, 0x3C0, 0x20, true}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(log.accesses[i].port, expected[i].port) << i;
            EXPECT_EQ(log.accesses[i].write, expected[i].write) << i;
            EXPECT_EQ(log.accesses[i].depth, 1) << i;
            if (expected[i].write) {
                EXPECT_EQ(log.accesses[i].value, expected[i].value) << i;
            }
        }
    }
}

}  // namespace
