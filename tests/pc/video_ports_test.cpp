// The adapters' registers as a program reaches them through the ports:
// what each keeps, what reads back, and the attribute controller's
// flip-flop. Values after power-on are those of the BIOS's mode 03h.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

pc::Machine machine(pc::AdapterKind adapter) {
    pc::MachineConfig c;
    c.adapter = adapter;
    return pc::Machine(c);
}

uint8_t readCrtc(uint8_t index) {
    pc::outp(0x3D4, index);
    return pc::inp(0x3D5);
}
void writeCrtc(uint8_t index, uint8_t value) {
    pc::outp(0x3D4, index);
    pc::outp(0x3D5, value);
}

// Reads attribute register `index` the way a program does on a VGA: status
// read, index with the palette source bit, data read.
uint8_t readAttribute(uint8_t index) {
    pc::inp(0x3DA);
    pc::outp(0x3C0, uint8_t(index | 0x20));
    return pc::inp(0x3C1);
}

// The colour the monitor shows for text attribute `attribute`: a full block
// (DBh) of it in cell 0 of mode 03h, at the next retrace.
uint32_t shownColour(pc::Machine& m, uint8_t attribute) {
    pc::pokeb(pc::FarPtr{pc::kVideoSegment, 0}, 0xDB);
    pc::pokeb(pc::FarPtr{pc::kVideoSegment, 1}, attribute);
    m.advanceTo(m.scheduler().scheduledTime(pc::EventId::Retrace));
    pc::RgbFrame f;
    m.video().render(f);
    return f.pixels[0];
}

constexpr uint32_t kLightGreen = 0x55FF55, kWhite = 0xFFFFFF;

// Palette register 1 gets 3Ah (light green on both adapters' default
// colours); plane enable (12h) keeps 0Fh, so white stays white.
TEST(VideoAttributeController, ReadingTheStatusRegisterMakesTheNextWriteAnIndex) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        SCOPED_TRACE(pc::adapterName(adapter));
        pc::Machine m = machine(adapter);
        runProgram(m, [&] {
            pc::inp(0x3DA);
            pc::outp(0x3C0, 0x12);  // index: colour plane enable
            pc::inp(0x3DA);         // back to "index next"
            pc::outp(0x3C0, 0x01);  // so this is an index, not data for 12h
            pc::outp(0x3C0, 0x3A);  // palette register 1
            pc::outp(0x3C0, 0x20);
            EXPECT_EQ(shownColour(m, 0x01), kLightGreen);
            EXPECT_EQ(shownColour(m, 0x0F), kWhite);
            // Without the status read the flip-flop goes on alternating.
            pc::inp(0x3DA);
            pc::outp(0x3C0, 0x02);
            pc::outp(0x3C0, 0x3A);
            pc::outp(0x3C0, 0x03);  // an index again
            pc::outp(0x3C0, 0x3F);
            pc::outp(0x3C0, 0x20);
            EXPECT_EQ(shownColour(m, 0x02), kLightGreen);
            EXPECT_EQ(shownColour(m, 0x03), kWhite);
        });
    }
}

TEST(VideoAttributeController, AVgaDataReadLeavesTheFlipFlopWhereItWas) {
    pc::Machine m = machine(pc::AdapterKind::Vga);
    runProgram(m, [&] {
        EXPECT_EQ(readAttribute(0x10), 0x0C);  // mode 03h: blink on
        pc::outp(0x3C0, 0x04);                 // data, after the read
        pc::outp(0x3C0, 0x20);
        EXPECT_EQ(readAttribute(0x10), 0x04);
    });
}

// IBM's EGA drives nothing onto the bus for a read of 3C0h or 3C1h, which
// floats to FFh, and decodes 3C1h as 3C0h for writes.
TEST(VideoAttributeController, TheEgasRegistersAreWriteOnlyAt3C0hAnd3C1h) {
    pc::Machine m = machine(pc::AdapterKind::Ega);
    runProgram(m, [&] {
        for (uint8_t index : {0x00, 0x01, 0x10, 0x11, 0x12, 0x13}) {
            SCOPED_TRACE(int(index));
            pc::inp(0x3DA);
            pc::outp(0x3C0, uint8_t(index | 0x20));
            EXPECT_EQ(pc::inp(0x3C1), 0xFF);
            EXPECT_EQ(pc::inp(0x3C0), 0xFF);
        }
        pc::inp(0x3DA);
        pc::outp(0x3C1, 0x01);  // an index through 3C1h
        pc::outp(0x3C0, 0x3A);  // its data through 3C0h
        pc::outp(0x3C1, 0x02);  // the flip-flop counts both ports
        pc::outp(0x3C1, 0x3A);
        pc::outp(0x3C1, 0x20);
        EXPECT_EQ(shownColour(m, 0x01), kLightGreen);
        EXPECT_EQ(shownColour(m, 0x02), kLightGreen);
    });
}

// Blink turned off by reading the mode control register back: on the EGA
// the read gives FFh, FFh without bit 3 is F7h, of which the register keeps
// 07h: graphics, monochrome attributes, line graphics. Mode 03h's black
// screen of half blocks (DEh on 00h) then shows as stripes of 2-bit pixels.
TEST(VideoAttributeController, ABlinkOffByReadingBackStripesTheEgasScreen) {
    for (bool readBack : {true, false}) {
        SCOPED_TRACE(readBack ? "read back" : "written");
        pc::Machine m = machine(pc::AdapterKind::Ega);
        runProgram(m, [&] {
            const std::span<uint8_t> screen = pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, 0x8000);
            for (size_t i = 0; i < screen.size(); i += 2) {
                screen[i] = 0xDE;
                screen[i + 1] = 0x00;
            }
            pc::inp(0x3DA);
            pc::outp(0x3C0, 0x10);
            const uint8_t mode = readBack ? pc::inp(0x3C1) : uint8_t(0x08);
            pc::inp(0x3DA);
            pc::outp(0x3C0, 0x10);
            pc::outp(0x3C0, uint8_t(mode & 0xF7));
            pc::outp(0x3C0, 0x20);
            m.advanceTo(m.scheduler().scheduledTime(pc::EventId::Retrace));
            pc::RgbFrame f;
            m.video().render(f);
            const size_t lit =
                size_t(std::count_if(f.pixels.begin(), f.pixels.end(), [](uint32_t p) { return p != 0; }));
            if (readBack) EXPECT_GT(lit, f.pixels.size() / 4);
            else EXPECT_LE(lit, 16u);  // the cursor's lines only
        });
    }
}

TEST(VideoAttributeController, RegistersKeepTheirDocumentedBits) {
    pc::Machine m = machine(pc::AdapterKind::Vga);
    runProgram(m, [&] {
        pc::inp(0x3DA);
        for (auto [index, value] : {std::pair{0x05, 0xFF}, {0x13, 0xFF}, {0x14, 0xFF}}) {
            pc::outp(0x3C0, uint8_t(index));
            pc::outp(0x3C0, uint8_t(value));
        }
        pc::outp(0x3C0, 0x20);
        EXPECT_EQ(readAttribute(0x05), 0x3F);  // palette: 6 bits
        EXPECT_EQ(readAttribute(0x13), 0x0F);  // pel panning: 4 bits
        EXPECT_EQ(readAttribute(0x14), 0x0F);  // colour select: 4 bits
        EXPECT_EQ(pc::inp(0x3C0), 0x34);       // the VGA reads its index back
    });
}

TEST(VideoCrtc, TheCgasSixFortyFiveReadsOnlyTheCursorAddress) {
    pc::Machine m = machine(pc::AdapterKind::Cga);
    runProgram(m, [&] {
        for (uint8_t r = 0; r <= 13; ++r) EXPECT_EQ(readCrtc(r), 0xFF) << "R" << int(r);
        writeCrtc(14, 0xFF);
        writeCrtc(15, 0xFF);
        EXPECT_EQ(readCrtc(14), 0x3F);  // a 14-bit address
        EXPECT_EQ(readCrtc(15), 0xFF);
        EXPECT_EQ(pc::inp(0x3D4), 0xFF);  // the address register is write-only
        EXPECT_EQ(pc::inp(0x3D8), 0xFF);
        EXPECT_EQ(pc::inp(0x3D9), 0xFF);
        EXPECT_EQ(pc::inp(0x3DA) & 0xF0, 0xF0);  // bits 4-7 are not driven
    });
}

// R4 keeps 7 bits: FFh gives 128 rows, which the frame length shows.
TEST(VideoCrtc, TheCgaVerticalTotalKeepsSevenBits) {
    pc::Machine m = machine(pc::AdapterKind::Cga);
    std::vector<pc::Time> starts;
    runProgram(m, [&] {
        writeCrtc(4, 0xFF);
        m.hooks().retrace = [&] { starts.push_back(m.scheduler().now()); };
        m.advanceTo(m.scheduler().now() + seconds(0.5));
    });
    ASSERT_GE(starts.size(), 3u);
    EXPECT_EQ(starts[2] - starts[1], (128u * 8 + 6) * 912);  // (R4+1)(R9+1)+R5 lines of 114 characters
}

TEST(VideoCrtc, TheEgaReadsStartAddressAndCursorOnly) {
    pc::Machine m = machine(pc::AdapterKind::Ega);
    runProgram(m, [&] {
        writeCrtc(0x0C, 0x12);
        writeCrtc(0x0F, 0x34);
        EXPECT_EQ(readCrtc(0x0C), 0x12);
        EXPECT_EQ(readCrtc(0x0F), 0x34);
        EXPECT_EQ(readCrtc(0x00), 0xFF);
        EXPECT_EQ(readCrtc(0x09), 0xFF);
        EXPECT_EQ(pc::inp(0x3D4), 0xFF);
        EXPECT_EQ(pc::inp(0x3C0), 0xFF);  // the attribute index is write-only
    });
}

TEST(VideoCrtc, TheVgaProtectsR0ToR7ButTheLineCompareBit) {
    pc::Machine m = machine(pc::AdapterKind::Vga);
    runProgram(m, [&] {
        EXPECT_EQ(readCrtc(0x09), 0x4F);  // every register reads back
        EXPECT_EQ(readCrtc(0x11), 0x8E);  // protected after the mode set
        writeCrtc(0x00, 0x00);
        writeCrtc(0x06, 0x00);
        writeCrtc(0x07, 0x00);
        EXPECT_EQ(readCrtc(0x00), 0x5F);
        EXPECT_EQ(readCrtc(0x06), 0xBF);
        EXPECT_EQ(readCrtc(0x07), 0x0F);  // only bit 4 (line compare bit 8) went
        writeCrtc(0x11, 0x0E);
        writeCrtc(0x00, 0x2D);
        EXPECT_EQ(readCrtc(0x00), 0x2D);
        EXPECT_EQ(pc::inp(0x3D4), 0x00);
    });
}

TEST(VideoDac, TakesSixBitLevelsInRedGreenBlueOrderAndSteps) {
    pc::Machine m = machine(pc::AdapterKind::Vga);
    runProgram(m, [&] {
        pc::outp(0x3C8, 0x05);
        for (uint8_t v : {0xFF, 0x15, 0x2A, 0x01, 0x02, 0x03}) pc::outp(0x3C9, v);  // entries 5 and 6
        EXPECT_EQ(pc::inp(0x3C8), 0x07);
        EXPECT_EQ(pc::inp(0x3C7) & 0x03, 0x00);  // write mode
        pc::outp(0x3C7, 0x05);
        EXPECT_EQ(pc::inp(0x3C7) & 0x03, 0x03);  // read mode
        for (uint8_t v : {0x3F, 0x15, 0x2A, 0x01, 0x02, 0x03}) EXPECT_EQ(pc::inp(0x3C9), v);
        pc::outp(0x3C7, 0x14);  // mode 03h's brown (palette register 6 = 14h)
        EXPECT_EQ(pc::inp(0x3C9), 42);
        EXPECT_EQ(pc::inp(0x3C9), 21);
        EXPECT_EQ(pc::inp(0x3C9), 0);
    });
    pc::Machine ega = machine(pc::AdapterKind::Ega);
    runProgram(ega, [&] { EXPECT_EQ(pc::inp(0x3C9), 0xFF); });  // no DAC on the EGA
}

// Whatever a program writes to the adapter's ports, time goes on, a frame
// comes within a couple of seconds and renders to a sane picture.
TEST(VideoPorts, AnyValuesKeepTheRasterRunningAndThePictureSane) {
    for (pc::AdapterKind adapter : {pc::AdapterKind::Cga, pc::AdapterKind::Ega, pc::AdapterKind::Vga}) {
        SCOPED_TRACE(pc::adapterName(adapter));
        pc::Machine m = machine(adapter);
        std::mt19937 random(1234);
        const auto ports = m.video().ports();
        runProgram(m, [&] {
            for (int round = 0; round < 200; ++round) {
                for (int i = 0; i < 40; ++i) {
                    const uint16_t port = ports[random() % ports.size()];
                    if (port == 0x3DA) pc::inp(port);
                    pc::outp(port, uint8_t(random()));
                    if (i % 8 == 0) pc::inp(ports[random() % ports.size()]);
                }
                const pc::Time now = m.scheduler().now();
                const pc::Time next = m.scheduler().scheduledTime(pc::EventId::Retrace);
                ASSERT_GT(next, now);
                ASSERT_LT(next - now, seconds(2));
                m.advanceTo(next);
                pc::RgbFrame f;
                m.video().render(f);
                ASSERT_GE(f.width, 320);
                ASSERT_LE(f.width, 720);
                ASSERT_GE(f.height, 200);
                ASSERT_LE(f.height, 480);
                ASSERT_EQ(f.pixels.size(), size_t(f.width) * size_t(f.height));
                EXPECT_GT(m.video().refreshHz(), 0.5);
            }
        });
    }
}

}  // namespace
