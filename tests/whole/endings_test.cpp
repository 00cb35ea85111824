// Every way a run of the program or of its tools can end, one row each: bad
// combinations found before the run, captures on a full disk, on /dev/full,
// in a missing folder and to a named pipe that nobody (or no longer anybody)
// reads, frames never reached, two outputs on one file, two runs on one name,
// odd names for --record and ffmpegs that write no recording, front-ends that
// cannot start, an F12 screenshot that cannot be written, signals in the
// middle of a run (SIGKILL too), a closed standard output, data files that
// cannot be read; radplay's and mkdata's bad files, bad counts, full disks
// and signals.
//
// A row is a program and its arguments, the fixture its scratch folder gets
// first, how it runs (environment, a signal, keys typed, a second run beside
// it), the exit status, the messages of standard error, where the closing
// text goes, and what must be true of every file left behind: an output is
// either complete or gone, and an old file at its name is either replaced
// whole or as it was. After every row the scratch folder holds no temporary
// file (unless SIGKILL, which nothing can catch, ended the run), and standard
// error says nothing twice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

enum class Program { Meridovante, Radplay, Mkdata };
enum class Closing { None, Stdout, Stderr, Terminal };
enum class Environment {
    Plain,
    NoDisplay,
    NoTerminal,
    ClosedStdout,
    Terminal,
    Unprivileged,
    UnprivilegedTerminal,
    StandInFfmpeg,  // the scratch folder's "bin/ffmpeg" first on the PATH
};

// Words of a row: "{dir}" is the run's scratch folder (and its current
// folder), "{full}" its folder "full" (where a fixture mounts a full disk),
// "{fifo}" a FIFO there that the test reads as it comes, "{data}" the
// committed data folder and "{tune}" its tune.
std::string expand(std::string text, const ScratchFolder& scratch) {
    const std::pair<std::string, std::string> words[] = {
        {"{dir}", scratch.root().string()},
        {"{full}", scratch.path("full")},
        {"{fifo}", scratch.path("summary.fifo")},
        {"{data}", std::string(MERIDOVANTE_SOURCE_DIR) + "/data"},
        {"{tune}", std::string(MERIDOVANTE_SOURCE_DIR) + "/data/morvenda.rad"},
    };
    for (const auto& [word, value] : words)
        for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; at += value.size())
            text.replace(at, word.size(), value);
    return text;
}

// What a run left behind, for the checks of its files. "{stdout}" names the
// file that holds its standard output; "{fifo}" reads as what it wrote there.
struct Left {
    const ScratchFolder& scratch;
    const ScratchFolder& streams;
    const WatchedRun& run;
    std::string path(const std::string& name) const {
        return name == "{stdout}" ? streams.path("stdout.txt") : expand(name, scratch);
    }
    std::string bytes(const std::string& name) const { return name == "{fifo}" ? run.fifo : readFile(path(name)); }
};

using Step = std::function<void(ScratchFolder&)>;
using Check = std::function<void(const Left&)>;

// A signal in the middle of a run: once the FIFO holds 200 lines, or once a
// file of the scratch folder whose path holds `file` has `bytes` bytes.
struct Signal {
    int number = 0;
    std::string file = {};
    uintmax_t bytes = 0;
    bool toGroup = false;  // to the run's whole process group, as Ctrl+C at a terminal
};

struct Row {
    const char* name;
    Program program;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> messages;  // each is in standard error; none: standard error is empty
    Closing closing;
    std::vector<Check> files;
    std::vector<Step> fixture = {};
    Signal signal = {};
    Environment environment = Environment::Plain;
    std::string folder = {};                  // the run's current folder in the scratch folder (empty: itself)
    std::vector<std::string> alongside = {};  // arguments of a second run started with this one
    std::string typed = {};                   // keys typed at the terminal once the run shows its picture
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// --- Fixture steps ------------------------------------------------------------

Step fullDisk(int kib) {
    return [=](ScratchFolder& s) {
        const std::string whyNot = s.mountFullDisk("full", kib);
        if (!whyNot.empty()) GTEST_SKIP() << whyNot;
    };
}
Step directory(const std::string& name) {
    return [=](ScratchFolder& s) { fs::create_directories(s.root() / name); };
}
Step pipe(const std::string& name) {
    return [=](ScratchFolder& s) { ASSERT_EQ(mkfifo(s.path(name).c_str(), 0644), 0); };
}
Step link(const std::string& name, const std::string& target) {
    return [=](ScratchFolder& s) { fs::create_symlink(expand(target, s), s.root() / name); };
}
Step hardLink(const std::string& name, const std::string& target) {
    return [=](ScratchFolder& s) { fs::create_hard_link(s.root() / target, s.root() / name); };
}
Step text(const std::string& name, const std::string& content) {
    return [=](ScratchFolder& s) { std::ofstream(s.root() / name, std::ios::binary) << content; };
}
Step sparse(const std::string& name, uintmax_t bytes) {
    return [=](ScratchFolder& s) {
        std::ofstream(s.root() / name).close();
        fs::resize_file(s.root() / name, bytes);
    };
}
Step copy(const std::string& from, const std::string& name) {
    return [=](ScratchFolder& s) {
        fs::copy(expand(from, s), s.root() / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    };
}
Step mode(const std::string& name, fs::perms perms) {
    return [=](ScratchFolder& s) { fs::permissions(s.root() / name, perms); };
}
Step removed(const std::string& name) {
    return [=](ScratchFolder& s) { fs::remove(s.root() / name); };
}
Step script(const std::string& name, const std::string& body) {
    return [=](ScratchFolder& s) {
        fs::create_directories((s.root() / name).parent_path());
        std::ofstream(s.root() / name) << "#!/bin/sh\n" << body;
        fs::permissions(s.root() / name, fs::perms::owner_all);
    };
}
// A reader of the named pipe `name` that opens it and takes nothing.
Step readerThatTakesNothing(const std::string& name) {
    return [=](ScratchFolder& s) { ASSERT_GE(open(s.path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC), 0); };
}
// A reader of the named pipe `name` that takes `bytes` bytes and leaves.
Step readerThatLeaves(const std::string& name, size_t bytes) {
    return [=](ScratchFolder& s) {
        const int fd = open(s.path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::thread([fd, bytes] {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            char buffer[4096];
            for (size_t taken = 0; taken < bytes && std::chrono::steady_clock::now() < giveUp;) {
                pollfd ready{fd, POLLIN, 0};
                poll(&ready, 1, 100);
                const ssize_t n = read(fd, buffer, std::min(sizeof buffer, bytes - taken));
                if (n > 0) taken += size_t(n);
            }
            close(fd);
        }).detach();
    };
}
// A run of the program alone, before the row's, that must end with status 0.
Step ownRun(const std::vector<std::string>& arguments) {
    return [=](ScratchFolder& s) {
        std::vector<std::string> args{"--time", "12:00:00.00", "--dir", MERIDOVANTE_SOURCE_DIR};
        for (const std::string& a : arguments) args.push_back(expand(a, s));
        const ScratchFolder streams;
        const BinaryRun run = runBinary(MERIDOVANTE_BINARY, args, streams);
        ASSERT_EQ(run.status, 0) << run.err;
    };
}

// --- Checks of the files left ---------------------------------------------------

uint32_t le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

Check absent(const std::string& name) {
    return [=](const Left& left) {
        std::error_code ec;
        EXPECT_FALSE(fs::exists(fs::symlink_status(left.path(name), ec))) << name << " is left behind";
    };
}

// A WAV file whose header counts exactly the samples it holds, at least one.
Check wav(const std::string& name) {
    return [=](const Left& left) {
        const std::string b = left.bytes(name);
        ASSERT_GT(b.size(), 44u) << name << " holds no samples";
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(b.substr(36, 4), "data");
        EXPECT_EQ(le32(b, 4), b.size() - 8) << name << ": RIFF size";
        EXPECT_EQ(le32(b, 40), b.size() - 44) << name << ": the header's data size is not the data's";
    };
}

// A complete summary: whole lines, frames 0, 1, 2, ... in order (`lines` of
// them, or any number when 0).
Check summary(const std::string& name, size_t lines = 0) {
    return [=](const Left& left) {
        const std::string text = left.bytes(name);
        ASSERT_FALSE(text.empty()) << name;
        EXPECT_EQ(text.back(), '\n') << name << ": the last line is cut";
        const std::vector<std::string> all = testing_support::lines(text);
        for (size_t i = 0; i < all.size(); ++i) {
            // "frame N t=S.UUUUUU irq0=T vram=<16 hex digits>"
            unsigned long long frame = 0, ticks = 0;
            double t = 0;
            char hash[17] = {};
            int length = 0;
            ASSERT_EQ(std::sscanf(all[i].c_str(), "frame %llu t=%lf irq0=%llu vram=%16[0-9a-f]%n", &frame, &t, &ticks,
                                  hash, &length),
                      4)
                << "line " << i << ": " << all[i];
            ASSERT_EQ(size_t(length), all[i].size()) << all[i];
            ASSERT_EQ(std::strlen(hash), 16u) << all[i];
            ASSERT_EQ(frame, i) << all[i];
        }
        if (lines) {
            EXPECT_EQ(all.size(), lines) << name;
        }
    };
}

// A video that ffprobe reads to its end, with at least one frame.
Check matroska(const std::string& name) {
    return [=](const Left& left) {
        const std::string frames = command(
            "ffprobe -v error -count_frames -select_streams v -show_entries "
            "stream=nb_read_frames -of default=nw=1:nk=1 '" +
            left.path(name) + "' 2>&1");
        EXPECT_GT(std::atoi(frames.c_str()), 0) << name << ": ffprobe: " << frames;
        EXPECT_EQ(frames.find_first_not_of("0123456789\n"), std::string::npos) << name << ": ffprobe: " << frames;
    };
}

// A PNG file from its signature to its closing chunk; `orAbsent` lets it be missing.
Check png(const std::string& name, bool orAbsent = false) {
    return [=](const Left& left) {
        if (orAbsent && !fs::exists(left.path(name))) return;
        const std::string b = left.bytes(name);
        ASSERT_GT(b.size(), 20u) << name;
        EXPECT_EQ(b.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(b.substr(b.size() - 12, 8), std::string("\0\0\0\0IEND", 8)) << name << " is cut short";
    };
}

// A state dump of whole lines (`lines` of them, or at least one when 0).
Check dump(const std::string& name, size_t lines) {
    return [=](const Left& left) {
        const std::string b = left.bytes(name);
        ASSERT_FALSE(b.empty()) << name;
        EXPECT_EQ(b.size() % 513, 0u) << name << " ends inside a line";
        EXPECT_EQ(b.back(), '\n');
        EXPECT_EQ(b.find_first_not_of("0123456789abcdef\n"), std::string::npos);
        if (lines) {
            EXPECT_EQ(b.size() / 513, lines);
        }
    };
}

Check holds(const std::string& name, const std::string& expected) {
    return [=](const Left& left) { EXPECT_EQ(left.bytes(name), expected) << name; };
}

Check sameAs(const std::string& name, const std::string& original) {
    return [=](const Left& left) { EXPECT_EQ(left.bytes(name), left.bytes(original)) << name; };
}

// The file is one of the two, byte for byte.
Check oneOf(const std::string& name, const std::string& one, const std::string& other) {
    return [=](const Left& left) {
        const std::string b = left.bytes(name);
        EXPECT_FALSE(b.empty()) << name;
        EXPECT_TRUE(b == left.bytes(one) || b == left.bytes(other))
            << name << " is neither " << one << " nor " << other << " but a mix";
    };
}

// Standard error does not hold `text`.
Check neverSays(const std::string& text) {
    return [=](const Left& left) { EXPECT_EQ(left.run.err.find(text), std::string::npos) << left.run.err; };
}

// Every regular file of `folder` is a data file as committed; with `all`,
// every data file is there.
Check dataFiles(const std::string& folder, bool all) {
    return [=](const Left& left) {
        const fs::path made = left.path(folder), data = fs::path(MERIDOVANTE_SOURCE_DIR) / "data";
        for (const auto& entry : fs::directory_iterator(made)) {
            if (!entry.is_regular_file() || entry.is_symlink()) continue;
            const fs::path committed = data / entry.path().filename();
            EXPECT_TRUE(fs::exists(committed)) << entry.path() << " is no data file";
            EXPECT_EQ(readFile(entry.path()), readFile(committed)) << entry.path() << " is not whole";
        }
        if (!all) return;
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_TRUE(fs::exists(made / entry.path().filename())) << entry.path().filename() << " is missing";
    };
}

// --- The rows -------------------------------------------------------------------

Signal midRun(int number) { return {number}; }
// No signal. (GCC 12 at -O3 takes a row's `{}` here for an uninitialised string.)
Signal noSignal() { return midRun(0); }
Signal toGroup(int number) { return {number, "", 0, true}; }
Signal onceWritten(int number, const std::string& file, uintmax_t bytes) { return {number, file, bytes}; }

constexpr const char* kNoSpace = "No space left on device";
constexpr const char* kSecondsRule = "--seconds takes a positive number of at most 86400";
constexpr const char* kTicksRule = "--state-dump takes a tick count from 1 to 4320000 (24 hours)";

constexpr Program kMeridovante = Program::Meridovante, kRadplay = Program::Radplay, kMkdata = Program::Mkdata;

// clang-format off
const Row kRows[] = {
    // A full disk: the file is removed.
    {"summary_on_a_full_disk", kMeridovante, {"--headless", "--frames", "300", "--summary", "{full}/s.txt"}, 4,
     {"capture failed: --summary {full}/s.txt: No space left on device; removed"}, Closing::Stdout,
     {absent("{full}/s.txt")}, {fullDisk(4)}},
    {"trace_on_a_full_disk", kMeridovante, {"--headless", "--frames", "300", "--trace", "{full}/t.txt"}, 4,
     {"capture failed: --trace {full}/t.txt: No space left on device; removed"}, Closing::Stdout,
     {absent("{full}/t.txt")}, {fullDisk(4)}},
    {"wav_on_a_full_disk", kMeridovante, {"--headless", "--frames", "300", "--wav", "{full}/w.wav"}, 4,
     {"capture failed: --wav {full}/w.wav: No space left on device; removed"}, Closing::Stdout,
     {absent("{full}/w.wav")}, {fullDisk(4)}},
    {"opl_log_on_a_full_disk", kMeridovante, {"--headless", "--frames", "300", "--opl-log", "{full}/o.txt"}, 4,
     {"capture failed: --opl-log {full}/o.txt: No space left on device; removed"}, Closing::Stdout,
     {absent("{full}/o.txt")}, {fullDisk(4)}},
    {"screenshot_on_a_full_disk", kMeridovante, {"--headless", "--frames", "2100", "--screenshot", "2100:{full}/s.png"}, 4,
     {"capture failed: --screenshot 2100:{full}/s.png: No space left on device; removed"}, Closing::Stdout,
     {absent("{full}/s.png")}, {fullDisk(4)}},
    {"vram_dump_on_a_full_disk", kMeridovante, {"--headless", "--frames", "30", "--dump-vram", "10:{full}/v.bin"}, 4,
     {"capture failed: --dump-vram 10:{full}/v.bin: No space left on device; removed"}, Closing::Stdout,
     {absent("{full}/v.bin")}, {fullDisk(4)}},
    {"record_on_a_full_disk", kMeridovante, {"--record", "{full}/r.mkv", "--frames", "300"}, 4,
     {"capture failed: --record {full}/r.mkv: ", kNoSpace, "; removed"}, Closing::None,
     {absent("{full}/r.mkv")}, {fullDisk(4)}},
    // /dev/full: the device stays.
    {"summary_to_dev_full", kMeridovante, {"--headless", "--frames", "300", "--summary", "/dev/full"}, 4,
     {"capture failed: --summary /dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"trace_to_dev_full", kMeridovante, {"--headless", "--frames", "300", "--trace", "/dev/full"}, 4,
     {"capture failed: --trace /dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"wav_to_dev_full", kMeridovante, {"--headless", "--frames", "300", "--wav", "/dev/full"}, 4,
     {"capture failed: --wav /dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"opl_log_to_dev_full", kMeridovante, {"--headless", "--frames", "300", "--opl-log", "/dev/full"}, 4,
     {"capture failed: --opl-log /dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"screenshot_to_dev_full", kMeridovante, {"--headless", "--frames", "30", "--screenshot", "10:/dev/full"}, 4,
     {"capture failed: --screenshot 10:/dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"vram_dump_to_dev_full", kMeridovante, {"--headless", "--frames", "30", "--dump-vram", "10:/dev/full"}, 4,
     {"capture failed: --dump-vram 10:/dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"record_to_dev_full", kMeridovante, {"--record", "{dir}/full.mkv", "--frames", "300"}, 4,
     {"capture failed: --record {dir}/full.mkv: ", kNoSpace}, Closing::None, {}, {link("full.mkv", "/dev/full")}},
    // A missing folder.
    {"summary_in_a_missing_folder", kMeridovante, {"--headless", "--frames", "30", "--summary", "{dir}/none/s.txt"}, 4,
     {"capture failed: --summary {dir}/none/s.txt: No such file or directory"}, Closing::Stdout, {}},
    {"trace_in_a_missing_folder", kMeridovante, {"--headless", "--frames", "30", "--trace", "{dir}/none/t.txt"}, 4,
     {"capture failed: --trace {dir}/none/t.txt: No such file or directory"}, Closing::Stdout, {}},
    {"wav_in_a_missing_folder", kMeridovante, {"--headless", "--frames", "30", "--wav", "{dir}/none/w.wav"}, 4,
     {"capture failed: --wav {dir}/none/w.wav: No such file or directory"}, Closing::Stdout, {}},
    {"opl_log_in_a_missing_folder", kMeridovante, {"--headless", "--frames", "30", "--opl-log", "{dir}/none/o.txt"}, 4,
     {"capture failed: --opl-log {dir}/none/o.txt: No such file or directory"}, Closing::Stdout, {}},
    {"screenshot_in_a_missing_folder", kMeridovante,
     {"--headless", "--frames", "30", "--screenshot", "10:{dir}/none/s.png"}, 4,
     {"capture failed: --screenshot 10:{dir}/none/s.png: No such file or directory"}, Closing::Stdout, {}},
    {"vram_dump_in_a_missing_folder", kMeridovante,
     {"--headless", "--frames", "30", "--dump-vram", "10:{dir}/none/v.bin"}, 4,
     {"capture failed: --dump-vram 10:{dir}/none/v.bin: No such file or directory"}, Closing::Stdout, {}},
    {"record_in_a_missing_folder", kMeridovante, {"--record", "{dir}/none/r.mkv", "--frames", "30"}, 4,
     {"capture failed: --record {dir}/none/r.mkv: No such file or directory"}, Closing::None, {}},
    // A named pipe that nobody reads is refused before the run: writing to it would wait for a reader for good.
    {"wav_to_a_pipe_nobody_reads", kMeridovante, {"--headless", "--wav", "{dir}/p"}, 2,
     {"meridovante: --wav {dir}/p: a named pipe with no reader\n"}, Closing::None, {}, {pipe("p")}},
    {"summary_to_a_pipe_nobody_reads", kMeridovante, {"--headless", "--summary", "{dir}/p"}, 2,
     {"meridovante: --summary {dir}/p: a named pipe with no reader\n"}, Closing::None, {}, {pipe("p")}},
    {"trace_to_a_pipe_nobody_reads", kMeridovante, {"--headless", "--trace", "{dir}/p"}, 2,
     {"meridovante: --trace {dir}/p: a named pipe with no reader\n"}, Closing::None, {}, {pipe("p")}},
    {"opl_log_to_a_pipe_nobody_reads", kMeridovante, {"--headless", "--opl-log", "{dir}/p"}, 2,
     {"meridovante: --opl-log {dir}/p: a named pipe with no reader\n"}, Closing::None, {}, {pipe("p")}},
    {"opl_ticks_to_a_pipe_nobody_reads", kMeridovante, {"--headless", "--opl-ticks", "{dir}/p"}, 2,
     {"meridovante: --opl-ticks {dir}/p: a named pipe with no reader\n"}, Closing::None, {}, {pipe("p")}},
    {"screenshot_to_a_pipe_nobody_reads", kMeridovante, {"--headless", "--screenshot", "10:{dir}/p"}, 2,
     {"meridovante: --screenshot 10:{dir}/p: a named pipe with no reader\n"}, Closing::None, {}, {pipe("p")}},
    {"vram_dump_to_a_pipe_nobody_reads", kMeridovante, {"--headless", "--dump-vram", "10:{dir}/p"}, 2,
     {"meridovante: --dump-vram 10:{dir}/p: a named pipe with no reader\n"}, Closing::None, {}, {pipe("p")}},
    {"record_to_a_pipe_nobody_reads", kMeridovante, {"--record", "{dir}/p.mkv"}, 2,
     {"meridovante: --record {dir}/p.mkv: a named pipe with no reader\n"}, Closing::None, {}, {pipe("p.mkv")}},
    // A pipe whose reader stops taking, or leaves, fails its capture; the show goes on.
    {"summary_to_a_pipe_whose_reader_takes_nothing", kMeridovante, {"--headless", "--summary", "{dir}/p"}, 4,
     {"capture failed: --summary {dir}/p: its reader took nothing for 5 s\n"}, Closing::Stdout, {},
     {pipe("p"), readerThatTakesNothing("p")}},
    {"trace_to_a_pipe_whose_reader_leaves", kMeridovante, {"--headless", "--frames", "300", "--trace", "{dir}/p"}, 4,
     {"capture failed: --trace {dir}/p: Broken pipe\n"}, Closing::Stdout, {}, {pipe("p"), readerThatLeaves("p", 1 << 16)}},
    // Frames the run never reaches: refused before it, or reported after it.
    {"screenshot_past_the_show", kMeridovante, {"--headless", "--screenshot", "9999:{dir}/f.png"}, 2,
     {"--screenshot 9999:{dir}/f.png: frame 9999 is never reached (the show ends after frame 5689)"}, Closing::None,
     {absent("{dir}/f.png")}},
    {"vram_dump_past_the_frames", kMeridovante, {"--headless", "--frames", "300", "--dump-vram", "400:{dir}/v.bin"}, 2,
     {"--dump-vram 400:{dir}/v.bin: frame 400 is never reached (--frames 300 ends the run after that frame)"},
     Closing::None, {absent("{dir}/v.bin")}},
    {"record_starting_past_the_show", kMeridovante, {"--record", "{dir}/r.mkv", "--start-frame", "5690"}, 2,
     {"--start-frame 5690: frame 5690 is never reached (the show ends after frame 5689)"}, Closing::None,
     {absent("{dir}/r.mkv")}},
    {"screenshot_after_an_interrupted_end", kMeridovante,
     {"--headless", "--summary", "{fifo}", "--screenshot", "5000:{dir}/late.png"}, 143,
     {"capture failed: --screenshot 5000:{dir}/late.png: the run ended after frame "}, Closing::Stdout,
     {summary("{fifo}"), absent("{dir}/late.png")}, {}, midRun(SIGTERM)},
    // Two outputs on one file.
    {"wav_and_summary_on_one_path", kMeridovante, {"--headless", "--wav", "{dir}/x", "--summary", "{dir}/./x"}, 2,
     {"--wav {dir}/x and --summary {dir}/./x are the same file"}, Closing::None, {absent("{dir}/x")}},
    {"wav_and_record_on_one_path", kMeridovante, {"--record", "{dir}/w.mkv", "--wav", "{dir}/w.mkv"}, 2,
     {"--wav {dir}/w.mkv and --record {dir}/w.mkv are the same file"}, Closing::None, {absent("{dir}/w.mkv")}},
    {"wav_to_the_closing_texts_stream", kMeridovante, {"--headless", "--wav", "/dev/stdout"}, 2,
     {"--wav /dev/stdout and the closing text (standard output) are the same file"}, Closing::None, {}},
    {"summary_and_trace_on_hard_links", kMeridovante, {"--headless", "--summary", "{dir}/a", "--trace", "{dir}/b"}, 2,
     {"--summary {dir}/a and --trace {dir}/b are the same file"}, Closing::None, {},
     {text("a", ""), hardLink("b", "a")}},
    {"wav_on_a_link_to_the_summary", kMeridovante, {"--headless", "--summary", "{dir}/a", "--wav", "{dir}/l"}, 2,
     {"--wav {dir}/l and --summary {dir}/a are the same file"}, Closing::None, {},
     {text("a", ""), link("l", "{dir}/a")}},
    {"two_screenshots_on_one_path", kMeridovante,
     {"--headless", "--screenshot", "10:{dir}/s.png", "--screenshot", "20:s.png"}, 2,
     {"--screenshot 10:{dir}/s.png and --screenshot 20:s.png are the same file"}, Closing::None,
     {absent("{dir}/s.png")}},
    {"the_null_device_takes_any_number", kMeridovante,
     {"--headless", "--frames", "30", "--summary", "/dev/null", "--trace", "/dev/null"}, 0, {}, Closing::Stdout, {}},
    // Two runs at once on one name, with other adapters: each file is one run's own, whole.
    {"two_runs_on_one_name", kMeridovante,
     {"--headless", "--frames", "600", "--adapter", "cga", "--wav", "{dir}/w.wav", "--trace", "{dir}/t.txt"}, 0, {},
     Closing::Stdout,
     {oneOf("{dir}/w.wav", "{dir}/cga.wav", "{dir}/vga.wav"), oneOf("{dir}/t.txt", "{dir}/cga.txt", "{dir}/vga.txt")},
     {ownRun({"--headless", "--frames", "600", "--adapter", "cga", "--wav", "{dir}/cga.wav", "--trace", "{dir}/cga.txt"}),
      ownRun({"--headless", "--frames", "600", "--adapter", "vga", "--wav", "{dir}/vga.wav", "--trace", "{dir}/vga.txt"})},
     {}, Environment::Plain, {},
     {"--headless", "--frames", "600", "--adapter", "vga", "--wav", "{dir}/w.wav", "--trace", "{dir}/t.txt"}},
    // Names for --record: a local Matroska file, or "-" for standard output.
    {"record_to_a_pipe_protocol", kMeridovante, {"--record", "pipe:1"}, 2, {"--record writes Matroska"}, Closing::None, {}},
    {"record_to_an_ffmpeg_option", kMeridovante, {"--record", "-y"}, 2, {"--record writes Matroska"}, Closing::None, {}},
    {"record_to_another_format", kMeridovante, {"--record", "{dir}/x.avi"}, 2, {"--record writes Matroska"},
     Closing::None, {absent("{dir}/x.avi")}},
    {"record_to_a_url_is_a_local_name", kMeridovante, {"--record", "tcp://127.0.0.1:9/x.mkv", "--frames", "30"}, 4,
     {"capture failed: --record tcp://127.0.0.1:9/x.mkv: No such file or directory"}, Closing::None, {}},
    {"record_to_a_name_with_a_colon", kMeridovante, {"--record", "12:00.mkv", "--frames", "30"}, 0,
     {"recorded 31 frames"}, Closing::Stdout, {matroska("{dir}/12:00.mkv")}},
    {"record_to_standard_output", kMeridovante, {"--record", "-", "--frames", "30"}, 0, {"recorded 31 frames"},
     Closing::Stderr, {matroska("{stdout}")}},
    {"record_to_a_closed_standard_output", kMeridovante, {"--record", "-", "--frames", "300"}, 4,
     {"capture failed: --record -: ffmpeg"}, Closing::None, {}, {}, {}, Environment::ClosedStdout},
    // A recording is one only when ffmpeg ended well and left a Matroska file.
    {"record_whose_ffmpeg_writes_nothing", kMeridovante, {"--record", "{dir}/r.mkv", "--frames", "100"}, 4,
     {"capture failed: --record {dir}/r.mkv: ffmpeg wrote nothing; ffmpeg ended with status 0; removed\n"},
     Closing::Stdout, {absent("{dir}/r.mkv"), neverSays("recorded ")},
     {script("bin/ffmpeg", "cat <&3 >/dev/null &\ncat <&4 >/dev/null\nwait\n")}, {}, Environment::StandInFfmpeg},
    // It ends once its inputs have, leaving behind a process that would write the file later.
    {"record_whose_ffmpeg_daemonises", kMeridovante, {"--record", "{dir}/r.mkv", "--frames", "100"}, 4,
     {"capture failed: --record {dir}/r.mkv: ffmpeg wrote nothing; ffmpeg ended with status 0; removed\n"},
     Closing::Stdout, {absent("{dir}/r.mkv"), neverSays("recorded ")},
     {script("bin/ffmpeg", "d=$(dirname \"$0\")\n(cat <&3 >/dev/null & cat <&4 >/dev/null; wait; touch \"$d/read\"; "
                           "sleep 30) &\nuntil [ -e \"$d/read\" ]; do sleep 0.01; done\nexit 0\n")},
     {}, Environment::StandInFfmpeg},
    {"record_whose_ffmpeg_writes_no_matroska", kMeridovante, {"--record", "{dir}/r.mkv", "--frames", "100"}, 4,
     {"capture failed: --record {dir}/r.mkv: ffmpeg wrote no Matroska file; ffmpeg ended with status 0; removed\n"},
     Closing::Stdout, {absent("{dir}/r.mkv"), neverSays("recorded ")},
     {script("bin/ffmpeg",
             "for out; do :; done\ncat <&3 >/dev/null &\ncat <&4 >/dev/null\nwait\necho no video >\"${out#file:}\"\n")},
     {}, Environment::StandInFfmpeg},
    // Front-ends asked for by name that cannot start; options that would do nothing.
    {"window_without_a_display", kMeridovante, {"--window", "--frames", "30"}, 2,
     {"cannot show the demo in a window (no display)"}, Closing::None, {}, {}, {}, Environment::NoDisplay},
    {"terminal_without_a_terminal", kMeridovante, {"--terminal", "--frames", "30"}, 2,
     {"cannot show the demo in the terminal (no terminal to draw on)"}, Closing::None, {}, {}, {},
     Environment::NoTerminal},
    {"full_screen_headless", kMeridovante, {"--headless", "--fullscreen"}, 2, {"--fullscreen is for the window"},
     Closing::None, {}},
    {"ega_switch_on_vga", kMeridovante, {"--headless", "--ega-switch", "3"}, 2, {"--ega-switch sets the EGA's switches"},
     Closing::None, {}},
    // Signals in the middle of a run end it the normal way: closing text, every file whole.
    {"sigint_headless", kMeridovante, {"--headless", "--summary", "{fifo}"}, 130, {}, Closing::Stdout,
     {summary("{fifo}")}, {}, midRun(SIGINT)},
    {"sigterm_headless", kMeridovante, {"--headless", "--summary", "{fifo}"}, 143, {}, Closing::Stdout,
     {summary("{fifo}")}, {}, midRun(SIGTERM)},
    {"sighup_headless", kMeridovante, {"--headless", "--summary", "{fifo}"}, 129, {}, Closing::Stdout,
     {summary("{fifo}")}, {}, midRun(SIGHUP)},
    {"sigint_during_wav", kMeridovante, {"--headless", "--summary", "{fifo}", "--wav", "{dir}/w.wav"}, 130, {},
     Closing::Stdout, {summary("{fifo}"), wav("{dir}/w.wav")}, {}, midRun(SIGINT)},
    {"sigterm_during_wav", kMeridovante, {"--headless", "--summary", "{fifo}", "--wav", "{dir}/w.wav"}, 143, {},
     Closing::Stdout, {summary("{fifo}"), wav("{dir}/w.wav")}, {}, midRun(SIGTERM)},
    {"sighup_during_wav", kMeridovante, {"--headless", "--summary", "{fifo}", "--wav", "{dir}/w.wav"}, 129, {},
     Closing::Stdout, {summary("{fifo}"), wav("{dir}/w.wav")}, {}, midRun(SIGHUP)},
    {"sigint_during_record", kMeridovante, {"--record", "{dir}/r.mkv", "--summary", "{fifo}"}, 130, {"recorded "},
     Closing::Stdout, {summary("{fifo}"), matroska("{dir}/r.mkv")}, {}, midRun(SIGINT)},
    {"sigterm_during_record", kMeridovante, {"--record", "{dir}/r.mkv", "--summary", "{fifo}"}, 143, {"recorded "},
     Closing::Stdout, {summary("{fifo}"), matroska("{dir}/r.mkv")}, {}, midRun(SIGTERM)},
    {"sighup_during_record", kMeridovante, {"--record", "{dir}/r.mkv", "--summary", "{fifo}"}, 129, {"recorded "},
     Closing::Stdout, {summary("{fifo}"), matroska("{dir}/r.mkv")}, {}, midRun(SIGHUP)},
    {"sighup_in_the_terminal", kMeridovante, {"--terminal", "--mute", "--summary", "{fifo}"}, 129, {},
     Closing::Terminal, {summary("{fifo}")}, {}, midRun(SIGHUP), Environment::Terminal},
    // An F12 screenshot that cannot be written is a capture that failed.
    {"f12_in_a_read_only_folder", kMeridovante, {"--terminal", "--mute", "--frames", "200"}, 4,
     {"meridovante: capture failed: F12 ./shot0000.png: Permission denied\n"}, Closing::Terminal,
     {absent("{dir}/ro/shot0000.png")}, {directory("ro"), mode("ro", fs::perms::owner_read | fs::perms::owner_exec)},
     noSignal(), Environment::UnprivilegedTerminal, "ro", {}, "\x1b[24~"},
    // SIGKILL, which nothing can catch, leaves the old file at a capture's name as it was; any
    // other signal that ends the process at once takes the temporary files with it.
    {"sigkill_during_wav", kMeridovante, {"--headless", "--wav", "{dir}/w.wav"}, 137, {}, Closing::None,
     {holds("{dir}/w.wav", "old")}, {text("w.wav", "old")}, onceWritten(SIGKILL, ".w.wav.partial-", 1 << 20)},
    {"sigkill_during_summary", kMeridovante, {"--headless", "--summary", "{dir}/s.txt"}, 137, {}, Closing::None,
     {holds("{dir}/s.txt", "old")}, {text("s.txt", "old")}, onceWritten(SIGKILL, ".s.txt.partial-", 1 << 16)},
    {"sigkill_during_trace", kMeridovante, {"--headless", "--trace", "{dir}/t.txt"}, 137, {}, Closing::None,
     {absent("{dir}/t.txt")}, {}, onceWritten(SIGKILL, ".t.txt.partial-", 1 << 20)},
    {"sigkill_during_record", kMeridovante, {"--record", "{dir}/r.mkv"}, 137, {}, Closing::None,
     {holds("{dir}/r.mkv", "old")}, {text("r.mkv", "old")}, onceWritten(SIGKILL, ".r.mkv.partial-", 1 << 16)},
    {"sigquit_during_wav", kMeridovante, {"--headless", "--wav", "{dir}/w.wav"}, 131, {}, Closing::None,
     {holds("{dir}/w.wav", "old")}, {text("w.wav", "old")}, onceWritten(SIGQUIT, ".w.wav.partial-", 1 << 20)},
    {"ctrl_c_to_the_process_group_during_record", kMeridovante, {"--record", "{dir}/r.mkv", "--summary", "{fifo}"},
     130, {"recorded "}, Closing::Stdout, {summary("{fifo}"), matroska("{dir}/r.mkv")}, {}, toGroup(SIGINT)},
    // A closed standard output is no error: the run ends with its own status.
    {"standard_output_closed", kMeridovante, {"--headless", "--summary", "{dir}/s.txt"}, 0, {}, Closing::None,
     {summary("{dir}/s.txt", 5690)}, {}, {}, Environment::ClosedStdout},
    // Data files the host cannot read load as missing, each named once.
    {"data_file_is_a_link_loop", kMeridovante, {"--headless", "--frames", "30", "--dir", "{dir}"}, 0,
     {"meridovante: warning: {dir}/data/logo2.cga cannot be read (Too many levels of symbolic links); taken as missing"},
     Closing::Stdout, {}, {copy("{data}", "data"), removed("data/logo2.cga"), link("data/logo2.cga", "logo2.cga")}},
    {"data_file_is_a_named_pipe", kMeridovante, {"--headless", "--frames", "30", "--dir", "{dir}"}, 0,
     {"meridovante: warning: {dir}/data/mickey.cga cannot be read (a named pipe, not a file)"},
     Closing::Stdout, {}, {copy("{data}", "data"), removed("data/mickey.cga"), pipe("data/mickey.cga")}},
    {"data_file_unreadable", kMeridovante, {"--headless", "--frames", "30", "--dir", "{dir}"}, 0,
     {"meridovante: warning: {dir}/data/qx-vorel.cga cannot be read (Permission denied)"},
     Closing::Stdout, {}, {copy("{data}", "data"), mode("data/qx-vorel.cga", fs::perms::none)}, {},
     Environment::Unprivileged},
    {"data_folder_unreadable", kMeridovante, {"--headless", "--frames", "30", "--dir", "{dir}"}, 0,
     {"meridovante: warning: {dir}/data/morvenda.rad cannot be read (Permission denied); taken as missing"},
     Closing::Stdout, {}, {copy("{data}", "data"), mode("data", fs::perms::none)}, {}, Environment::Unprivileged},

    // radplay: the tune.
    {"tune_is_a_directory", kRadplay, {"{dir}"}, 1,
     {"radplay: cannot read {dir}: a directory, not a file"}, Closing::None, {}},
    {"tune_is_dev_zero", kRadplay, {"/dev/zero", "--state-dump", "1", "{dir}/out.txt"}, 1,
     {"radplay: cannot read /dev/zero: a device, not a file"}, Closing::None, {absent("{dir}/out.txt")}},
    {"tune_is_a_named_pipe", kRadplay, {"{dir}/t.rad"}, 1,
     {"radplay: cannot read {dir}/t.rad: a named pipe, not a file"}, Closing::None, {}, {pipe("t.rad")}},
    {"tune_is_a_link_loop", kRadplay, {"{dir}/t.rad"}, 1,
     {"radplay: cannot read {dir}/t.rad: Too many levels of symbolic links"}, Closing::None, {},
     {link("t.rad", "t.rad")}},
    {"tune_of_one_gigabyte", kRadplay, {"{dir}/t.rad"}, 1,
     {"radplay: cannot read {dir}/t.rad: larger than 65535 bytes"}, Closing::None, {}, {sparse("t.rad", 1u << 30)}},
    {"tune_missing", kRadplay, {"{dir}/t.rad"}, 1,
     {"radplay: cannot read {dir}/t.rad: No such file or directory"}, Closing::None, {}},
    {"tune_is_no_tune", kRadplay, {"{dir}/t.rad", "--state-dump", "1", "{dir}/out.txt"}, 1,
     {"radplay: {dir}/t.rad is not a RAD 1.0 tune"}, Closing::None, {absent("{dir}/out.txt")},
     {text("t.rad", "not a tune")}},
    // radplay: the command line.
    {"negative_ticks", kRadplay, {"{tune}", "--state-dump", "-5", "{dir}/out.txt"}, 2, {kTicksRule}, Closing::None,
     {absent("{dir}/out.txt")}},
    {"no_ticks", kRadplay, {"{tune}", "--state-dump", "0", "{dir}/out.txt"}, 2, {kTicksRule}, Closing::None, {}},
    {"ticks_past_24_hours", kRadplay, {"{tune}", "--state-dump", "4320001", "{dir}/out.txt"}, 2, {kTicksRule},
     Closing::None, {}},
    {"ticks_past_64_bits", kRadplay, {"{tune}", "--state-dump", "18446744073709551621", "{dir}/out.txt"}, 2,
     {kTicksRule}, Closing::None, {}},
    {"ticks_with_a_sign", kRadplay, {"{tune}", "--state-dump", "+3", "{dir}/out.txt"}, 2, {kTicksRule},
     Closing::None, {}},
    {"negative_seconds", kRadplay, {"{tune}", "--seconds", "-1"}, 2, {kSecondsRule}, Closing::None, {}},
    {"seconds_not_a_number", kRadplay, {"{tune}", "--seconds", "nan"}, 2, {kSecondsRule}, Closing::None, {}},
    {"seconds_past_a_wav_file", kRadplay, {"{tune}", "--wav", "{dir}/out.wav", "--seconds", "43200"}, 2,
     {"radplay: --seconds with --wav is at most 43195: a WAV file holds no more"}, Closing::None,
     {absent("{dir}/out.wav")}},
    {"wav_without_a_file", kRadplay, {"{tune}", "--wav"}, 2, {"radplay: --wav needs a file"}, Closing::None, {}},
    {"wav_followed_by_an_option", kRadplay, {"{tune}", "--wav", "--seconds", "1"}, 2,
     {"radplay: --wav needs a file"}, Closing::None, {}},
    {"wav_without_seconds", kRadplay, {"{tune}", "--wav", "{dir}/out.wav"}, 2, {"radplay: --wav needs --seconds"},
     Closing::None, {absent("{dir}/out.wav")}},
    {"seconds_with_a_state_dump", kRadplay, {"{tune}", "--state-dump", "5", "{dir}/o.txt", "--seconds", "1"}, 2,
     {"radplay: --seconds does nothing with --state-dump"}, Closing::None, {absent("{dir}/o.txt")}},
    {"output_is_the_tune", kRadplay, {"{dir}/t.rad", "--state-dump", "5", "{dir}/t.rad"}, 1,
     {"radplay: {dir}/t.rad is the tune itself"}, Closing::None, {sameAs("{dir}/t.rad", "{tune}")},
     {copy("{tune}", "t.rad")}},
    // radplay: the output.
    {"wav_to_dev_full", kRadplay, {"{tune}", "--wav", "/dev/full", "--seconds", "1"}, 1,
     {"radplay: cannot write /dev/full: a device, not a file"}, Closing::None, {}},
    {"wav_to_a_directory", kRadplay, {"{tune}", "--wav", "{dir}", "--seconds", "1"}, 1,
     {"radplay: cannot write {dir}: a directory, not a file"}, Closing::None, {}},
    {"wav_in_a_missing_folder", kRadplay, {"{tune}", "--wav", "{dir}/no/out.wav", "--seconds", "1"}, 1,
     {"radplay: cannot write {dir}/no/out.wav: No such file or directory"}, Closing::None, {}},
    {"wav_on_a_full_disk", kRadplay, {"{tune}", "--wav", "{full}/out.wav", "--seconds", "10"}, 1,
     {"radplay: cannot write {full}/out.wav: No space left on device"}, Closing::None,
     {holds("{full}/out.wav", "old")}, {fullDisk(256), text("full/out.wav", "old")}},
    {"state_dump_to_dev_full", kRadplay, {"{tune}", "--state-dump", "100", "/dev/full"}, 1,
     {"radplay: cannot write /dev/full: No space left on device"}, Closing::None, {}},
    {"state_dump_on_a_full_disk", kRadplay, {"{tune}", "--state-dump", "2000", "{full}/out.txt"}, 1,
     {"radplay: cannot write {full}/out.txt: No space left on device"}, Closing::None,
     {absent("{full}/out.txt")}, {fullDisk(256)}},
    {"state_dump_to_a_reader_that_is_gone", kRadplay, {"{tune}", "--state-dump", "1000", "-"}, 1,
     {"radplay: cannot write standard output: Broken pipe"}, Closing::None, {}, {}, {}, Environment::ClosedStdout},
    {"wav_whole", kRadplay, {"{tune}", "--wav", "{dir}/out.wav", "--seconds", "2"}, 0, {}, Closing::None,
     {wav("{dir}/out.wav")}},
    {"state_dump_whole", kRadplay, {"{tune}", "--state-dump", "50", "{dir}/out.txt"}, 0, {}, Closing::None,
     {dump("{dir}/out.txt", 50)}},
    // radplay: signals end the replay at the next step with the output finished.
    {"sigint_during_wav", kRadplay, {"{tune}", "--wav", "{dir}/out.wav", "--seconds", "43000"}, 130,
     {"radplay: interrupted after"}, Closing::None, {wav("{dir}/out.wav")}, {},
     onceWritten(SIGINT, ".out.wav.partial-", 1 << 20)},
    {"sighup_during_wav", kRadplay, {"{tune}", "--wav", "{dir}/out.wav", "--seconds", "43000"}, 129,
     {"radplay: interrupted after"}, Closing::None, {wav("{dir}/out.wav")}, {},
     onceWritten(SIGHUP, ".out.wav.partial-", 1 << 20)},
    {"sigterm_during_state_dump", kRadplay, {"{tune}", "--state-dump", "4320000", "{dir}/out.txt"}, 143,
     {"radplay: interrupted after"}, Closing::None, {dump("{dir}/out.txt", 0)}, {},
     onceWritten(SIGTERM, ".out.txt.partial-", 1 << 20)},

    // mkdata.
    {"out_without_a_folder", kMkdata, {"--out"}, 2, {"mkdata: --out needs a folder"}, Closing::None, {}},
    {"out_followed_by_an_option", kMkdata, {"--out", "--preview", "{dir}/p.png"}, 2, {"mkdata: --out needs a folder"},
     Closing::None, {absent("{dir}/p.png")}},
    {"preview_without_a_file", kMkdata, {"--out", "{dir}/out", "--preview"}, 2, {"mkdata: --preview needs a file"},
     Closing::None, {absent("{dir}/out")}},
    {"out_is_a_file", kMkdata, {"--out", "{dir}/out"}, 1, {"mkdata: cannot create {dir}/out"}, Closing::None,
     {holds("{dir}/out", "x")}, {text("out", "x")}},
    {"data_file_is_a_directory", kMkdata, {"--out", "{dir}/out"}, 1,
     {"mkdata: cannot write {dir}/out/plasma0.bin: a directory, not a file"}, Closing::None,
     {dataFiles("{dir}/out", false)}, {directory("out/plasma0.bin")}},
    {"data_file_is_a_named_pipe", kMkdata, {"--out", "{dir}/out"}, 1,
     {"mkdata: cannot write {dir}/out/keftales.bin: a named pipe, not a file"}, Closing::None,
     {dataFiles("{dir}/out", false)}, {directory("out"), pipe("out/keftales.bin")}},
    {"data_file_links_to_dev_full", kMkdata, {"--out", "{dir}/out"}, 1,
     {"mkdata: cannot write {dir}/out/morvenda.rad: a device, not a file"}, Closing::None,
     {dataFiles("{dir}/out", false)}, {directory("out"), link("out/morvenda.rad", "/dev/full")}},
    {"out_on_a_full_disk", kMkdata, {"--out", "{full}"}, 1, {"mkdata: cannot write {full}/"}, Closing::None,
     {dataFiles("{full}", false)}, {fullDisk(100)}},
    {"out_on_a_full_disk_keeps_the_old_files", kMkdata, {"--out", "{full}"}, 1, {kNoSpace}, Closing::None,
     {dataFiles("{full}", true)}, {fullDisk(300), copy("{data}", "full")}},
    {"preview_to_dev_full", kMkdata, {"--out", "{dir}/out", "--preview", "/dev/full"}, 1,
     {"mkdata: cannot write /dev/full: a device, not a file"}, Closing::None, {dataFiles("{dir}/out", true)}},
    {"preview_in_a_missing_folder", kMkdata, {"--out", "{dir}/out", "--preview", "{dir}/no/p.png"}, 1,
     {"mkdata: cannot write {dir}/no/p.png: No such file or directory"}, Closing::None,
     {dataFiles("{dir}/out", true)}},
    {"preview_over_a_data_file", kMkdata, {"--out", "{dir}/out", "--preview", "{dir}/out/plasma1.bin"}, 1,
     {"it is a file of the data folder"}, Closing::None, {dataFiles("{dir}/out", true)}},
    {"icon_of_a_negative_size", kMkdata, {"--icon", "-5", "{dir}/i.png"}, 2,
     {"mkdata: --icon takes a size from 16 to 512 pixels, not '-5'"}, Closing::None, {absent("{dir}/i.png")}},
    {"icon_without_a_file", kMkdata, {"--icon", "32"}, 2, {"mkdata: --icon needs a size and a file"},
     Closing::None, {}},
    {"icon_to_dev_full", kMkdata, {"--icon", "32", "/dev/full"}, 1,
     {"mkdata: cannot write /dev/full: a device, not a file"}, Closing::None, {}},
    {"icon_on_a_full_disk", kMkdata, {"--icon", "512", "{full}/i.png"}, 1, {"mkdata: cannot write {full}/i.png: "},
     Closing::None, {holds("{full}/i.png", "old")}, {fullDisk(4), text("full/i.png", "old")}},
    {"whole", kMkdata, {"--out", "{dir}/out", "--preview", "{dir}/p.png"}, 0, {}, Closing::None,
     {dataFiles("{dir}/out", true), png("{dir}/p.png")}},
    // Sent once the data files are written, while the preview is drawn (about a quarter of a second).
    {"sigint_during_the_preview", kMkdata, {"--out", "{dir}/out", "--preview", "{dir}/p.png"}, 130, {},
     Closing::None, {dataFiles("{dir}/out", true), png("{dir}/p.png", true)}, {},
     onceWritten(SIGINT, "out/morvenda.rad", 7126)},
};
// clang-format on

const char* programName(Program program) {
    switch (program) {
        case Program::Meridovante: return "meridovante";
        case Program::Radplay: return "radplay";
        case Program::Mkdata: return "mkdata";
    }
    return "";
}

// The program's binary and the arguments every run of it gets: meridovante
// starts at a fixed time of day and, unless the row names a folder, reads
// the committed data.
std::pair<std::string, std::vector<std::string>> commandOf(const Row& row) {
    switch (row.program) {
        case Program::Meridovante: {
            std::vector<std::string> args{"--time", "12:00:00.00"};
            if (std::find(row.args.begin(), row.args.end(), "--dir") == row.args.end())
                args.insert(args.end(), {"--dir", MERIDOVANTE_SOURCE_DIR});
            return {MERIDOVANTE_BINARY, args};
        }
        case Program::Radplay: return {RADPLAY_BINARY, {}};
        case Program::Mkdata: return {MKDATA_BINARY, {}};
    }
    return {};
}

// Whether a file of `scratch` whose path holds `signal.file` has `signal.bytes` bytes.
bool written(const ScratchFolder& scratch, const Signal& signal) {
    std::error_code ec;
    for (auto i = fs::recursive_directory_iterator(scratch.root(), ec); !ec && i != fs::recursive_directory_iterator();
         i.increment(ec)) {
        if (i->path().string().find(signal.file) == std::string::npos) continue;
        std::error_code sizeError;
        if (i->is_regular_file(sizeError) && i->file_size(sizeError) >= signal.bytes && !sizeError) return true;
    }
    return false;
}

class Ending : public testing::TestWithParam<Row> {
protected:
    ScratchFolder scratch_;           // the row's files
    ScratchFolder streams_;           // the run's standard output and error
    ScratchFolder alongsideStreams_;  // those of the run beside it
};

TEST_P(Ending, StatusMessagesAndEveryFileLeftBehind) {
    const Row& row = GetParam();
    for (const Step& step : row.fixture) {
        step(scratch_);
        if (HasFatalFailure() || IsSkipped()) return;
    }
    auto [binary, args] = commandOf(row);
    for (const std::string& a : row.args) args.push_back(expand(a, scratch_));

    RunSetup setup;
    setup.folder = (scratch_.root() / row.folder).string();
    setup.typed = row.typed;
    setup.timeoutSeconds = 120;  // long enough for any row in the sanitizer build
    for (const std::string& a : row.args)
        if (a == "{fifo}") setup.fifo = expand(a, scratch_);
    setup.signal = row.signal.number;
    setup.signalGroup = row.signal.toGroup;
    if (row.signal.file.empty()) {
        setup.signalWhen = fifoLines(200);
    } else {
        setup.signalWhen = [&](const WatchedRun&) { return written(scratch_, row.signal); };
    }
    switch (row.environment) {
        case Environment::Plain: break;
        case Environment::NoDisplay: setup.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}; break;
        case Environment::NoTerminal: setup.newSession = true; break;
        case Environment::ClosedStdout: setup.closedStdout = true; break;
        case Environment::Terminal: setup.terminal = true; break;
        case Environment::Unprivileged: setup.unprivileged = true; break;
        case Environment::UnprivilegedTerminal: setup.unprivileged = setup.terminal = true; break;
        case Environment::StandInFfmpeg: setup.setEnvironment = {{"PATH", pathWithFirst(scratch_.path("bin"))}}; break;
    }
    // A second run beside this one, started first.
    std::future<BinaryRun> alongside;
    if (!row.alongside.empty()) {
        std::vector<std::string> second = commandOf(row).second;
        for (const std::string& a : row.alongside) second.push_back(expand(a, scratch_));
        alongside = std::async(std::launch::async,
                               [&, second, binary = binary] { return runBinary(binary, second, alongsideStreams_); });
    }
    const WatchedRun run = runWatched(binary, args, streams_, setup);
    if (alongside.valid()) {
        const BinaryRun other = alongside.get();
        EXPECT_EQ(other.status, row.status) << "the run beside it: " << other.err;
    }

    if ((row.environment == Environment::Unprivileged || row.environment == Environment::UnprivilegedTerminal) &&
        run.startError.rfind("dropping", 0) == 0)
        GTEST_SKIP() << "cannot drop root's permission override here: " << run.startError;
    ASSERT_EQ(run.startError, "") << "the run did not start";
    ASSERT_FALSE(run.hung) << "the run did not end by itself\n" << run.err;
    if (row.signal.number) {
        ASSERT_TRUE(run.signalled) << "the run ended before its signal";
    }
    EXPECT_EQ(run.status, row.status) << run.err;
    if (row.messages.empty()) {
        EXPECT_EQ(run.err, "");
    }
    for (const std::string& m : row.messages)
        EXPECT_NE(run.err.find(expand(m, scratch_)), std::string::npos) << expand(m, scratch_) << " is not in\n"
                                                                        << run.err;
    const std::vector<std::string> said = lines(run.err);
    for (size_t i = 0; i < said.size(); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_NE(said[i], said[j]) << "said twice";
    switch (row.closing) {
        case Closing::Stdout: EXPECT_EQ(run.out, kClosingText); break;
        case Closing::Stderr: EXPECT_NE(run.err.find(kClosingText), std::string::npos) << run.err; break;
        case Closing::Terminal:  // on the main screen again, after the picture
            EXPECT_NE(run.out.find(std::string("\x1b[?1049l") + kClosingText), std::string::npos);
            break;
        case Closing::None:
            EXPECT_EQ(run.out.find(kClosingText), std::string::npos);
            EXPECT_EQ(run.err.find(kClosingText), std::string::npos);
            break;
    }
    const Left left{scratch_, streams_, run};
    for (const Check& check : row.files) check(left);
    if (row.signal.number == SIGKILL) return;
    std::error_code ec;
    for (auto i = fs::recursive_directory_iterator(scratch_.root(), ec); !ec && i != fs::recursive_directory_iterator();
         i.increment(ec))
        EXPECT_EQ(i->path().filename().string().find(".partial-"), std::string::npos) << i->path() << " is left";
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Ending, testing::ValuesIn(kRows), [](const testing::TestParamInfo<Row>& row) {
    return std::string(programName(row.param.program)) + "_" + row.param.name;
});

}  // namespace
