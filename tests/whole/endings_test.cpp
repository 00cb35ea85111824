// Every way a run can end, one row each: bad combinations found before the
// run, captures on a full disk, on /dev/full and in a missing folder, frames
// never reached, two outputs on one file, odd names for --record, front-ends
// that cannot start, signals in the middle of a run, a closed standard
// output. Each row says the exit status and the messages it expects, where
// the closing text goes, and what must be true of every file left behind:
// a capture is either complete or gone.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tests/support/closing_text.h"
#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

enum class Program { Meridovante };
enum class Closing { None, Stdout, Stderr, Terminal };
enum class Environment { Plain, NoDisplay, NoTerminal, ClosedStdout, Terminal };
enum class Kind { Absent, Wav, Summary, Matroska, Png, VideoMemory };

struct File {
    std::string path;  // "{fifo}" for what the run wrote to the FIFO, "{stdout}" for standard output
    Kind kind;
    size_t lines = 0;  // a summary's, when it must have this many
};

struct Row {
    const char* name;
    // "{dir}" is the run's scratch folder (and its current folder), "{full}"
    // a folder on a full disk (a tmpfs of one page), "{fifo}" a FIFO that
    // the test reads as it comes.
    std::vector<std::string> args;
    int status;
    std::vector<std::string> messages;  // each is in standard error; none: standard error is empty
    Closing closing;
    std::vector<File> files;
    int signal = 0;  // sent once the FIFO holds 200 lines
    bool toGroup = false;
    Environment environment = Environment::Plain;
    void (*prepare)(const std::string& dir) = nullptr;
    Program program = Program::Meridovante;
};

void linkToDevFull(const std::string& dir) { fs::create_symlink("/dev/full", dir + "/full.mkv"); }
void hardLink(const std::string& dir) {
    std::ofstream(dir + "/a") << "";
    fs::create_hard_link(dir + "/a", dir + "/b");
}
void symbolicLink(const std::string& dir) {
    std::ofstream(dir + "/a") << "";
    fs::create_symlink(dir + "/a", dir + "/l");
}

constexpr const char* kNoSpace = "No space left on device";
constexpr const char* kNoFolder = "No such file or directory";

// clang-format off
const Row kRows[] = {
    // A full disk: the file is removed.
    {"summary_on_a_full_disk", {"--headless", "--frames", "300", "--summary", "{full}/s.txt"}, 4,
     {"capture failed: --summary {full}/s.txt: No space left on device; removed"}, Closing::Stdout, {{"{full}/s.txt", Kind::Absent}}},
    {"trace_on_a_full_disk", {"--headless", "--frames", "300", "--trace", "{full}/t.txt"}, 4,
     {"capture failed: --trace {full}/t.txt: No space left on device; removed"}, Closing::Stdout, {{"{full}/t.txt", Kind::Absent}}},
    {"wav_on_a_full_disk", {"--headless", "--frames", "300", "--wav", "{full}/w.wav"}, 4,
     {"capture failed: --wav {full}/w.wav: No space left on device; removed"}, Closing::Stdout, {{"{full}/w.wav", Kind::Absent}}},
    {"opl_log_on_a_full_disk", {"--headless", "--frames", "300", "--opl-log", "{full}/o.txt"}, 4,
     {"capture failed: --opl-log {full}/o.txt: No space left on device; removed"}, Closing::Stdout, {{"{full}/o.txt", Kind::Absent}}},
    {"screenshot_on_a_full_disk", {"--headless", "--frames", "2100", "--screenshot", "2100:{full}/s.png"}, 4,
     {"capture failed: --screenshot 2100:{full}/s.png: No space left on device; removed"}, Closing::Stdout, {{"{full}/s.png", Kind::Absent}}},
    {"vram_dump_on_a_full_disk", {"--headless", "--frames", "30", "--dump-vram", "10:{full}/v.bin"}, 4,
     {"capture failed: --dump-vram 10:{full}/v.bin: No space left on device; removed"}, Closing::Stdout, {{"{full}/v.bin", Kind::Absent}}},
    {"record_on_a_full_disk", {"--record", "{full}/r.mkv", "--frames", "300"}, 4,
     {"capture failed: --record {full}/r.mkv: ", kNoSpace, "; removed"}, Closing::None, {{"{full}/r.mkv", Kind::Absent}}},
    // /dev/full: the device stays.
    {"summary_to_dev_full", {"--headless", "--frames", "300", "--summary", "/dev/full"}, 4,
     {"capture failed: --summary /dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"trace_to_dev_full", {"--headless", "--frames", "300", "--trace", "/dev/full"}, 4,
     {"capture failed: --trace /dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"wav_to_dev_full", {"--headless", "--frames", "300", "--wav", "/dev/full"}, 4,
     {"capture failed: --wav /dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"opl_log_to_dev_full", {"--headless", "--frames", "300", "--opl-log", "/dev/full"}, 4,
     {"capture failed: --opl-log /dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"screenshot_to_dev_full", {"--headless", "--frames", "30", "--screenshot", "10:/dev/full"}, 4,
     {"capture failed: --screenshot 10:/dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"vram_dump_to_dev_full", {"--headless", "--frames", "30", "--dump-vram", "10:/dev/full"}, 4,
     {"capture failed: --dump-vram 10:/dev/full: No space left on device\n"}, Closing::Stdout, {}},
    {"record_to_dev_full", {"--record", "{dir}/full.mkv", "--frames", "300"}, 4,
     {"capture failed: --record {dir}/full.mkv: ", kNoSpace}, Closing::None, {}, 0, false, Environment::Plain, linkToDevFull},
    // A missing folder.
    {"summary_in_a_missing_folder", {"--headless", "--frames", "30", "--summary", "{dir}/none/s.txt"}, 4,
     {"capture failed: --summary {dir}/none/s.txt: No such file or directory"}, Closing::Stdout, {}},
    {"trace_in_a_missing_folder", {"--headless", "--frames", "30", "--trace", "{dir}/none/t.txt"}, 4,
     {"capture failed: --trace {dir}/none/t.txt: No such file or directory"}, Closing::Stdout, {}},
    {"wav_in_a_missing_folder", {"--headless", "--frames", "30", "--wav", "{dir}/none/w.wav"}, 4,
     {"capture failed: --wav {dir}/none/w.wav: No such file or directory"}, Closing::Stdout, {}},
    {"opl_log_in_a_missing_folder", {"--headless", "--frames", "30", "--opl-log", "{dir}/none/o.txt"}, 4,
     {"capture failed: --opl-log {dir}/none/o.txt: No such file or directory"}, Closing::Stdout, {}},
    {"screenshot_in_a_missing_folder", {"--headless", "--frames", "30", "--screenshot", "10:{dir}/none/s.png"}, 4,
     {"capture failed: --screenshot 10:{dir}/none/s.png: No such file or directory"}, Closing::Stdout, {}},
    {"vram_dump_in_a_missing_folder", {"--headless", "--frames", "30", "--dump-vram", "10:{dir}/none/v.bin"}, 4,
     {"capture failed: --dump-vram 10:{dir}/none/v.bin: No such file or directory"}, Closing::Stdout, {}},
    {"record_in_a_missing_folder", {"--record", "{dir}/none/r.mkv", "--frames", "30"}, 4,
     {"capture failed: --record {dir}/none/r.mkv: No such file or directory"}, Closing::None, {}},
    // Frames the run never reaches: refused before it, or reported after it.
    {"screenshot_past_the_show", {"--headless", "--screenshot", "9999:{dir}/f.png"}, 2,
     {"--screenshot 9999:{dir}/f.png: frame 9999 is never reached (the show ends after frame 5689)"}, Closing::None,
     {{"{dir}/f.png", Kind::Absent}}},
    {"vram_dump_past_the_frames", {"--headless", "--frames", "300", "--dump-vram", "400:{dir}/v.bin"}, 2,
     {"--dump-vram 400:{dir}/v.bin: frame 400 is never reached (--frames 300 ends the run after that frame)"},
     Closing::None, {{"{dir}/v.bin", Kind::Absent}}},
    {"record_starting_past_the_show", {"--record", "{dir}/r.mkv", "--start-frame", "5690"}, 2,
     {"--start-frame 5690: frame 5690 is never reached (the show ends after frame 5689)"}, Closing::None,
     {{"{dir}/r.mkv", Kind::Absent}}},
    {"screenshot_after_an_interrupted_end", {"--headless", "--summary", "{fifo}", "--screenshot", "5000:{dir}/late.png"}, 143,
     {"capture failed: --screenshot 5000:{dir}/late.png: the run ended after frame "}, Closing::Stdout,
     {{"{fifo}", Kind::Summary}, {"{dir}/late.png", Kind::Absent}}, SIGTERM},
    // Two outputs on one file.
    {"wav_and_summary_on_one_path", {"--headless", "--wav", "{dir}/x", "--summary", "{dir}/./x"}, 2,
     {"--wav {dir}/x and --summary {dir}/./x are the same file"}, Closing::None, {{"{dir}/x", Kind::Absent}}},
    {"wav_and_record_on_one_path", {"--record", "{dir}/w.mkv", "--wav", "{dir}/w.mkv"}, 2,
     {"--wav {dir}/w.mkv and --record {dir}/w.mkv are the same file"}, Closing::None, {{"{dir}/w.mkv", Kind::Absent}}},
    {"wav_to_the_closing_texts_stream", {"--headless", "--wav", "/dev/stdout"}, 2,
     {"--wav /dev/stdout and the closing text (standard output) are the same file"}, Closing::None, {}},
    {"summary_and_trace_on_hard_links", {"--headless", "--summary", "{dir}/a", "--trace", "{dir}/b"}, 2,
     {"--summary {dir}/a and --trace {dir}/b are the same file"}, Closing::None, {}, 0, false, Environment::Plain, hardLink},
    {"wav_on_a_link_to_the_summary", {"--headless", "--summary", "{dir}/a", "--wav", "{dir}/l"}, 2,
     {"--wav {dir}/l and --summary {dir}/a are the same file"}, Closing::None, {}, 0, false, Environment::Plain, symbolicLink},
    {"two_screenshots_on_one_path", {"--headless", "--screenshot", "10:{dir}/s.png", "--screenshot", "20:s.png"}, 2,
     {"--screenshot 10:{dir}/s.png and --screenshot 20:s.png are the same file"}, Closing::None, {{"{dir}/s.png", Kind::Absent}}},
    {"the_null_device_takes_any_number", {"--headless", "--frames", "30", "--summary", "/dev/null", "--trace", "/dev/null"}, 0,
     {}, Closing::Stdout, {}},
    // Names for --record: a local Matroska file, or "-" for standard output.
    {"record_to_a_pipe_protocol", {"--record", "pipe:1"}, 2, {"--record writes Matroska"}, Closing::None, {}},
    {"record_to_an_ffmpeg_option", {"--record", "-y"}, 2, {"--record writes Matroska"}, Closing::None, {}},
    {"record_to_another_format", {"--record", "{dir}/x.avi"}, 2, {"--record writes Matroska"}, Closing::None,
     {{"{dir}/x.avi", Kind::Absent}}},
    {"record_to_a_url_is_a_local_name", {"--record", "tcp://127.0.0.1:9/x.mkv", "--frames", "30"}, 4,
     {"capture failed: --record tcp://127.0.0.1:9/x.mkv: No such file or directory"}, Closing::None, {}},
    {"record_to_a_name_with_a_colon", {"--record", "12:00.mkv", "--frames", "30"}, 0, {"recorded 31 frames"},
     Closing::Stdout, {{"{dir}/12:00.mkv", Kind::Matroska}}},
    {"record_to_standard_output", {"--record", "-", "--frames", "30"}, 0, {"recorded 31 frames"}, Closing::Stderr,
     {{"{stdout}", Kind::Matroska}}},
    {"record_to_a_closed_standard_output", {"--record", "-", "--frames", "300"}, 4,
     {"capture failed: --record -: ffmpeg"}, Closing::None, {}, 0, false, Environment::ClosedStdout},
    // Front-ends asked for by name that cannot start; options that would do nothing.
    {"window_without_a_display", {"--window", "--frames", "30"}, 2, {"cannot show the demo in a window (no display)"},
     Closing::None, {}, 0, false, Environment::NoDisplay},
    {"terminal_without_a_terminal", {"--terminal", "--frames", "30"}, 2,
     {"cannot show the demo in the terminal (no terminal to draw on)"}, Closing::None, {}, 0, false, Environment::NoTerminal},
    {"full_screen_headless", {"--headless", "--fullscreen"}, 2, {"--fullscreen is for the window"}, Closing::None, {}},
    {"ega_switch_on_vga", {"--headless", "--ega-switch", "3"}, 2, {"--ega-switch sets the EGA's switches"}, Closing::None, {}},
    // Signals in the middle of a run end it the normal way: closing text, every file whole.
    {"sigint_headless", {"--headless", "--summary", "{fifo}"}, 130, {}, Closing::Stdout, {{"{fifo}", Kind::Summary}}, SIGINT},
    {"sigterm_headless", {"--headless", "--summary", "{fifo}"}, 143, {}, Closing::Stdout, {{"{fifo}", Kind::Summary}}, SIGTERM},
    {"sighup_headless", {"--headless", "--summary", "{fifo}"}, 129, {}, Closing::Stdout, {{"{fifo}", Kind::Summary}}, SIGHUP},
    {"sigint_during_wav", {"--headless", "--summary", "{fifo}", "--wav", "{dir}/w.wav"}, 130, {}, Closing::Stdout,
     {{"{fifo}", Kind::Summary}, {"{dir}/w.wav", Kind::Wav}}, SIGINT},
    {"sigterm_during_wav", {"--headless", "--summary", "{fifo}", "--wav", "{dir}/w.wav"}, 143, {}, Closing::Stdout,
     {{"{fifo}", Kind::Summary}, {"{dir}/w.wav", Kind::Wav}}, SIGTERM},
    {"sighup_during_wav", {"--headless", "--summary", "{fifo}", "--wav", "{dir}/w.wav"}, 129, {}, Closing::Stdout,
     {{"{fifo}", Kind::Summary}, {"{dir}/w.wav", Kind::Wav}}, SIGHUP},
    {"sigint_during_record", {"--record", "{dir}/r.mkv", "--summary", "{fifo}"}, 130, {"recorded "}, Closing::Stdout,
     {{"{fifo}", Kind::Summary}, {"{dir}/r.mkv", Kind::Matroska}}, SIGINT},
    {"sigterm_during_record", {"--record", "{dir}/r.mkv", "--summary", "{fifo}"}, 143, {"recorded "}, Closing::Stdout,
     {{"{fifo}", Kind::Summary}, {"{dir}/r.mkv", Kind::Matroska}}, SIGTERM},
    {"sighup_during_record", {"--record", "{dir}/r.mkv", "--summary", "{fifo}"}, 129, {"recorded "}, Closing::Stdout,
     {{"{fifo}", Kind::Summary}, {"{dir}/r.mkv", Kind::Matroska}}, SIGHUP},
    {"sighup_in_the_terminal", {"--terminal", "--mute", "--summary", "{fifo}"}, 129, {}, Closing::Terminal,
     {{"{fifo}", Kind::Summary}}, SIGHUP, false, Environment::Terminal},
    {"ctrl_c_to_the_process_group_during_record", {"--record", "{dir}/r.mkv", "--summary", "{fifo}"}, 130,
     {"recorded "}, Closing::Stdout, {{"{fifo}", Kind::Summary}, {"{dir}/r.mkv", Kind::Matroska}}, SIGINT, true},
    // A closed standard output is no error: the run ends with its own status.
    {"standard_output_closed", {"--headless", "--summary", "{dir}/s.txt"}, 0, {}, Closing::None,
     {{"{dir}/s.txt", Kind::Summary, 5690}}, 0, false, Environment::ClosedStdout},
};
// clang-format on

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

uint32_t le32(const std::string& bytes, size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

// A complete summary: whole lines, frames 0, 1, 2, ... in order.
void expectSummary(const std::string& text, size_t expectedLines) {
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "the last line is cut";
    const std::vector<std::string> all = lines(text);
    for (size_t i = 0; i < all.size(); ++i) {
        // "frame N t=S.UUUUUU irq0=T vram=<16 hex digits>"
        unsigned long long frame = 0, ticks = 0;
        double t = 0;
        char hash[17] = {};
        int length = 0;
        ASSERT_EQ(std::sscanf(all[i].c_str(), "frame %llu t=%lf irq0=%llu vram=%16[0-9a-f]%n", &frame, &t, &ticks, hash,
                              &length),
                  4)
            << "line " << i << ": " << all[i];
        ASSERT_EQ(size_t(length), all[i].size()) << all[i];
        ASSERT_EQ(std::strlen(hash), 16u) << all[i];
        ASSERT_EQ(frame, i) << all[i];
    }
    if (expectedLines) {
        EXPECT_EQ(all.size(), expectedLines);
    }
}

void expectFile(const File& f, const std::string& path, const WatchedRun& run) {
    SCOPED_TRACE(path);
    if (f.kind == Kind::Absent) {
        std::error_code ec;
        EXPECT_FALSE(fs::exists(fs::symlink_status(path, ec))) << "a capture that was not completed is left behind";
        return;
    }
    const std::string bytes = f.path == "{fifo}" ? run.fifo : readFile(path);
    switch (f.kind) {
        case Kind::Summary: expectSummary(bytes, f.lines); break;
        case Kind::Wav:
            ASSERT_GE(bytes.size(), 44u);
            EXPECT_EQ(bytes.substr(0, 4), "RIFF");
            EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
            EXPECT_EQ(bytes.substr(36, 4), "data");
            EXPECT_EQ(le32(bytes, 40), bytes.size() - 44) << "the header's data size is not the data's";
            EXPECT_GT(bytes.size(), 44u);
            break;
        case Kind::Matroska: {
            const std::string frames = command(
                "ffprobe -v error -count_frames -select_streams v -show_entries "
                "stream=nb_read_frames -of default=nw=1:nk=1 '" +
                path + "' 2>&1");
            EXPECT_GT(std::atoi(frames.c_str()), 0) << "ffprobe: " << frames;
            EXPECT_EQ(frames.find_first_not_of("0123456789\n"), std::string::npos) << "ffprobe: " << frames;
            break;
        }
        case Kind::Png:
            EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
            ASSERT_GE(bytes.size(), 12u);
            EXPECT_EQ(bytes.substr(bytes.size() - 12, 8), std::string("\0\0\0\0IEND", 8));
            break;
        case Kind::VideoMemory: EXPECT_EQ(bytes.size(), 16384u); break;
        case Kind::Absent: break;
    }
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class Ending : public testing::TestWithParam<Row> {
protected:
    void TearDown() override {
        if (!full_.empty()) umount2(full_.c_str(), MNT_DETACH);
    }

    // A one-page tmpfs in a mount namespace of this test's own process.
    bool mountFullDisk() {
        full_ = scratch_.path("full");
        fs::create_directory(full_);
        return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("meridovante-full", full_.c_str(), "tmpfs", 0, "size=4k") == 0;
    }

    ScratchFolder scratch_;
    std::string full_;
};

TEST_P(Ending, StatusMessagesAndEveryFileLeftBehind) {
    const Row& row = GetParam();
    const std::string dir = scratch_.root().string();
    bool usesFullDisk = false;
    for (const std::string& a : row.args) usesFullDisk = usesFullDisk || a.find("{full}") != std::string::npos;
    if (usesFullDisk && !mountFullDisk()) GTEST_SKIP() << "no tmpfs of our own here (it takes root)";
    const auto expand = [&](const std::string& s) {
        return replaceAll(replaceAll(replaceAll(s, "{dir}", dir), "{full}", full_), "{fifo}",
                          scratch_.path("summary.fifo"));
    };
    if (row.prepare) row.prepare(dir);

    std::vector<std::string> args;
    std::string binary;
    switch (row.program) {
        case Program::Meridovante:
            binary = MERIDOVANTE_BINARY;
            args = {"--time", "12:00:00.00", "--dir", MERIDOVANTE_SOURCE_DIR};
            break;
    }
    for (const std::string& a : row.args) args.push_back(expand(a));
    RunSetup setup;
    setup.folder = dir;
    setup.timeoutSeconds = 120;
    setup.signal = row.signal;
    setup.signalAfterLines = 200;
    setup.signalGroup = row.toGroup;
    for (const std::string& a : row.args)
        if (a == "{fifo}") setup.fifo = expand(a);
    switch (row.environment) {
        case Environment::Plain: break;
        case Environment::NoDisplay: setup.unsetEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}; break;
        case Environment::NoTerminal: setup.newSession = true; break;
        case Environment::ClosedStdout: setup.closedStdout = true; break;
        case Environment::Terminal: setup.terminal = true; break;
    }
    const WatchedRun run = runWatched(binary, args, scratch_, setup);

    ASSERT_FALSE(run.hung) << "the run did not end by itself\n" << run.err;
    if (row.signal) {
        ASSERT_TRUE(run.signalled) << "the run ended before its signal";
    }
    EXPECT_EQ(run.status, row.status) << run.err;
    if (row.messages.empty()) {
        EXPECT_EQ(run.err, "");
    }
    for (const std::string& m : row.messages)
        EXPECT_NE(run.err.find(expand(m)), std::string::npos) << expand(m) << " is not in\n" << run.err;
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
    for (const File& f : row.files)
        expectFile(f, f.path == "{stdout}" ? scratch_.path("stdout.txt") : expand(f.path), run);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, Ending, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

}  // namespace
