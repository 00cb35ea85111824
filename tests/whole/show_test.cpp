// The whole show on each adapter, against golden text.
//
// tests/whole/golden/show-<adapter>.txt holds what must not change: the frame
// count, the video memory hash of one frame per effect, how many frames came
// a refresh late, and for VGA the sound
// and the AdLib register writes (hashes, with the first seconds of writes as
// text beside them, so a replay change and an emulator change are told apart).
// scripts/update-golden.sh rewrites them and shows what changed.
//
// These hashes were made by this code itself: they catch a change, not an
// error. What shows the frames right is elsewhere: the effects' tests
// against their own arithmetic (tests/program), the adapters' tests against
// the hardware's facts (tests/pc), the DOS build's frames in DOSBox equal to
// these byte for byte (scripts/check-dos.sh), and the replay routine against
// a second RAD player (tests/tools/rad_differential_test.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

constexpr uint64_t kShowFrames = 5689;

// One frame in each effect, and the last.
const std::pair<uint64_t, const char*> kFrames[] = {
    {100, "group-logo fade"}, {470, "overlay reveal"},    {1200, "dots"},
    {2100, "plasma"},         {2300, "picture scroller"}, {2600, "twin-layer wobble"},
    {2850, "rotozoom"},       {4000, "typed message"},    {kShowFrames, "last frame"},
};

uint64_t fnv1a(const std::string& bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::string hex(uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", (unsigned long long)v);
    return text;
}

// A summary line's field, as the number after "name=".
double field(const std::string& line, const std::string& name) {
    return std::stod(line.substr(line.find(name + "=") + name.size() + 1));
}

// Frames the main loop presented a refresh late: it missed a retrace. A
// timer tick whose replay step outlasts the vertical sync pulse is the only
// thing that takes the program long enough, so each such frame has one.
int framesPresentedLate(const std::vector<std::string>& summary, double refreshHz) {
    int late = 0;
    for (size_t frame = 2; frame < summary.size(); ++frame) {
        const long refreshes = std::lround((field(summary[frame], "t") - field(summary[frame - 1], "t")) * refreshHz);
        EXPECT_TRUE(refreshes == 1 || refreshes == 2) << "frame " << frame << " took " << refreshes << " refreshes";
        if (refreshes < 2) continue;
        ++late;
        EXPECT_GT(field(summary[frame], "irq0"), field(summary[frame - 1], "irq0")) << "frame " << frame;
    }
    return late;
}

std::filesystem::path golden(const std::string& name) {
    return std::filesystem::path(MERIDOVANTE_SOURCE_DIR) / "tests/whole/golden" / name;
}

// Compares with the golden file, or rewrites it when asked to.
void expectGolden(const std::string& name, const std::string& actual) {
    if (std::getenv("MERIDOVANTE_UPDATE_GOLDEN")) {
        std::ofstream(golden(name), std::ios::binary) << actual;
        return;
    }
    const std::string expected = readFile(golden(name));
    EXPECT_EQ(actual, expected) << "tests/whole/golden/" << name
                                << " differs; if the change is meant, run scripts/update-golden.sh";
}

void wholeShow(const std::string& adapter, double refreshHz) {
    ScratchFolder scratch;
    const bool vga = adapter == "vga";
    std::vector<std::string> args = {
        "--headless", "--time", "12:00:00.00", "--adapter", adapter, "--summary", scratch.path("summary.txt")};
    if (vga) {
        args.insert(args.end(), {"--wav", scratch.path("show.wav"), "--opl-log", scratch.path("opl.txt"), "--trace",
                                 scratch.path("trace.txt")});
    }
    const BinaryRun run = runBinary(MERIDOVANTE_BINARY, args, scratch);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kClosingText);

    const std::vector<std::string> summary = lines(readFile(scratch.path("summary.txt")));
    ASSERT_EQ(summary.size(), kShowFrames + 1) << "frames 0 to 5689, then the demo ends by itself";
    std::string text = "# The whole show, headless, --time 12:00:00.00, --adapter " + adapter +
                       ". Written by scripts/update-golden.sh.\n";
    text += "frames " + std::to_string(summary.size() - 1) + "\n";
    for (const auto& [frame, effect] : kFrames) {
        const std::string& line = summary[frame];
        text += "frame " + std::to_string(frame) + " " + line.substr(line.find("vram=") + 5) + " " + effect + "\n";
    }
    const int late = framesPresentedLate(summary, refreshHz);
    if (vga) {
        EXPECT_GT(late, 0) << "the VGA's two-line sync pulse is missed now and then";
    }
    text += "frames presented a refresh late " + std::to_string(late) + "\n";
    if (vga) {
        const std::string wav = readFile(scratch.path("show.wav"));
        const std::string opl = readFile(scratch.path("opl.txt"));
        text += "# The sound depends on the OPL emulator: libadplug " MERIDOVANTE_ADPLUG_VERSION ".\n";
        text += "sound bytes " + std::to_string(wav.size()) + " " + hex(fnv1a(wav)) + "\n";
        text += "adlib writes " + std::to_string(lines(opl).size()) + " " + hex(fnv1a(opl)) + "\n";
        // The writes of the first two seconds as text: start-up, the tune's first lines.
        std::string start;
        for (const std::string& line : lines(opl)) {
            if (std::stoull(line) > 2 * 14318180ull) break;
            start += line + "\n";
        }
        expectGolden("adlib-first-seconds.txt", start);

        // Every hook undone and the timer back at the BIOS rate, in that order.
        const std::vector<std::string> events = hooksAndTimer(readFile(scratch.path("trace.txt")));
        ASSERT_EQ(events.size(), 10u);
        EXPECT_EQ(events[5].substr(0, 10), "vector 09h");
        EXPECT_EQ(events[5].substr(events[5].size() - 9), "F000:E987");
        EXPECT_EQ(std::vector<std::string>(events.begin() + 6, events.end()),
                  (std::vector<std::string>{"out 043h, 34h", "out 040h, 00h", "out 040h, 00h",
                                            "vector 08h 0711:0010 -> F000:FEA5"}));
    }
    expectGolden("show-" + adapter + ".txt", text);
}

// Refresh rates: 28.322 MHz / (900 x 449), 14.31818 MHz / (912 x 262) and,
// for the EGA's 350-line mode, 16.257 MHz / (744 x 366).
TEST(WholeShow, Vga) { wholeShow("vga", 28'322'000.0 / (900 * 449)); }
TEST(WholeShow, Cga) { wholeShow("cga", 14'318'180.0 / (912 * 262)); }
TEST(WholeShow, Ega) { wholeShow("ega", 16'257'000.0 / (744 * 366)); }

}  // namespace
