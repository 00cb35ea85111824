// The video module on each adapter: the three ways into the 160x100 mode,
// the screen it leaves, the retrace wait, and the mode-04h palettes.
#include <gtest/gtest.h>

#include <optional>

#include "src/video.h"
#include "tests/support/machine_fixture.h"

using namespace testing_support;
using namespace meridovante;

namespace {

struct PortAccess {
    uint16_t port;
    uint8_t value;
    bool write;
    friend bool operator==(const PortAccess&, const PortAccess&) = default;
};
void PrintTo(const PortAccess& a, std::ostream* os) {
    *os << (a.write ? "out " : "in ") << std::hex << a.port << "=" << int(a.value);
}

// The program's own port traffic after the BIOS has answered the display
// combination call (AX=1A00h), the last BIOS call of the detection; the
// status reads of the closing retrace wait are left out.
struct AfterDetection : pc::TraceObserver {
    bool detected = false;
    std::vector<PortAccess> accesses;

    void softwareInterrupt(pc::Time, int, uint8_t number, const pc::Regs& in, const pc::Regs&) override {
        if (number == 0x10 && in.ax == 0x1A00) detected = true;
    }
    void portRead(pc::Time, int depth, uint16_t port, uint8_t value, bool) override {
        if (detected && depth == 0) accesses.push_back({port, value, false});
    }
    void portWrite(pc::Time, int depth, uint16_t port, uint8_t value, bool) override {
        if (detected && depth == 0) accesses.push_back({port, value, true});
    }
    std::vector<PortAccess> upToTheLastWrite() const {
        std::vector<PortAccess> out = accesses;
        while (!out.empty() && !out.back().write) out.pop_back();
        return out;
    }
};

pc::Machine machineWith(pc::AdapterKind adapter, int egaSwitch = 9) {
    pc::MachineConfig config;
    config.adapter = adapter;
    config.egaSwitch = egaSwitch;
    return pc::Machine(config);
}

// Blinking off through the attribute controller, then the row height. The
// VGA's mode control register is read back and written without its blink
// bit; the EGA's, write-only, gets mode 03h's 08h without it.
std::vector<PortAccess> vgaSequence(uint8_t modeControl, uint8_t maxScanLine) {
    return {{0x3DA, 0, false},   {0x3C0, 0x10, true}, {0x3C1, modeControl, false},
            {0x3DA, 0, false},   {0x3C0, 0x10, true}, {0x3C0, uint8_t(modeControl & 0xF7), true},
            {0x3C0, 0x20, true}, {0x3D4, 0x09, true}, {0x3D5, maxScanLine, true}};
}
std::vector<PortAccess> egaSequence(uint8_t maxScanLine) {
    return {{0x3DA, 0, false},   {0x3C0, 0x10, true}, {0x3C0, 0x00, true},
            {0x3C0, 0x20, true}, {0x3D4, 0x09, true}, {0x3D5, maxScanLine, true}};
}

const std::vector<PortAccess> kCgaSequence = {
    {0x3D8, 0x01, true}, {0x3D4, 0x04, true}, {0x3D5, 0x7F, true}, {0x3D4, 0x06, true}, {0x3D5, 0x64, true},
    {0x3D4, 0x07, true}, {0x3D5, 0x70, true}, {0x3D4, 0x09, true}, {0x3D5, 0x01, true}, {0x3D8, 0x09, true}};

struct Branch {
    const char* name;
    pc::AdapterKind adapter;
    int egaSwitch;
    std::optional<uint8_t> maxScanLine;  // none: the CGA branch
};
void PrintTo(const Branch& b, std::ostream* os) { *os << b.name; }

class Video160x100Branch : public ::testing::TestWithParam<Branch> {};

TEST_P(Video160x100Branch, ProgramsExactlyItsRegisters) {
    const Branch& b = GetParam();
    pc::Machine m = machineWith(b.adapter, b.egaSwitch);
    AfterDetection log;
    m.trace().attach(&log);
    runProgram(m, [] { video_set160x100(); });
    std::vector<PortAccess> seen = log.upToTheLastWrite();
    if (!b.maxScanLine) {
        EXPECT_EQ(seen, kCgaSequence);
        return;
    }
    // Status reads carry whatever the beam is doing.
    for (PortAccess& a : seen)
        if (a.port == 0x3DA) a.value = 0;
    if (b.adapter == pc::AdapterKind::Ega) {
        EXPECT_EQ(seen, egaSequence(*b.maxScanLine));
        return;
    }
    // The mode control register read back is the one mode 03h set, blink on.
    ASSERT_GE(seen.size(), 3u);
    const uint8_t modeControl = seen[2].value;
    EXPECT_EQ(modeControl & 0x08, 0x08);
    EXPECT_EQ(seen, vgaSequence(modeControl, *b.maxScanLine));
}

// An EGA on a CGA-type display (switches 0 to 5) goes the CGA way.
INSTANTIATE_TEST_SUITE_P(Adapters, Video160x100Branch,
                         ::testing::Values(Branch{"Cga", pc::AdapterKind::Cga, 9, std::nullopt},
                                           Branch{"EgaSwitch5", pc::AdapterKind::Ega, 5, std::nullopt},
                                           Branch{"EgaSwitch6", pc::AdapterKind::Ega, 6, 1},
                                           Branch{"EgaSwitch7", pc::AdapterKind::Ega, 7, 1},
                                           Branch{"EgaSwitch8", pc::AdapterKind::Ega, 8, 1},
                                           Branch{"EgaSwitch9", pc::AdapterKind::Ega, 9, 2},
                                           Branch{"EgaSwitch10", pc::AdapterKind::Ega, 10, 1},
                                           Branch{"EgaSwitch11", pc::AdapterKind::Ega, 11, 2},
                                           Branch{"Vga", pc::AdapterKind::Vga, 9, 3}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(Video, InitLeavesABlackScreenOfHalfBlocksAndReturnsAtARetraceStart) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        SCOPED_TRACE(pc::adapterName(adapter));
        pc::Machine m = machineWith(adapter);
        runProgram(m, [&] {
            EXPECT_EQ(video_isGraphics(), 0);
            // Something on the screen first, so that the fill shows.
            for (uint16_t i = 0; i < kFrameBufferBytes; ++i) pc::pokeb(pc::FarPtr{pc::kVideoSegment, i}, 0x5A);
            EXPECT_EQ(video_init(VIDEO_MODE_160X100), 1);
            EXPECT_EQ(pc::inp(0x3DA) & 0x08, 0x08) << "inside the retrace video_init waited for";
            EXPECT_EQ(video_getVideoMemoryAddress(), (pc::FarPtr{pc::kVideoSegment, 0}));
            EXPECT_EQ(video_getCurrentMode(), VIDEO_MODE_160X100);
            EXPECT_EQ(video_isGraphics(), 1);
            for (uint16_t i = 0; i < kFrameBufferBytes; ++i)
                ASSERT_EQ(pc::peekb(pc::FarPtr{pc::kVideoSegment, i}), i % 2 ? 0x00 : kHalfBlock) << "byte " << i;
            video_deinit();
            EXPECT_EQ(video_isGraphics(), 0);
            EXPECT_EQ(video_getCurrentMode(), VIDEO_MODE_TEXT);
        });
    }
}

// Called while a retrace is in progress, the wait lets it finish and
// returns at the start of the next one: a whole period later.
TEST(Video, PresentDuringARetraceReturnsAtTheNextOne) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Vga}) {
        SCOPED_TRACE(pc::adapterName(adapter));
        pc::Machine m = machineWith(adapter);
        runProgram(m, [&] {
            video_init(VIDEO_MODE_160X100);
            const double period = 1.0 / m.video().refreshHz();
            const pc::Time start = m.scheduler().now();
            video_present();
            EXPECT_NEAR(pc::toSeconds(m.scheduler().now() - start), period, 20e-6);
            EXPECT_EQ(pc::inp(0x3DA) & 0x08, 0x08);
        });
    }
}

// Palette 3 is the colour-select value 30h on a CGA, and the EGA palette
// registers 0 to 3 set to 0, 19, 21, 23 on an EGA or VGA.
TEST(Video, CgaPalettesGoToTheColourSelectOrThePaletteRegisters) {
    struct PaletteCalls : pc::TraceObserver {
        std::vector<std::pair<uint8_t, uint8_t>> registers;  // BL, BH of AX=1000h
        void softwareInterrupt(pc::Time, int, uint8_t number, const pc::Regs& in, const pc::Regs&) override {
            if (number == 0x10 && in.ax == 0x1000) registers.emplace_back(in.bl(), in.bh());
        }
    };
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        SCOPED_TRACE(pc::adapterName(adapter));
        pc::Machine m = machineWith(adapter);
        PortLog ports;
        PaletteCalls calls;
        runProgram(m, [&] {
            video_init(VIDEO_MODE_04H);
            m.trace().attach(&ports);
            m.trace().attach(&calls);
            video_setCGAPalette(3);
        });
        if (adapter == pc::AdapterKind::Cga) {
            ASSERT_EQ(ports.writesTo(0x3D9).size(), 1u);
            EXPECT_EQ(ports.writesTo(0x3D9)[0].value, 0x30);
            EXPECT_TRUE(calls.registers.empty());
        } else {
            EXPECT_TRUE(ports.writesTo(0x3D9).empty());
            const std::vector<std::pair<uint8_t, uint8_t>> expected = {{0, 0}, {1, 19}, {2, 21}, {3, 23}};
            EXPECT_EQ(calls.registers, expected);
        }
    }
}

}  // namespace
