// Out of memory at each allocation of the start-up. For every block that the
// start-up takes, the conventional memory (or near heap) size that makes
// exactly that allocation fail is worked out from the data files and the DOS
// arena; the run must end on the memory tracker's fatal path: exit status 1,
// its line(s) and nothing else on standard output, text mode back, the timer
// at the BIOS rate and vectors 08h and 09h as they were.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

#include "pc/bios.h"
#include "pc/layout.h"
#include "src/font.h"
#include "src/image.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(MERIDOVANTE_SOURCE_DIR) / "data";

constexpr uint32_t kKiBParagraphs = 64;
constexpr uint32_t kMinConventionalKb = 160, kMaxConventionalKb = 640;  // what --conventional-kb takes

// A block the start-up allocates, in the order it does.
struct Block {
    const char* what;
    const char* file;  // the data file behind it, or null for the font record
    bool picture;      // a ".cga" picture: its record and its data in one block
};
const Block kBlocks[] = {
    {"tune", "morvenda.rad", false},
    {"plasma table 0", "plasma0.bin", false},
    {"plasma table 1", "plasma1.bin", false},
    {"wobble picture", "keftales.bin", false},
    {"rotozoom picture", "ibmlogoh.cga", true},
    {"scroller picture", "mickey.cga", true},
    {"checkerboard picture", "qx-vorel.cga", true},
    {"font record", nullptr, false},
    {"font picture", "fontsmla.cga", true},
    {"group-logo picture", "hx_logo.cga", true},
    {"overlay logo", "logo2.cga", true},
};

// Bytes the block takes: a whole file, or a picture's record plus the data
// its header asks for (one byte a pixel for flags 04h/08h, 16 KiB for 01h,
// four pixels a byte otherwise).
uint32_t blockBytes(const Block& b) {
    if (!b.file) return sizeof(meridovante::Font);
    const std::string bytes = readFile(kData / b.file);
    if (!b.picture) return uint32_t(bytes.size());
    const auto u8 = [&](size_t i) { return uint32_t(uint8_t(bytes.at(i))); };
    const uint32_t area = (u8(0) | u8(1) << 8) * (u8(2) | u8(3) << 8) & 0xFFFF;
    const uint8_t flags = uint8_t(u8(4));
    const uint32_t data = (flags & 0x01) ? 16384 : (flags & 0x0C) ? area : area / 4;
    return uint32_t(sizeof(meridovante::Image)) + data;
}

uint32_t paragraphs(uint32_t bytes) { return (bytes + 15) / 16; }

constexpr uint32_t kNearHeader = 2;

// The DOS arena is one free block from its first control block to the end of
// conventional memory; each far block costs its paragraphs and one more for
// its control block. Far block k fails while the ones before it fit exactly
// when the free paragraphs F satisfy cost(before k) - 1 <= F < cost(before k)
// + paragraphs(k). The largest memory size in whole KiB inside that window.
struct Setting {
    std::string option, value;
    std::string isolating;  // every setting that makes exactly this allocation fail
};

std::optional<Setting> settingFor(size_t index) {
    const Block& target = kBlocks[index];
    if (!target.file) {
        // The only near block. A near block costs its bytes and a 2-byte
        // header, rounded up to an even count: the largest heap that cannot
        // hold the record is one byte short of that.
        const uint32_t largest = ((sizeof(meridovante::Font) + kNearHeader + 1) & ~1u) - 1;
        return Setting{"--near-heap-bytes", std::to_string(largest), "1-" + std::to_string(largest)};
    }
    uint32_t before = 0;
    for (size_t i = 0; i < index; ++i)
        if (kBlocks[i].file) before += paragraphs(blockBytes(kBlocks[i])) + 1;
    const uint32_t wanted = paragraphs(blockBytes(target));
    const uint32_t arenaStart = pc::layout::kArenaSegment + 1u;  // the paragraph after the arena's control block
    const uint32_t kb = (arenaStart + before + wanted - 1) / kKiBParagraphs;
    if (kb < kMinConventionalKb || kb > kMaxConventionalKb) return std::nullopt;
    const uint32_t freeParagraphs = kb * kKiBParagraphs - arenaStart;
    if (freeParagraphs + 1 < before) return std::nullopt;  // 1 KiB steps cannot isolate this block
    const uint32_t lowest =
        std::max(kMinConventionalKb, (arenaStart + before - 1 + kKiBParagraphs - 1) / kKiBParagraphs);
    return Setting{"--conventional-kb", std::to_string(kb), std::to_string(lowest) + "-" + std::to_string(kb)};
}

// The trace lines of the main flow and interrupt level, without their times.
std::vector<std::string> events(const std::string& trace) {
    std::vector<std::string> out;
    for (const std::string& line : lines(trace)) {
        const size_t at = line.find(" m ") != std::string::npos ? line.find(" m ") : line.find(" i ");
        if (at != std::string::npos) out.push_back(line.substr(at + 3));
    }
    return out;
}

std::string farText(pc::FarPtr p) {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
    return text;
}

// Where vector `v` points at the end of the run, by the trace's changes.
std::string finalVector(const std::vector<std::string>& ev, uint8_t v, pc::FarPtr initial) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "vector %02Xh ", v);
    std::string now = farText(initial);
    for (const std::string& e : ev)
        if (e.rfind(prefix, 0) == 0) now = e.substr(e.size() - 9);
    return now;
}

class OutOfMemory : public testing::TestWithParam<size_t> {};

TEST_P(OutOfMemory, ExactlyThisAllocationFailsOnTheTrackersFatalPath) {
    const Block& block = kBlocks[GetParam()];
    const std::optional<Setting> setting = settingFor(GetParam());
    ASSERT_TRUE(setting.has_value()) << block.what << " cannot be isolated by the memory options";
    const std::string size = block.file ? std::to_string(paragraphs(blockBytes(block))) + " paragraphs" : "near";
    std::printf("memory: %s | %u | %s | %s %s | %s\n", block.what, blockBytes(block), size.c_str(),
                setting->option.c_str(), setting->value.c_str(), setting->isolating.c_str());

    ScratchFolder scratch;
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY,
                                    {"--headless", "--time", "12:00:00.00", "--dir", MERIDOVANTE_SOURCE_DIR,
                                     setting->option, setting->value, "--trace", scratch.path("trace.txt")},
                                    scratch);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> ev = events(readFile(scratch.path("trace.txt")));

    // The far requests: those of the blocks before succeed, this one fails
    // (the font record is near: it makes none).
    std::vector<std::string> requests;
    for (const std::string& e : ev)
        if (e.rfind("int 21h ax=48", 0) == 0) requests.push_back(e);
    std::vector<uint32_t> expected;
    for (size_t i = 0; i <= GetParam(); ++i)
        if (kBlocks[i].file) expected.push_back(paragraphs(blockBytes(kBlocks[i])));
    ASSERT_EQ(requests.size(), expected.size());
    for (size_t i = 0; i < requests.size(); ++i) {
        char bx[16];
        std::snprintf(bx, sizeof bx, " bx=%04X ", expected[i]);
        EXPECT_NE(requests[i].find(bx), std::string::npos) << requests[i];
        const bool fails = block.file && i + 1 == requests.size();
        EXPECT_EQ(requests[i].substr(requests[i].size() - 4), fails ? "cf=1" : "cf=0") << requests[i];
    }

    if (block.file) {
        EXPECT_EQ(run.out, "FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM FAR HEAP\n");
    } else {
        const std::vector<std::string> out = lines(run.out);
        ASSERT_EQ(out.size(), 2u) << run.out;
        EXPECT_EQ(out[0], "FATAL: OUT OF MEMORY - FAILED TO ALLOCATE FROM NEAR HEAP");
        // The empty heap: all of it but one block header.
        EXPECT_EQ(out[1], std::to_string(std::stoul(setting->value) - kNearHeader) + " bytes available");
        EXPECT_EQ(run.out.back(), '\n');
    }

    // Text mode back: the last mode set is 03h and no adapter register is written after it.
    size_t lastMode = ev.size();
    for (size_t i = 0; i < ev.size(); ++i)
        if (ev[i].rfind("int 10h ax=00", 0) == 0) lastMode = i;
    ASSERT_LT(lastMode, ev.size());
    EXPECT_EQ(ev[lastMode].substr(0, 15), "int 10h ax=0003");
    for (size_t i = lastMode + 1; i < ev.size(); ++i)
        for (const char* adapterPorts : {"out 3B", "out 3C", "out 3D"})
            EXPECT_NE(ev[i].rfind(adapterPorts, 0), 0u) << ev[i];

    // The timer: its last count is 0 (65536, the BIOS rate), or it was never changed.
    std::vector<std::string> counts;
    for (const std::string& e : ev)
        if (e.rfind("out 040h", 0) == 0) counts.push_back(e);
    if (!counts.empty()) {
        ASSERT_GE(counts.size(), 2u);
        EXPECT_EQ(counts[counts.size() - 2], "out 040h, 00h");
        EXPECT_EQ(counts.back(), "out 040h, 00h");
    }
    EXPECT_EQ(finalVector(ev, 0x08, pc::Bios::kTimerHandler), farText(pc::Bios::kTimerHandler));
    EXPECT_EQ(finalVector(ev, 0x09, pc::Bios::kKeyboardHandler), farText(pc::Bios::kKeyboardHandler));
}

std::string blockName(const testing::TestParamInfo<size_t>& info) {
    std::string s = kBlocks[info.param].what;
    for (char& c : s)
        if (c == ' ' || c == '-') c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(EveryStartUpBlock, OutOfMemory, testing::Range(size_t(0), std::size(kBlocks)), blockName);

}  // namespace
