#include "host/captures/captures.h"

#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <utility>

#include "capture/png_writer.h"
#include "capture/replaced_file.h"
#include "host/contract/signals.h"
#include "host/images/monitor.h"
#include "pc/adlib.h"
#include "pc/trace.h"

namespace host {

namespace {

uint64_t fnv1a(std::span<const uint8_t> bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

std::string named(const std::string& option, const std::string& path) { return option + " " + path; }

// Signals that end the process without the run's normal end (which a
// request to end it gets): where nothing else handles them, the captures'
// temporary files go first, then the signal does what it would have done.
constexpr int kEndingSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                  SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,    SIGTRAP, SIGSYS};
struct sigaction g_before[std::size(kEndingSignals)]{};
bool g_taken[std::size(kEndingSignals)]{};

extern "C" void removeTemporaryFilesAndEnd(int number) {
    capture::removeTemporaryFiles();
    raise(number);  // the default action again, and not blocked meanwhile
}

void removeTemporaryFilesOnEndingSignals() {
    const struct sigaction action = signalAction(removeTemporaryFilesAndEnd, SA_RESETHAND | SA_NODEFER);
    for (size_t i = 0; i < std::size(kEndingSignals); ++i) {
        g_taken[i] = sigaction(kEndingSignals[i], nullptr, &g_before[i]) == 0 && !(g_before[i].sa_flags & SA_SIGINFO) &&
                     g_before[i].sa_handler == SIG_DFL && sigaction(kEndingSignals[i], &action, nullptr) == 0;
    }
}

void restoreEndingSignals() {
    for (size_t i = 0; i < std::size(kEndingSignals); ++i)
        if (std::exchange(g_taken[i], false)) sigaction(kEndingSignals[i], &g_before[i], nullptr);
}

}  // namespace

Captures::Captures(const Options& o, pc::Machine& m, CaptureReport& report)
    : options_(o), machine_(m), report_(report) {
    removeTemporaryFilesOnEndingSignals();
    // A pipe whose reader has stopped is given up sooner once the run is being ended.
    capture::setEndingCheck([] { return signalsReceived() > 0; });
    for (const FrameFile& f : o.vramDumps) frameCaptures_.emplace(f.frame, FrameCapture{"--dump-vram", f});
    for (const FrameFile& f : o.screenshots) frameCaptures_.emplace(f.frame, FrameCapture{"--screenshot", f});
    screenshots_ = !o.screenshots.empty();
    if (!o.tracePath.empty() && trace_.open(o.tracePath)) {
        traceWriter_ = std::make_unique<pc::TextTraceWriter>(trace_.stream());
        m.trace().attach(traceWriter_.get());
    }
    if (!o.summaryPath.empty()) summary_.open(o.summaryPath);
    if (!o.wavPath.empty()) {
        std::string error;
        wav_.open(o.wavPath, pc::AdLib::kSampleRateHz, error);
    }
    if (!o.oplLogPath.empty()) m.adlib().enableWriteLog(true);
    if (!o.oplTicksPath.empty()) {
        oplTicks_ = std::make_unique<OplTickLog>(m);
        m.trace().attach(oplTicks_.get());
    }
}

Captures::~Captures() {
    if (traceWriter_) machine_.trace().detach(traceWriter_.get());
    if (oplTicks_) machine_.trace().detach(oplTicks_.get());
    capture::setEndingCheck(nullptr);
    restoreEndingSignals();
}

void Captures::onFrame(uint64_t frame) {
    // A trace that no longer reaches its file is not written on.
    if (traceWriter_ && std::ferror(trace_.stream())) {
        machine_.trace().detach(traceWriter_.get());
        traceWriter_.reset();
    }
    const auto vram = machine_.memory().span(pc::FarPtr{pc::kVideoSegment, 0}, 16384);
    if (summary_.isOpen()) {
        summary_.print("frame %llu t=%.6f irq0=%llu vram=%016llx\n", (unsigned long long)frame,
                       pc::toSeconds(machine_.scheduler().now()), (unsigned long long)machine_.irqsTaken(0),
                       (unsigned long long)fnv1a(vram));
    }
    const auto [first, end] = frameCaptures_.equal_range(frame);
    for (auto it = first; it != end; ++it) writeFrameCapture(it->second, vram);
    frameCaptures_.erase(first, end);
}

void Captures::writeFrameCapture(const FrameCapture& c, std::span<const uint8_t> vram) {
    const std::string name = named(c.option, c.file.spelled());
    std::string error;
    if (c.option == "--dump-vram") {
        capture::OutputFile f;
        if (f.open(c.file.path)) f.write(vram.data(), vram.size());
        if (!f.close()) report_.failed(name, f.error());
        return;
    }
    machine_.video().render(picture_);
    // 4:3 as the monitor shows it, unless the adapter's own dots are asked for.
    const Picture dots{picture_.width, picture_.height, picture_.pixels, picture_.sameAsAbove};
    const Picture shot = options_.rawScreenshots ? dots : monitorPicture(dots);
    if (!capture::writePng(c.file.path, shot.width, shot.height, shot.pixels, error)) report_.failed(name, error);
}

void Captures::finishFile(capture::OutputFile& file, const std::string& option) {
    if (!file.close()) report_.failed(named(option, file.path()), file.error());
}

void Captures::finish(uint64_t framesSeen) {
    if (traceWriter_) machine_.trace().detach(traceWriter_.get());
    traceWriter_.reset();
    if (!options_.tracePath.empty()) finishFile(trace_, "--trace");
    if (!options_.summaryPath.empty()) finishFile(summary_, "--summary");
    if (!options_.wavPath.empty() && !wav_.close()) report_.failed(named("--wav", options_.wavPath), wav_.error());
    if (!options_.oplLogPath.empty()) writeOplLog();
    if (oplTicks_) writeOplTicks();
    const std::string ended = framesSeen ? "the run ended after frame " + std::to_string(framesSeen - 1)
                                         : std::string("the run ended before its first frame");
    for (const auto& [frame, c] : frameCaptures_) report_.failed(named(c.option, c.file.spelled()), ended);
    frameCaptures_.clear();
}

void Captures::writeOplLog() {
    capture::OutputFile f;
    if (f.open(options_.oplLogPath)) {
        for (const pc::AdLib::RegisterWrite& w : machine_.adlib().writeLog())
            if (!f.print("%llu %02x %02x\n", (unsigned long long)w.time, w.reg, w.value)) break;
    }
    finishFile(f, "--opl-log");
}

void Captures::writeOplTicks() {
    machine_.trace().detach(oplTicks_.get());
    capture::OutputFile f;
    if (f.open(options_.oplTicksPath)) oplTicks_->write(f);
    finishFile(f, "--opl-ticks");
    oplTicks_.reset();
}

namespace {

// What an output is, for telling whether two are the same: the file it
// names when there is one, else the path it would be made at.
struct Identity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string path;
    bool null = false;

    bool sameAs(const Identity& o) const {
        if (null || o.null) return false;
        if (exists || o.exists) return exists && o.exists && device == o.device && inode == o.inode;
        return path == o.path;
    }
};

Identity identityOf(const struct stat& s) {
    Identity id;
    id.exists = true;
    id.device = s.st_dev;
    id.inode = s.st_ino;
    struct stat null {};
    id.null = S_ISCHR(s.st_mode) && stat("/dev/null", &null) == 0 && s.st_rdev == null.st_rdev;
    return id;
}

Identity identityOfPath(const std::string& path) {
    struct stat s {};
    if (stat(path.c_str(), &s) == 0) return identityOf(s);
    Identity id;
    std::error_code ec;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    id.path = ec ? path : resolved.string();
    return id;
}

std::optional<Identity> identityOfStream(int fd) {
    struct stat s {};
    if (fd < 0 || fstat(fd, &s) != 0) return std::nullopt;
    return identityOf(s);
}

// Each output the options name by a path: the option and its value, and the path.
std::vector<std::pair<std::string, std::string>> outputPaths(const Options& o) {
    std::vector<std::pair<std::string, std::string>> outputs;
    const auto add = [&](const std::string& option, const std::string& value, const std::string& path) {
        if (!path.empty()) outputs.emplace_back(named(option, value), path);
    };
    add("--wav", o.wavPath, o.wavPath);
    add("--summary", o.summaryPath, o.summaryPath);
    add("--trace", o.tracePath, o.tracePath);
    add("--opl-log", o.oplLogPath, o.oplLogPath);
    add("--opl-ticks", o.oplTicksPath, o.oplTicksPath);
    for (const FrameFile& f : o.screenshots) add("--screenshot", f.spelled(), f.path);
    for (const FrameFile& f : o.vramDumps) add("--dump-vram", f.spelled(), f.path);
    if (o.recordPath != "-") add("--record", o.recordPath, o.recordPath);
    return outputs;
}

}  // namespace

std::string sharedOutputs(const Options& o, int closingText) {
    struct Output {
        std::string name;
        Identity id;
    };
    std::vector<Output> outputs;
    for (const auto& [name, path] : outputPaths(o)) outputs.push_back({name, identityOfPath(path)});
    if (o.recordPath == "-") {
        if (auto id = identityOfStream(1)) outputs.push_back({"--record - (standard output)", *id});
    }
    if (auto id = identityOfStream(closingText))
        outputs.push_back(
            {closingText == 1 ? "the closing text (standard output)" : "the closing text (standard error)", *id});
    for (size_t i = 0; i < outputs.size(); ++i)
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (outputs[i].id.sameAs(outputs[j].id))
                return outputs[i].name + " and " + outputs[j].name + " are the same file";
    return {};
}

HeldPipes::HeldPipes(const Options& o) {
    for (const auto& [name, path] : outputPaths(o)) {
        struct stat there {};
        if (stat(path.c_str(), &there) != 0 || !S_ISFIFO(there.st_mode)) continue;
        std::string why;
        const int fd = capture::openStream(path, why);
        if (fd < 0) {
            error_ = name + ": " + why;
            return;
        }
        held_.emplace_back(fd);
    }
}

}  // namespace host
