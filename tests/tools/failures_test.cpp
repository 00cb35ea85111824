// Every way a run of radplay or mkdata can fail, and the data folder's
// unreadable files for meridovante: one row per case, each with its exit
// status, the line it must print and the files it must leave whole.
//
// A row is a command line, the fixture its scratch folder gets first, how it
// runs (standard output, privileges, a signal), the status, a line of
// standard error, and checks of the files left. Words may hold {scratch} (the
// row's scratch folder), {data} (the committed data folder) and {tune} (its
// tune). After every row the scratch folder must hold no temporary file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "tests/support/run_binary.h"

using namespace testing_support;

namespace {

namespace fs = std::filesystem;

// The row's scratch folder, with what the fixture mounted there.
class Workspace {
public:
    Workspace() {
        char pattern[] = "/tmp/meridovante-failure-XXXXXX";
        root_ = mkdtemp(pattern);
        fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
    }
    ~Workspace() {
        for (const fs::path& m : mounts_) ::umount2(m.c_str(), MNT_DETACH);
        // Give back what a fixture took away, so that all of it can go.
        std::error_code ec;
        for (auto i = fs::recursive_directory_iterator(root_, ec); !ec && i != fs::recursive_directory_iterator();
             i.increment(ec))
            if (i->is_directory(ec) && !i->is_symlink(ec)) fs::permissions(i->path(), fs::perms::owner_all, ec);
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }
    std::string expand(std::string text) const {
        const std::pair<std::string, std::string> words[] = {
            {"{scratch}", root_.string()},
            {"{data}", std::string(MERIDOVANTE_SOURCE_DIR) + "/data"},
            {"{tune}", std::string(MERIDOVANTE_SOURCE_DIR) + "/data/morvenda.rad"},
        };
        for (const auto& [word, value] : words)
            for (size_t at; (at = text.find(word)) != std::string::npos;) text.replace(at, word.size(), value);
        return text;
    }
    // A tmpfs of `kib` KiB at `name`, seen by this test process and its children only.
    void mountTmpfs(const std::string& name, int kib) {
        static const bool privateMounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        const fs::path at = root_ / name;
        fs::create_directories(at);
        const std::string size = "size=" + std::to_string(kib) + "k";
        if (!privateMounts || ::mount("tmpfs", at.c_str(), "tmpfs", 0, size.c_str()) != 0) {
            skipReason = std::string("no tmpfs to stand for a full disk: ") + std::strerror(errno);
            return;
        }
        mounts_.push_back(at);
    }
    std::string skipReason;

private:
    fs::path root_;
    std::vector<fs::path> mounts_;
};

using Step = std::function<void(Workspace&)>;
using Check = std::function<void(const Workspace&)>;

// How a row runs.
struct Conditions {
    bool readerGone = false;    // standard output is a pipe nobody reads any more
    bool unprivileged = false;  // no permission override, even for root
    int signal = 0;             // sent once a file whose path holds `whenFile` has `atLeast` bytes
    std::string whenFile;
    uintmax_t atLeast = 1;
};

struct Row {
    std::string name;
    std::vector<std::string> command;  // program (radplay, mkdata, meridovante), then its arguments
    std::vector<Step> fixture;
    Conditions conditions;
    int status;
    std::string message;  // a line standard error holds; "" for nothing on standard error
    std::vector<Check> files;
};

// The command line, for the test's report.
void PrintTo(const Row& row, std::ostream* os) {
    for (const std::string& word : row.command) *os << word << ' ';
}

// --- Fixture steps --------------------------------------------------------

Step directory(const std::string& name) {
    return [=](Workspace& w) { fs::create_directories(w.root() / name); };
}
Step pipe(const std::string& name) {
    return [=](Workspace& w) { ASSERT_EQ(::mkfifo((w.root() / name).c_str(), 0644), 0); };
}
Step link(const std::string& name, const std::string& target) {
    return [=](Workspace& w) { fs::create_symlink(w.expand(target), w.root() / name); };
}
Step text(const std::string& name, const std::string& content) {
    return [=](Workspace& w) { std::ofstream(w.root() / name, std::ios::binary) << content; };
}
Step sparse(const std::string& name, uintmax_t bytes) {
    return [=](Workspace& w) {
        std::ofstream(w.root() / name).close();
        fs::resize_file(w.root() / name, bytes);
    };
}
Step copy(const std::string& from, const std::string& name) {
    return [=](Workspace& w) {
        fs::copy(w.expand(from), w.root() / name, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    };
}
Step mode(const std::string& name, fs::perms perms) {
    return [=](Workspace& w) { fs::permissions(w.root() / name, perms); };
}
Step removed(const std::string& name) {
    return [=](Workspace& w) { fs::remove(w.root() / name); };
}
Step tmpfs(const std::string& name, int kib) {
    return [=](Workspace& w) { w.mountTmpfs(name, kib); };
}

// --- Checks of the files left ---------------------------------------------

std::string contents(const fs::path& p) { return readFile(p); }

uint32_t le32(const std::string& b, size_t at) {
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

Check absent(const std::string& name) {
    return [=](const Workspace& w) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(w.expand(name)))) << name << " is left behind";
    };
}

// A WAV file whose header counts exactly the samples it holds, at least one.
Check wholeWav(const std::string& name) {
    return [=](const Workspace& w) {
        const std::string b = contents(w.expand(name));
        ASSERT_GT(b.size(), 44u) << name << " holds no samples";
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(b.substr(36, 4), "data");
        EXPECT_EQ(le32(b, 4), b.size() - 8) << name << ": RIFF size";
        EXPECT_EQ(le32(b, 40), b.size() - 44) << name << ": data size";
    };
}

// A state dump of whole lines (`lines` of them, or at least one when 0).
Check wholeDump(const std::string& name, size_t lines) {
    return [=](const Workspace& w) {
        const std::string b = contents(w.expand(name));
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
    return [=](const Workspace& w) { EXPECT_EQ(contents(w.expand(name)), expected) << name; };
}

// Every regular file of `folder` is a data file as committed; with `all`,
// every data file is there.
Check dataFiles(const std::string& folder, bool all) {
    return [=](const Workspace& w) {
        const fs::path made = w.expand(folder), data = fs::path(MERIDOVANTE_SOURCE_DIR) / "data";
        for (const auto& entry : fs::directory_iterator(made)) {
            if (!entry.is_regular_file() || entry.is_symlink()) continue;
            const fs::path committed = data / entry.path().filename();
            EXPECT_TRUE(fs::exists(committed)) << entry.path() << " is no data file";
            EXPECT_EQ(contents(entry.path()), contents(committed)) << entry.path() << " is not whole";
        }
        if (!all) return;
        for (const auto& entry : fs::directory_iterator(data))
            EXPECT_TRUE(fs::exists(made / entry.path().filename())) << entry.path().filename() << " is missing";
    };
}

// A PNG file from its signature to its closing chunk; `orAbsent` lets it be missing.
Check wholePng(const std::string& name, bool orAbsent) {
    return [=](const Workspace& w) {
        const fs::path p = w.expand(name);
        if (orAbsent && !fs::exists(p)) return;
        const std::string b = contents(p);
        ASSERT_GT(b.size(), 20u) << name;
        EXPECT_EQ(b.substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_EQ(b.substr(b.size() - 8, 4), "IEND") << name << " is cut short";
    };
}

// --- Running a row -----------------------------------------------------------

struct Outcome {
    int status = -1;
    std::string err;
    bool hung = false;
};

bool triggered(const Workspace& w, const Conditions& c) {
    std::error_code ec;
    for (auto i = fs::recursive_directory_iterator(w.root(), ec); !ec && i != fs::recursive_directory_iterator();
         i.increment(ec)) {
        if (i->path().string().find(c.whenFile) == std::string::npos) continue;
        std::error_code sizeError;
        if (i->is_regular_file(sizeError) && i->file_size(sizeError) >= c.atLeast && !sizeError) return true;
    }
    return false;
}

std::string binaryOf(const std::string& program) { return std::string(MERIDOVANTE_BINARY_DIR) + "/" + program; }

Outcome run(const Row& row, const Workspace& w, const ScratchFolder& captures) {
    std::vector<std::string> words;
    for (const std::string& word : row.command) words.push_back(w.expand(word));
    words[0] = binaryOf(words[0]);
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const std::string errPath = captures.path("stderr.txt"), outPath = captures.path("stdout.txt");
    int gone[2] = {-1, -1};
    if (row.conditions.readerGone && ::pipe(gone) != 0) return {};

    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out =
            row.conditions.readerGone ? gone[1] : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (row.conditions.readerGone) ::close(gone[0]);
        // Signals as a shell's foreground command gets them, whatever this process was started with.
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        // Root reads any file; without these it meets the permissions as anyone would.
        if (row.conditions.unprivileged && ::geteuid() == 0 &&
            (::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0 ||
             ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0))
            ::_exit(125);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (row.conditions.readerGone) {
        ::close(gone[0]);
        ::close(gone[1]);
    }
    Outcome outcome;
    int wstatus = 0;
    bool signalled = row.conditions.signal == 0;
    // Long enough for any row in the sanitizer build; a row that takes longer hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (!signalled && triggered(w, row.conditions)) {
            ::kill(pid, row.conditions.signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &wstatus, 0);
            outcome.hung = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    outcome.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    outcome.err = readFile(errPath);
    return outcome;
}

class Failures : public testing::TestWithParam<Row> {};

TEST_P(Failures, EndWithTheirStatusTheirMessageAndWholeFiles) {
    const Row& row = GetParam();
    Workspace w;
    ScratchFolder captures;
    for (const Step& step : row.fixture) step(w);
    if (!w.skipReason.empty()) GTEST_SKIP() << w.skipReason;

    const Outcome outcome = run(row, w, captures);
    ASSERT_FALSE(outcome.hung) << "still running after two minutes";
    if (outcome.status == 125) GTEST_SKIP() << "cannot drop root's permission override here";
    EXPECT_EQ(outcome.status, row.status) << outcome.err;
    const std::string message = w.expand(row.message);
    if (message.empty()) {
        EXPECT_EQ(outcome.err, "");
    } else {
        bool found = false;
        for (const std::string& line : lines(outcome.err)) found = found || line.find(message) != std::string::npos;
        EXPECT_TRUE(found) << "no line holds \"" << message << "\" in:\n" << outcome.err;
    }
    const std::vector<std::string> said = lines(outcome.err);
    for (size_t i = 0; i < said.size(); ++i)
        for (size_t j = 0; j < i; ++j) EXPECT_NE(said[i], said[j]) << "said twice";
    for (const Check& check : row.files) check(w);
    std::error_code ec;
    for (auto i = fs::recursive_directory_iterator(w.root(), ec); !ec && i != fs::recursive_directory_iterator();
         i.increment(ec))
        EXPECT_EQ(i->path().filename().string().find(".partial-"), std::string::npos) << i->path() << " is left";
}

const char* const kSecondsRule = "--seconds takes a positive number of at most 86400";
const char* const kTicksRule = "--state-dump takes a tick count from 1 to 4320000 (24 hours)";
const std::vector<std::string> kShow = {"meridovante", "--headless", "--time", "12:00:00.00",
                                        "--frames",    "30",         "--dir",  "{scratch}"};

std::vector<std::string> show() { return kShow; }

const Conditions kPlain{};
const Conditions kReaderGone = [] {
    Conditions c;
    c.readerGone = true;
    return c;
}();
const Conditions kUnprivileged = [] {
    Conditions c;
    c.unprivileged = true;
    return c;
}();
Conditions signalWhen(int signal, const std::string& file, uintmax_t bytes) {
    Conditions c;
    c.signal = signal;
    c.whenFile = file;
    c.atLeast = bytes;
    return c;
}

const Row kRows[] = {
    // radplay: the tune.
    {"RadplayTuneIsADirectory",
     {"radplay", "{scratch}"},
     {},
     kPlain,
     1,
     "radplay: cannot read {scratch}: a directory, not a file",
     {}},
    {"RadplayTuneIsDevZero",
     {"radplay", "/dev/zero", "--state-dump", "1", "{scratch}/out.txt"},
     {},
     kPlain,
     1,
     "radplay: cannot read /dev/zero: a device, not a file",
     {absent("{scratch}/out.txt")}},
    {"RadplayTuneIsANamedPipe",
     {"radplay", "{scratch}/t.rad"},
     {pipe("t.rad")},
     kPlain,
     1,
     "radplay: cannot read {scratch}/t.rad: a named pipe, not a file",
     {}},
    {"RadplayTuneIsALinkLoop",
     {"radplay", "{scratch}/t.rad"},
     {link("t.rad", "t.rad")},
     kPlain,
     1,
     "radplay: cannot read {scratch}/t.rad: Too many levels of symbolic links",
     {}},
    {"RadplayTuneOfOneGigabyte",
     {"radplay", "{scratch}/t.rad"},
     {sparse("t.rad", 1u << 30)},
     kPlain,
     1,
     "radplay: cannot read {scratch}/t.rad: larger than 65535 bytes",
     {}},
    {"RadplayTuneMissing",
     {"radplay", "{scratch}/t.rad"},
     {},
     kPlain,
     1,
     "radplay: cannot read {scratch}/t.rad: No such file or directory",
     {}},
    {"RadplayTuneIsNoTune",
     {"radplay", "{scratch}/t.rad", "--state-dump", "1", "{scratch}/out.txt"},
     {text("t.rad", "not a tune")},
     kPlain,
     1,
     "radplay: {scratch}/t.rad is not a RAD 1.0 tune",
     {absent("{scratch}/out.txt")}},
    // radplay: the command line.
    {"RadplayNegativeTicks",
     {"radplay", "{tune}", "--state-dump", "-5", "{scratch}/out.txt"},
     {},
     kPlain,
     2,
     kTicksRule,
     {absent("{scratch}/out.txt")}},
    {"RadplayNoTicks", {"radplay", "{tune}", "--state-dump", "0", "{scratch}/out.txt"}, {}, kPlain, 2, kTicksRule, {}},
    {"RadplayTicksPast24Hours",
     {"radplay", "{tune}", "--state-dump", "4320001", "{scratch}/out.txt"},
     {},
     kPlain,
     2,
     kTicksRule,
     {}},
    {"RadplayTicksPast64Bits",
     {"radplay", "{tune}", "--state-dump", "18446744073709551621", "{scratch}/out.txt"},
     {},
     kPlain,
     2,
     kTicksRule,
     {}},
    {"RadplayTicksWithASign",
     {"radplay", "{tune}", "--state-dump", "+3", "{scratch}/out.txt"},
     {},
     kPlain,
     2,
     kTicksRule,
     {}},
    {"RadplayNegativeSeconds", {"radplay", "{tune}", "--seconds", "-1"}, {}, kPlain, 2, kSecondsRule, {}},
    {"RadplaySecondsNotANumber", {"radplay", "{tune}", "--seconds", "nan"}, {}, kPlain, 2, kSecondsRule, {}},
    {"RadplaySecondsPastAWavFile",
     {"radplay", "{tune}", "--wav", "{scratch}/out.wav", "--seconds", "43200"},
     {},
     kPlain,
     2,
     "radplay: --seconds with --wav is at most 43195: a WAV file holds no more",
     {absent("{scratch}/out.wav")}},
    {"RadplayWavWithoutAFile", {"radplay", "{tune}", "--wav"}, {}, kPlain, 2, "radplay: --wav needs a file", {}},
    {"RadplayWavFollowedByAnOption",
     {"radplay", "{tune}", "--wav", "--seconds", "1"},
     {},
     kPlain,
     2,
     "radplay: --wav needs a file",
     {}},
    {"RadplayWavWithoutSeconds",
     {"radplay", "{tune}", "--wav", "{scratch}/out.wav"},
     {},
     kPlain,
     2,
     "radplay: --wav needs --seconds",
     {absent("{scratch}/out.wav")}},
    {"RadplaySecondsWithAStateDump",
     {"radplay", "{tune}", "--state-dump", "5", "{scratch}/o.txt", "--seconds", "1"},
     {},
     kPlain,
     2,
     "radplay: --seconds does nothing with --state-dump",
     {absent("{scratch}/o.txt")}},
    {"RadplayOutputIsTheTune",
     {"radplay", "{scratch}/t.rad", "--state-dump", "5", "{scratch}/t.rad"},
     {copy("{tune}", "t.rad")},
     kPlain,
     1,
     "radplay: {scratch}/t.rad is the tune itself",
     {holds("{scratch}/t.rad", contents(std::string(MERIDOVANTE_SOURCE_DIR) + "/data/morvenda.rad"))}},
    // radplay: the output.
    {"RadplayWavToDevFull",
     {"radplay", "{tune}", "--wav", "/dev/full", "--seconds", "1"},
     {},
     kPlain,
     1,
     "radplay: cannot write /dev/full: a device, not a file",
     {}},
    {"RadplayWavToADirectory",
     {"radplay", "{tune}", "--wav", "{scratch}", "--seconds", "1"},
     {},
     kPlain,
     1,
     "radplay: cannot write {scratch}: a directory, not a file",
     {}},
    {"RadplayWavInAMissingFolder",
     {"radplay", "{tune}", "--wav", "{scratch}/no/out.wav", "--seconds", "1"},
     {},
     kPlain,
     1,
     "radplay: cannot write {scratch}/no/out.wav: No such file or directory",
     {}},
    {"RadplayWavOnAFullDisk",
     {"radplay", "{tune}", "--wav", "{scratch}/full/out.wav", "--seconds", "10"},
     {tmpfs("full", 256), text("full/out.wav", "old")},
     kPlain,
     1,
     "radplay: cannot write {scratch}/full/out.wav: No space left on device",
     {holds("{scratch}/full/out.wav", "old")}},
    {"RadplayStateDumpToDevFull",
     {"radplay", "{tune}", "--state-dump", "100", "/dev/full"},
     {},
     kPlain,
     1,
     "radplay: cannot write /dev/full: No space left on device",
     {}},
    {"RadplayStateDumpOnAFullDisk",
     {"radplay", "{tune}", "--state-dump", "2000", "{scratch}/full/out.txt"},
     {tmpfs("full", 256)},
     kPlain,
     1,
     "radplay: cannot write {scratch}/full/out.txt: No space left on device",
     {absent("{scratch}/full/out.txt")}},
    {"RadplayStateDumpToAReaderThatIsGone",
     {"radplay", "{tune}", "--state-dump", "1000", "-"},
     {},
     kReaderGone,
     1,
     "radplay: cannot write standard output: Broken pipe",
     {}},
    {"RadplayWavWhole",
     {"radplay", "{tune}", "--wav", "{scratch}/out.wav", "--seconds", "2"},
     {},
     kPlain,
     0,
     "",
     {wholeWav("{scratch}/out.wav")}},
    {"RadplayStateDumpWhole",
     {"radplay", "{tune}", "--state-dump", "50", "{scratch}/out.txt"},
     {},
     kPlain,
     0,
     "",
     {wholeDump("{scratch}/out.txt", 50)}},
    // radplay: signals end the replay at the next step with the output finished.
    {"RadplayInterruptDuringWav",
     {"radplay", "{tune}", "--wav", "{scratch}/out.wav", "--seconds", "43000"},
     {},
     signalWhen(SIGINT, ".out.wav.partial-", 1 << 20),
     130,
     "radplay: interrupted after",
     {wholeWav("{scratch}/out.wav")}},
    {"RadplayHangUpDuringWav",
     {"radplay", "{tune}", "--wav", "{scratch}/out.wav", "--seconds", "43000"},
     {},
     signalWhen(SIGHUP, ".out.wav.partial-", 1 << 20),
     129,
     "radplay: interrupted after",
     {wholeWav("{scratch}/out.wav")}},
    {"RadplayTerminateDuringStateDump",
     {"radplay", "{tune}", "--state-dump", "4320000", "{scratch}/out.txt"},
     {},
     signalWhen(SIGTERM, ".out.txt.partial-", 1 << 20),
     143,
     "radplay: interrupted after",
     {wholeDump("{scratch}/out.txt", 0)}},

    // mkdata.
    {"MkdataOutWithoutAFolder", {"mkdata", "--out"}, {}, kPlain, 2, "mkdata: --out needs a folder", {}},
    {"MkdataOutFollowedByAnOption",
     {"mkdata", "--out", "--preview", "{scratch}/p.png"},
     {},
     kPlain,
     2,
     "mkdata: --out needs a folder",
     {absent("{scratch}/p.png")}},
    {"MkdataPreviewWithoutAFile",
     {"mkdata", "--out", "{scratch}/out", "--preview"},
     {},
     kPlain,
     2,
     "mkdata: --preview needs a file",
     {absent("{scratch}/out")}},
    {"MkdataOutIsAFile",
     {"mkdata", "--out", "{scratch}/out"},
     {text("out", "x")},
     kPlain,
     1,
     "mkdata: cannot create {scratch}/out",
     {holds("{scratch}/out", "x")}},
    {"MkdataDataFileIsADirectory",
     {"mkdata", "--out", "{scratch}/out"},
     {directory("out/plasma0.bin")},
     kPlain,
     1,
     "mkdata: cannot write {scratch}/out/plasma0.bin: a directory, not a file",
     {dataFiles("{scratch}/out", false)}},
    {"MkdataDataFileIsANamedPipe",
     {"mkdata", "--out", "{scratch}/out"},
     {directory("out"), pipe("out/keftales.bin")},
     kPlain,
     1,
     "mkdata: cannot write {scratch}/out/keftales.bin: a named pipe, not a file",
     {dataFiles("{scratch}/out", false)}},
    {"MkdataDataFileLinksToDevFull",
     {"mkdata", "--out", "{scratch}/out"},
     {directory("out"), link("out/morvenda.rad", "/dev/full")},
     kPlain,
     1,
     "mkdata: cannot write {scratch}/out/morvenda.rad: a device, not a file",
     {dataFiles("{scratch}/out", false)}},
    {"MkdataOutOnAFullDisk",
     {"mkdata", "--out", "{scratch}/full"},
     {tmpfs("full", 100)},
     kPlain,
     1,
     "mkdata: cannot write {scratch}/full/",
     {dataFiles("{scratch}/full", false)}},
    {"MkdataOutOnAFullDiskKeepsTheOldFiles",
     {"mkdata", "--out", "{scratch}/full"},
     {tmpfs("full", 300), copy("{data}", "full")},
     kPlain,
     1,
     "No space left on device",
     {dataFiles("{scratch}/full", true)}},
    {"MkdataPreviewToDevFull",
     {"mkdata", "--out", "{scratch}/out", "--preview", "/dev/full"},
     {},
     kPlain,
     1,
     "mkdata: cannot write /dev/full: a device, not a file",
     {dataFiles("{scratch}/out", true)}},
    {"MkdataPreviewInAMissingFolder",
     {"mkdata", "--out", "{scratch}/out", "--preview", "{scratch}/no/p.png"},
     {},
     kPlain,
     1,
     "mkdata: cannot write {scratch}/no/p.png: No such file or directory",
     {dataFiles("{scratch}/out", true)}},
    {"MkdataPreviewOverADataFile",
     {"mkdata", "--out", "{scratch}/out", "--preview", "{scratch}/out/plasma1.bin"},
     {},
     kPlain,
     1,
     "it is a file of the data folder",
     {dataFiles("{scratch}/out", true)}},
    {"MkdataIconOfANegativeSize",
     {"mkdata", "--icon", "-5", "{scratch}/i.png"},
     {},
     kPlain,
     2,
     "mkdata: --icon takes a size from 16 to 512 pixels, not '-5'",
     {absent("{scratch}/i.png")}},
    {"MkdataIconWithoutAFile", {"mkdata", "--icon", "32"}, {}, kPlain, 2, "mkdata: --icon needs a size and a file", {}},
    {"MkdataIconToDevFull",
     {"mkdata", "--icon", "32", "/dev/full"},
     {},
     kPlain,
     1,
     "mkdata: cannot write /dev/full: a device, not a file",
     {}},
    {"MkdataIconOnAFullDisk",
     {"mkdata", "--icon", "512", "{scratch}/full/i.png"},
     {tmpfs("full", 4), text("full/i.png", "old")},
     kPlain,
     1,
     "mkdata: cannot write {scratch}/full/i.png: ",
     {holds("{scratch}/full/i.png", "old")}},
    {"MkdataWhole",
     {"mkdata", "--out", "{scratch}/out", "--preview", "{scratch}/p.png"},
     {},
     kPlain,
     0,
     "",
     {dataFiles("{scratch}/out", true), wholePng("{scratch}/p.png", false)}},
    // Made once the data files are written, while the preview is drawn (about a quarter of a second).
    {"MkdataInterruptDuringThePreview",
     {"mkdata", "--out", "{scratch}/out", "--preview", "{scratch}/p.png"},
     {},
     signalWhen(SIGINT, "out/morvenda.rad", 7126),
     130,
     "",
     {dataFiles("{scratch}/out", true), wholePng("{scratch}/p.png", true)}},

    // meridovante: data files the host cannot read load as missing, each named once.
    {"ShowDataFileIsALinkLoop",
     show(),
     {copy("{data}", "data"), removed("data/logo2.cga"), link("data/logo2.cga", "logo2.cga")},
     kPlain,
     0,
     "meridovante: warning: {scratch}/data/logo2.cga cannot be read (Too many levels of symbolic links); taken as "
     "missing",
     {}},
    {"ShowDataFileIsANamedPipe",
     show(),
     {copy("{data}", "data"), removed("data/mickey.cga"), pipe("data/mickey.cga")},
     kPlain,
     0,
     "meridovante: warning: {scratch}/data/mickey.cga cannot be read (a named pipe, not a file)",
     {}},
    {"ShowDataFileUnreadable",
     show(),
     {copy("{data}", "data"), mode("data/qx-vorel.cga", fs::perms::none)},
     kUnprivileged,
     0,
     "meridovante: warning: {scratch}/data/qx-vorel.cga cannot be read (Permission denied)",
     {}},
    {"ShowDataFolderUnreadable",
     show(),
     {copy("{data}", "data"), mode("data", fs::perms::none)},
     kUnprivileged,
     0,
     "meridovante: warning: {scratch}/data/morvenda.rad cannot be read (Permission denied); taken as missing",
     {}},
};

INSTANTIATE_TEST_SUITE_P(Rows, Failures, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<Row>& row) { return row.param.name; });

}  // namespace
