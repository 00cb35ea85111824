// The entry functions of the fuzz targets, shared with the regression test
// that replays fuzz/corpus/*/ in the normal test build.
//
// Every input runs on a fresh pc::Machine, so emulated memory, DOS's arena,
// the near heap and every device start from power-on. The program's module
// state is static and lives on between inputs of one process; no input can
// leave any of it behind:
// - each entry resets what it touches before the input (the memory tracker's
//   table, the data folder, the log's echo, which an out-of-memory end turns
//   on) and gives back what it took after it (pictures, sprite files, the
//   video mode);
// - the replay routine re-initialises all it reads in InitPlayer;
// - after a normal end every tracked block must have been freed, so a leak
//   (which would carry a record into the next input) is a finding too.
// A finding is thrown (HarnessFault, or the machine's MachineFault): the fuzz
// targets let it escape, which libFuzzer reports as a crash; the regression
// test expects none.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/options/options.h"
#include "host/run/run.h"
#include "pc/api.h"
#include "pc/machine.h"
#include "src/file.h"
#include "src/image.h"
#include "src/log.h"
#include "src/mem.h"
#include "src/player.h"
#include "src/sprite.h"
#include "src/video.h"
#include "tests/support/program_fixture.h"

namespace fuzzing {

// An input broke a rule the program must keep whatever it is given.
struct HarnessFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline void require(bool condition, const char* what) {
    if (!condition) throw HarnessFault(what);
}

// The folder holding data/ that the program runs in: one per process, removed
// at its end. Each input is written into it as the file the program reads.
inline const testing_support::DataFolder& dataFolder() {
    static const testing_support::DataFolder folder;
    return folder;
}

inline void writeInput(const char* name, std::span<const uint8_t> input) {
    dataFolder().write(name, std::vector<uint8_t>(input.begin(), input.end()));
}

// Module state the file-reading entries touch, as at program load.
inline void resetProgramState() {
    for (meridovante::MemAllocation& a : meridovante::mem_allocations) a = meridovante::MemAllocation{};
    meridovante::log_enableStdio(0);
    meridovante::mem_init();
    meridovante::file_mountDataPath("data");
}

inline void requireEverythingFreed() {
    require(meridovante::mem_stats.count == 0 && meridovante::mem_stats.bytes == 0,
            "a block of the input is still allocated");
}

// Bytes of the address space, by linear address.
struct Range {
    uint32_t start = 0;
    uint32_t count = 0;
};

inline Range rangeOf(pc::FarPtr from, uint32_t count) { return Range{from.linear(), count}; }

inline void copyRange(std::span<uint8_t> to, const std::vector<uint8_t>& from, Range r) {
    std::memcpy(to.data() + r.start, from.data() + r.start, r.count);
}

inline bool sameOutside(std::span<const uint8_t> now, const std::vector<uint8_t>& before, Range r) {
    const uint32_t end = r.start + r.count;
    return std::memcmp(now.data(), before.data(), r.start) == 0 &&
           std::memcmp(now.data() + end, before.data() + end, now.size() - end) == 0;
}

// Copies of the address space, made once per process: a fresh megabyte per
// input would cost more page faults than the input's own work.
inline std::vector<uint8_t>& scratchCopy(int which) {
    static std::vector<uint8_t> copies[2] = {std::vector<uint8_t>(pc::kAddressSpaceBytes),
                                             std::vector<uint8_t>(pc::kAddressSpaceBytes)};
    return copies[which];
}

inline std::span<uint8_t> addressSpace(pc::Machine& m) { return m.memory().span(0u, pc::kAddressSpaceBytes); }

// Emulated memory is one host buffer, so the sanitizers cannot see a drawing
// read a byte that is not its own. The drawings run twice, over memory whose
// every byte outside `readable` and `screen` holds 00h, then FFh: they may
// change the screen only, and must leave it the same both times. Memory is
// as it was afterwards.
template <class Draws>
void requireDrawingsKeepTo(pc::Machine& m, Range readable, Range screen, Draws draws) {
    const std::span<uint8_t> all = addressSpace(m);
    std::vector<uint8_t>& original = scratchCopy(0);
    std::vector<uint8_t>& prepared = scratchCopy(1);
    static std::vector<uint8_t> firstScreen;
    std::memcpy(original.data(), all.data(), all.size());
    for (const uint8_t canary : {uint8_t(0x00), uint8_t(0xFF)}) {
        std::memset(all.data(), canary, all.size());
        copyRange(all, original, readable);
        copyRange(all, original, screen);
        std::memcpy(prepared.data(), all.data(), all.size());
        draws();
        require(sameOutside(all, prepared, screen), "a drawing wrote outside its screen");
        const uint8_t* drawn = all.data() + screen.start;
        if (canary == 0x00) firstScreen.assign(drawn, drawn + screen.count);
        else
            require(std::memcmp(drawn, firstScreen.data(), screen.count) == 0,
                    "a drawing read memory that is not its own");
    }
    std::memcpy(all.data(), original.data(), all.size());
}

// ---------------------------------------------------------------------------
// RAD replay: InitPlayer on the bytes, copied into a far block of their
// length, then `steps` replay steps as the timer interrupt makes them.

inline constexpr int kReplaySteps = 4000;

inline void replayTune(std::span<const uint8_t> input, int steps = kReplaySteps) {
    // InitPlayer takes a 16-bit length: a longer input cannot be a tune in one block.
    if (input.size() > 0xFFFF) return;
    pc::Machine m(dataFolder().config());
    m.run([&] {
        pc::cli();  // as under the timer interrupt
        pc::Regs r;
        r.setAh(0x48);
        r.bx = uint16_t(std::max<size_t>(1, (input.size() + 15) / 16));
        pc::int86(0x21, r);
        require(!r.carry, "no far block for the tune");
        const pc::FarPtr block{r.ax, 0};
        if (!input.empty()) std::ranges::copy(input, pc::bytes(block, uint32_t(input.size())).begin());
        // The routine keeps its state in itself: it writes no memory, the tune's least of all.
        std::vector<uint8_t>& before = scratchCopy(0);
        std::memcpy(before.data(), addressSpace(m).data(), before.size());
        meridovante::InitPlayer(block, uint16_t(input.size()));
        for (int i = 0; i < steps; ++i) meridovante::PlayMusic();
        require(!m.cpu().interruptsEnabled(), "the replay step turned interrupts on");
        require(sameOutside(addressSpace(m), before, Range{}), "the replay routine wrote to memory");
        meridovante::EndPlayer();
        return 0;
    });
}

// ---------------------------------------------------------------------------
// ".cga" pictures: image_load, then every drawing at a few positions into the
// 160x100 frame buffer.

inline void loadAndDrawImage(std::span<const uint8_t> input) {
    writeInput("fuzz.cga", input);
    pc::Machine m(dataFolder().config());
    const int status = m.run([&] {
        resetProgramState();
        const pc::FarPtr image = meridovante::image_load("fuzz.cga");
        require(!image.isNull(), "the picture did not load");
        const meridovante::Image& record = pc::record<meridovante::Image>(image);
        require(record.data == image + uint32_t(sizeof(meridovante::Image)), "the data do not follow the record");
        const int16_t w = int16_t(uint16_t(record.width)), h = int16_t(uint16_t(record.height));
        const pc::FarPtr screen{pc::kVideoSegment, 0};
        // Corners, the far corner the picture fits into, and places that must draw nothing.
        const int16_t positions[][2] = {
            {0, 0},  {2, 1},    {int16_t(160 - w), int16_t(100 - h)}, {1, 0},        {-2, 0},
            {0, -1}, {158, 99}, {int16_t(-w), int16_t(-h)},           {32766, 32767}};
        const Range picture = rangeOf(image, uint32_t(sizeof(meridovante::Image)) + meridovante::image_dataSize(image));
        requireDrawingsKeepTo(m, picture, rangeOf(screen, meridovante::kFrameBufferBytes), [&] {
            for (const auto& p : positions) {
                meridovante::image_draw(image, screen, p[0], p[1]);
                meridovante::image_drawRaw(image, screen, p[0], p[1]);
                meridovante::image_drawRawCol(image, screen, p[0], p[1], 0x0F);
                meridovante::image_drawRawCol(image, screen, p[0], p[1], 0x09);
            }
        });
        meridovante::image_destroy(image);
        return 0;
    });
    require(status == 0, "the picture's run did not end normally");
    requireEverythingFreed();
}

// ---------------------------------------------------------------------------
// Sprite files: sprite_load, then every entry the count names (inside the
// file or not) drawn in a few frames and places of the mode-04h screen.

inline void loadAndDrawSprites(std::span<const uint8_t> input) {
    writeInput("fuzz.spr", input);
    pc::Machine m(dataFolder().config());
    uint16_t heapAvailable = 0;
    const int status = m.run([&] {
        resetProgramState();
        meridovante::video_init(meridovante::VIDEO_MODE_04H);
        heapAvailable = pc::nearMemAvail();
        const pc::NearPtr file = meridovante::sprite_load("fuzz.spr");
        require(file != 0, "the sprite file did not load");
        const uint8_t count = input.empty() ? 0 : input[0];
        const Range loaded = rangeOf(pc::nearToFar(file), uint16_t(input.size()));
        requireDrawingsKeepTo(m, loaded, rangeOf(pc::FarPtr{pc::kVideoSegment, 0}, 16384), [&] {
            for (uint16_t k = 0; k < count; ++k) {
                const pc::NearPtr entry = pc::NearPtr(file + 3 + 5 * k);
                // The entry's own size as far as it lies in the file; anything otherwise.
                const uint32_t at = 3u + 5u * k;
                const uint16_t w = at + 1 < input.size() ? input[at] : 0;
                const uint16_t h = at + 1 < input.size() ? input[at + 1] : 0;
                const uint16_t places[][2] = {{0, 0}, {5, 1}, {uint16_t(320 - w), uint16_t(200 - h)}, {319, 199}};
                for (const uint8_t frame : {0, 1, 255})
                    for (const auto& p : places) meridovante::sprite_draw(entry, frame, p[0], p[1]);
            }
        });
        meridovante::sprite_destroy(file);
        meridovante::video_deinit();
        return 0;
    });
    // A file larger than the near heap ends the program as out of memory.
    require(status == 0 || (status == 1 && input.size() + 2 > heapAvailable), "the sprites' run did not end normally");
    if (status == 0) requireEverythingFreed();
}

// ---------------------------------------------------------------------------
// The host's command line: one argument per line of the input. A command line
// that parses must hold values the machine can be built with, and is, with the
// program's near heap grown as the memory tracker grows it.

inline std::vector<std::string> splitLines(std::span<const uint8_t> input) {
    std::vector<std::string> out(1);
    for (const uint8_t c : input) {
        if (c == '\n') out.emplace_back();
        else out.back().push_back(char(c));
    }
    if (out.back().empty()) out.pop_back();
    return out;
}

inline void parseCommandLine(std::span<const uint8_t> input) {
    const host::ParseResult result = host::parseOptions(splitLines(input));
    if (!result.error.empty()) return;
    const host::Options& o = result.options;
    require(o.conventionalKb >= 160 && o.conventionalKb <= 640, "conventional memory out of range");
    require(o.nearHeapBytes <= 40960, "near heap limit out of range");
    require(o.egaSwitch >= 0 && o.egaSwitch <= 11, "EGA switch out of range");
    require(!o.startHundredths || *o.startHundredths < 24u * 360000u, "time of day past midnight");
    require(!o.frames || *o.frames >= 1, "a run of no frames");
    // The PC the host would build from them (the program's folder aside).
    host::Options fixed = o;
    fixed.startHundredths = o.startHundredths.value_or(0);
    pc::MachineConfig c = host::machineConfig(fixed);
    // Not the video start-up: with an EGA switch setting below 6 the program
    // takes the EGA for a CGA, and the CGA's CRTC values leave the EGA
    // without a vertical retrace, so the machine ends the run as stuck, as a
    // real one would hang.
    pc::Machine m(c);
    m.run([] {
        meridovante::mem_init();
        return 0;
    });
}

}  // namespace fuzzing
