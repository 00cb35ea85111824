// The DOS build's assembly routines against their C++ twins, byte for byte:
// each twin runs on the emulated PC, its assembly on a real-mode 386 given
// the same memory, with the arguments the DOS build's interfaces hand it
// (dos/twins/routines.cpp); then both address spaces must agree everywhere but
// the assembly's own two segments (its code, data and stack; the
// rotozoom's tiled texture). The cases are every frame of the show's
// parameters, as the effects work them out, and the edges of their ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <sstream>

#include "dos/twins/routines.h"
#include "src/chkbrda.h"
#include "src/imagea.h"
#include "src/kefmov.h"
#include "src/keftalea.h"
#include "src/math.h"
#include "src/plasmaa.h"
#include "src/playera.h"
#include "src/rotzooma.h"
#include "src/scrollh.h"
#include "src/scrollv.h"
#include "src/util.h"
#include "tests/dos/real_mode.h"
#include "tests/support/machine_fixture.h"

using namespace testing_support;

namespace {

using pc::FarPtr;

constexpr uint32_t kOwnFirst = 0x80000, kOwnEnd = 0xA0000;  // the assembly's segments
constexpr uint16_t kTextureSegment = 0x8000;
constexpr uint32_t kVideo = 0xB8000;
constexpr uint32_t kDataArea = 0x30000;  // far blocks of the cases, up to 7FFFFh

std::mt19937& random() {
    static std::mt19937 generator(20270104);
    return generator;
}

std::vector<uint8_t> randomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = uint8_t(random()());
    return bytes;
}

void write(pc::Machine& m, uint32_t linear, const std::vector<uint8_t>& bytes) {
    std::copy(bytes.begin(), bytes.end(), m.memory().span(linear, uint32_t(bytes.size())).begin());
}

std::vector<uint8_t> snapshot(pc::Machine& m) {
    const std::span<const uint8_t> all = m.memory().span(0u, RealMode::kAddressSpaceBytes);
    return {all.begin(), all.end()};
}

// Where two address spaces first differ outside the assembly's segments.
std::string firstDifference(const std::vector<uint8_t>& cxx, const std::vector<uint8_t>& assembly) {
    for (uint32_t a = 0; a < cxx.size(); ++a) {
        if (a == kOwnFirst) a = kOwnEnd;
        if (cxx[a] == assembly[a]) continue;
        std::ostringstream out;
        out << "linear " << std::hex << a << ": the C++ twin " << int(cxx[a]) << ", the assembly " << int(assembly[a]);
        return out.str();
    }
    return {};
}

// One case: the twin on the PC, the assembly on the PC's memory as it was.
void expectTwins(pc::Machine& m, const std::string& what, const std::function<void()>& twin,
                 const std::function<void(RealMode&)>& assembly) {
    SCOPED_TRACE(what);
    const std::vector<uint8_t> before = snapshot(m);
    runProgram(m, twin);
    RealMode cpu(before);
    assembly(cpu);
    EXPECT_EQ(firstDifference(snapshot(m), cpu.memory()), "");
}

// The DOS build's arguments for each routine (dos/twins/routines.cpp).
void assemblyPlasma(RealMode& cpu, FarPtr screen, uint16_t firstRow, FarPtr window0, FarPtr window1, bool dissolving,
                    uint8_t level) {
    uint8_t masks[16];
    dos::plasmaMasks(masks, firstRow, dissolving, level);
    const uint16_t at = cpu.place(masks);
    const dos::Normalised to = dos::normalised(screen + (uint32_t(firstRow) * 160 + 1));
    const dos::Normalised from0 = dos::normalised(window0), from1 = dos::normalised(window1);
    cpu.call("plasma_rows", {to.segment, to.offset, uint32_t(100 - firstRow), from0.segment, from0.offset,
                             from1.segment, from1.offset, at});
}

TEST(AssemblyTwin, RotozoomDrawsEveryFrameOfTheShowAndCoordinatesThatWrap) {
    pc::Machine m{pc::MachineConfig{}};
    const std::vector<uint8_t> texture = randomBytes(meridovante::kScratchBufferBytes);
    std::copy(texture.begin(), texture.end(), meridovante::scratch_buffer);
    struct Mapping {
        int16_t u, v, du, dv;
    };
    std::vector<Mapping> cases;
    // rotozoom_update's steps and origin for its 165 frames.
    int16_t zoom = 256;
    uint8_t sinangle = 0, cosangle = 64, timer = 0;
    for (int frame = 0; frame < 165; ++frame) {
        const auto du = int16_t((int32_t(meridovante::sintab[cosangle]) * zoom) >> 8);
        const auto dv = int16_t((int32_t(meridovante::sintab[sinangle]) * zoom) >> 8);
        cases.push_back({int16_t(50 * dv - 80 * du), int16_t(-80 * dv - 50 * du), du, dv});
        timer = uint8_t(timer + 12);
        sinangle = uint8_t(sinangle + 1);
        cosangle = uint8_t(cosangle + 1);
        zoom = int16_t(meridovante::sintab[timer] + 384);
    }
    // Coordinates and steps that wrap at 16 bits, a standstill, the extremes.
    cases.push_back({32767, 32767, 32767, 32767});
    cases.push_back({-32768, -32768, -32768, -32768});
    cases.push_back({0, 0, 0, 0});
    cases.push_back({-1, 255, 1, -1});
    for (int i = 0; i < 20; ++i)
        cases.push_back({int16_t(random()()), int16_t(random()()), int16_t(random()()), int16_t(random()())});

    for (const Mapping& c : cases) {
        std::ostringstream what;
        what << "u " << c.u << ", v " << c.v << ", du " << c.du << ", dv " << c.dv;
        expectTwins(
            m, what.str(),
            [&] {
                meridovante::du = c.du;
                meridovante::dv = c.dv;
                meridovante::u = c.u;
                meridovante::v = c.v;
                meridovante::rotozoom_draw();
                // What the DOS build leaves there after its loop.
                EXPECT_EQ(meridovante::u, int16_t(c.u - 100 * c.dv));
                EXPECT_EQ(meridovante::v, int16_t(c.v + 100 * c.du));
            },
            [&](RealMode& cpu) {
                cpu.call("rotozoom_tile", {kTextureSegment, cpu.place(texture)});
                cpu.call("rotozoom_rows", {kTextureSegment, pc::kVideoSegment, uint16_t(c.u), uint16_t(c.v),
                                           uint16_t(c.du), uint16_t(c.dv)});
            });
    }
}

// The texture tiled 2 x 2: byte (r << 8) | c of the segment is texel
// (c mod 128, r mod 128).
TEST(AssemblyTwin, RotozoomTilesTheTextureTwoByTwoIntoItsSegment) {
    const std::vector<uint8_t> texture = randomBytes(meridovante::kScratchBufferBytes);
    RealMode cpu(std::vector<uint8_t>(RealMode::kAddressSpaceBytes, 0xA5));
    cpu.call("rotozoom_tile", {kTextureSegment, cpu.place(texture)});
    const std::vector<uint8_t> memory = cpu.memory();
    for (uint32_t i = 0; i < 0x10000; ++i)
        ASSERT_EQ(memory[uint32_t(kTextureSegment) * 16 + i], texture[((i >> 8) & 127) * 128 + (i & 127)]) << i;
}

TEST(AssemblyTwin, PlasmaDrawsEveryFrameOfTheShowItsDissolveAndTheEdges) {
    pc::Machine m{pc::MachineConfig{}};
    // Random bytes: sums from 0 to 510, so that both halves' ninth bits count.
    write(m, kDataArea, randomBytes(0x10000));
    write(m, kDataArea + 0x10000, randomBytes(0x10000));
    write(m, kVideo, randomBytes(0x8000));
    const FarPtr screen{pc::kVideoSegment, 0};
    struct Frame {
        FarPtr window0, window1;
        uint16_t firstRow;
        bool dissolving;
        uint8_t level;
    };
    std::vector<Frame> cases;
    // plasma_update's windows for its 200 frames, the last 8 dissolving.
    uint8_t angle0 = 0, angle1 = 7, level = 0;
    const auto offset = [](uint8_t angle) {
        const int16_t s = meridovante::sintab[angle];
        return uint16_t(((int16_t(s * 80) >> 8) + 80) + 320 * ((int16_t(s * 50) >> 8) + 50));
    };
    for (int frame = 0; frame < 200; ++frame) {
        angle0 = uint8_t(angle0 + 1);
        angle1 = uint8_t(angle1 + 2);
        const bool dissolving = frame >= 192;
        cases.push_back({FarPtr{0x3000, offset(angle0)}, FarPtr{0x4000, offset(angle1)}, 24, dissolving, level});
        if (dissolving) level = uint8_t(level + 4);
    }
    // Every row from the first; the last row alone; windows whose offsets
    // need normalising; the levels' edges.
    for (uint8_t edge : {0, 15, 16, 255}) {
        cases.push_back({FarPtr{0x2FFF, 0x0013}, FarPtr{0x3FF1, 0x00FF}, 0, true, edge});
        cases.push_back({FarPtr{0x3000, 32160}, FarPtr{0x4000, 0}, 99, true, edge});
    }
    cases.push_back({FarPtr{0x2FFF, 0x0013}, FarPtr{0x3FF1, 0x00FF}, 0, false, 0});
    cases.push_back({FarPtr{0x3000, 1}, FarPtr{0x4000, 3}, 97, false, 255});

    for (const Frame& c : cases) {
        std::ostringstream what;
        what << "windows " << c.window0.segment << ":" << c.window0.offset << " and " << c.window1.segment << ":"
             << c.window1.offset << ", rows from " << c.firstRow << ", dissolving " << c.dissolving << " at "
             << int(c.level);
        expectTwins(
            m, what.str(),
            [&] { meridovante::plasma_drawRows(screen, c.firstRow, c.window0, c.window1, c.dissolving, c.level); },
            [&](RealMode& cpu) {
                assemblyPlasma(cpu, screen, c.firstRow, c.window0, c.window1, c.dissolving, c.level);
            });
    }
}

TEST(AssemblyTwin, KeftalesDrawsEveryFrameOfTheShowAndTheWindowsFurthestReach) {
    pc::Machine m{pc::MachineConfig{}};
    constexpr uint16_t kPictureBytes = 64000;
    write(m, kDataArea, randomBytes(0x10000));
    const FarPtr screen{pc::kVideoSegment, 0};
    struct Frame {
        FarPtr picture;
        std::vector<uint16_t> rowStarts;
        uint16_t secondWindow;
    };
    std::vector<Frame> cases;
    // keftales_update's rows for its 248 frames.
    const auto swing = [](int16_t centre, int16_t amplitude, uint8_t angle) {
        return int16_t(centre + (int16_t(amplitude * meridovante::sintab[angle]) >> 8));
    };
    uint8_t kwarp = 0, t0x = 0, t0y = 0, t1x = 0, t1y = 0;
    for (uint16_t ktimer = 1; ktimer <= 248; ++ktimer) {
        kwarp = uint8_t(kwarp + 4);
        t0x = uint8_t(t0x + 4);
        t0y = uint8_t(t0y + 3);
        t1x = uint8_t(t1x - 4);
        t1y = uint8_t(t1y - 6);
        const int16_t kx0 = swing(80, 20, t0x), ky0 = swing(64, 30, t0y);
        const int16_t kx1 = swing(80, 60, t1x), ky1 = swing(64, 30, t1y);
        Frame f{FarPtr{0x3000, 0}, {}, uint16_t(320 * (ky1 - ky0) + kx1 - kx0)};
        for (uint16_t r = 0; r < 100; ++r) {
            const int16_t shift =
                int16_t(int16_t(meridovante::kef_move_table[uint8_t(kwarp + 2 * r)] * int16_t(ktimer)) >> 8);
            f.rowStarts.push_back(uint16_t(320 * (ky0 + r) + kx0 + shift));
        }
        cases.push_back(f);
    }
    // The first and the last bytes of the picture, the second window before
    // the first (its offset wrapping at 16 bits), a picture off a paragraph.
    cases.push_back({FarPtr{0x3000, 0}, std::vector<uint16_t>(100, 0), kPictureBytes - 160});
    cases.push_back(
        {FarPtr{0x3000, 0}, std::vector<uint16_t>(100, kPictureBytes - 160), uint16_t(160 - kPictureBytes)});
    std::vector<uint16_t> scattered;
    for (int r = 0; r < 100; ++r) scattered.push_back(uint16_t(random()() % (kPictureBytes - 160 - 20000 - 16)));
    cases.push_back({FarPtr{0x2FFF, 0x001D}, scattered, 20000});

    for (const Frame& c : cases) {
        std::ostringstream what;
        what << "picture " << c.picture.segment << ":" << c.picture.offset << ", row 0 from " << c.rowStarts[0]
             << ", the second window " << c.secondWindow << " on";
        expectTwins(
            m, what.str(),
            [&] {
                meridovante::keftales_drawRows(screen, c.picture, uint16_t(kPictureBytes - c.picture.offset % 16),
                                               c.rowStarts.data(), c.secondWindow);
            },
            [&](RealMode& cpu) {
                const dos::Normalised to = dos::normalised(screen + 1u), from = dos::normalised(c.picture);
                const uint16_t starts = cpu.place({reinterpret_cast<const uint8_t*>(c.rowStarts.data()), 200});
                cpu.call("keftales_rows", {to.segment, to.offset, from.segment, from.offset, starts, c.secondWindow});
            });
    }
}

TEST(AssemblyTwin, CheckerboardDissolvesThroughEveryThresholdAndPictureSize) {
    pc::Machine m{pc::MachineConfig{}};
    write(m, kDataArea, randomBytes(0x8000));
    const FarPtr screen{pc::kVideoSegment, 0}, pixels{0x2FFF, 0x0015};
    struct Size {
        uint16_t width, height;
    };
    const Size sizes[] = {{160, 84}, {160, 100}, {159, 100}, {2, 1}, {1, 5}, {0, 10}, {10, 0}, {37, 3}, {6, 4}};
    std::vector<int16_t> thresholds = {-32768, -1, 17, 32767};
    for (int16_t t = 16; t >= 0; --t) thresholds.push_back(t);
    for (const Size& size : sizes) {
        for (int16_t threshold : thresholds) {
            std::ostringstream what;
            what << size.width << " x " << size.height << ", threshold " << threshold;
            expectTwins(
                m, what.str(),
                [&] { meridovante::checkerboard_dissolveRows(screen, pixels, size.width, size.height, threshold); },
                [&](RealMode& cpu) {
                    uint8_t keep[16];
                    dos::checkerboardMasks(keep, threshold);
                    const uint16_t at = cpu.place(keep);
                    const dos::Normalised to = dos::normalised(screen + 1u), from = dos::normalised(pixels);
                    cpu.call("checkerboard_rows",
                             {to.segment, to.offset, from.segment, from.offset, size.width, size.height, at});
                });
        }
    }
}

TEST(AssemblyTwin, PicturePairsInEveryColourOfTheFadeAndOddSizes) {
    pc::Machine m{pc::MachineConfig{}};
    write(m, kDataArea, randomBytes(0x8000));
    const FarPtr pixels{0x3000, 0x0009};
    struct Drawing {
        uint16_t x, y, width, height;
    };
    const Drawing drawings[] = {{0, 24, 160, 52}, {0, 0, 160, 100}, {158, 99, 2, 1}, {40, 10, 6, 7},
                                {20, 30, 7, 3},   {0, 0, 0, 5},     {0, 0, 4, 0},    {2, 2, 1, 9}};
    for (const Drawing& d : drawings) {
        for (uint8_t colour : {0, 1, 8, 9, 3, 7, 11, 15, 0xFF, 0x5A}) {
            std::ostringstream what;
            what << d.width << " x " << d.height << " at " << d.x << "," << d.y << " in " << int(colour);
            const FarPtr destination{pc::kVideoSegment, uint16_t(d.y * 160 + d.x)};
            expectTwins(
                m, what.str(), [&] { meridovante::image_drawPairRows(destination, pixels, d.width, d.height, colour); },
                [&](RealMode& cpu) {
                    const dos::Normalised to = dos::normalised(destination + 1u), from = dos::normalised(pixels);
                    cpu.call("image_pair_rows",
                             {to.segment, to.offset, from.segment, from.offset, d.width, d.height, colour});
                });
        }
    }
}

TEST(AssemblyTwin, ScrollsMoveEveryRowCountAndNothingBeyond) {
    pc::Machine m{pc::MachineConfig{}};
    write(m, kDataArea, randomBytes(16000 + 32));
    const FarPtr source{0x2FFF, 0x0017};
    for (uint32_t y : {0u, 1u, 50u, 84u, 98u, 99u, 100u, 101u, 200u, 65535u}) {
        write(m, kVideo, randomBytes(0x8000));
        expectTwins(
            m, "scroll_horizontal(" + std::to_string(y) + ")", [&] { meridovante::scroll_horizontal(uint16_t(y)); },
            [&](RealMode& cpu) { cpu.call("scroll_rows_left", {y}); });
        expectTwins(
            m, "scroll_vertical(" + std::to_string(y) + ")",
            [&] {
                meridovante::scroll_vertical_setSource(source);
                meridovante::scroll_vertical(uint16_t(y));
            },
            [&](RealMode& cpu) {
                if (y >= 100) return;  // the DOS build's interface does not call it
                const dos::Normalised from = dos::normalised(source);
                cpu.call("scroll_rows_copy", {from.segment, from.offset, y});
            });
    }
}

// The same port accesses in the same order: the index, 6 status reads, the
// data, 22 status reads.
TEST(AssemblyTwin, TheOplWriteMakesTheSamePortAccessesForEveryRegister) {
    struct Accesses : pc::TraceObserver {
        std::vector<RealMode::PortAccess> seen;
        // The program's own, not those of the BIOS's timer ticks meanwhile.
        void portRead(pc::Time, int depth, uint16_t port, uint8_t, bool) override {
            if (depth == 0) seen.push_back({port, false, 0});
        }
        void portWrite(pc::Time, int depth, uint16_t port, uint8_t value, bool) override {
            if (depth == 0) seen.push_back({port, true, value});
        }
    };
    for (uint16_t port : {0x388, 0x220}) {
        pc::Machine m{pc::MachineConfig{}};
        Accesses cxx;
        m.trace().attach(&cxx);
        RealMode cpu(snapshot(m));
        for (int reg = 0; reg < 256; ++reg) {
            for (uint8_t value : {uint8_t(0x00), uint8_t(0x20), uint8_t(0xFF), uint8_t(random()())}) {
                runProgram(m, [&] { meridovante::player_writeRegister(port, uint8_t(reg), value); });
                cpu.call("opl_write", {port, uint32_t(reg), value});
            }
        }
        EXPECT_EQ(cxx.seen.size(), 256u * 4 * 30) << "port " << port;
        EXPECT_TRUE(cxx.seen == cpu.ports()) << "port " << port;
    }
}

}  // namespace
