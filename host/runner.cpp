#include "host/runner.h"

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "capture/png_writer.h"
#include "capture/wav_writer.h"
#include "host/console.h"
#include "host/data_folder.h"
#include "host/frontend.h"
#include "host/opl_ticks.h"
#include "host/player.h"
#include "pc/bios.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "src/main.h"

namespace host {

namespace {

constexpr uint8_t kEscapePress = 0x01;  // set-1 make code of Escape

std::atomic<int> g_signal{0};
std::atomic<int> g_signals{0};

extern "C" void onSignal(int number) {
    g_signal.store(number);
    g_signals.fetch_add(1);
}

uint32_t localHundredths() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100);
}

uint64_t fnv1a(std::span<const uint8_t> bytes) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) h = (h ^ b) * 0x100000001b3ull;
    return h;
}

// Presses Escape once the program has seen frame N-1, so that its main loop
// sees the key in its N-th iteration. Frame 0 is seen inside the video
// start-up, before the program hooks the keyboard; the press then waits for
// that hook, as a viewer holding Escape through the loading would.
class EscapeAfterFrame : public pc::TraceObserver {
public:
    EscapeAfterFrame(pc::Machine& m, uint64_t frames) : machine_(m), frames_(frames) {}

    void onFrame(uint64_t frame) {
        if (frame + 1 != frames_) return;
        if (machine_.memory().vector(0x09) == pc::Bios::kKeyboardHandler) {
            machine_.trace().attach(this);
            waiting_ = true;
        } else {
            machine_.keyboard().queue(kEscapePress);
        }
    }

    void vectorChanged(pc::Time, uint8_t vector, pc::FarPtr, pc::FarPtr to) override {
        if (!waiting_ || vector != 0x09 || to == pc::Bios::kKeyboardHandler) return;
        waiting_ = false;
        machine_.keyboard().queue(kEscapePress);
    }

private:
    pc::Machine& machine_;
    uint64_t frames_;
    bool waiting_ = false;
};

// Files the options ask for, written as the run goes.
class Captures {
public:
    Captures(const Options& o, pc::Machine& m, std::FILE* err) : options_(o), machine_(m), err_(err) {
        for (const FrameFile& f : o.vramDumps) vramDumps_.emplace(f.frame, f.path);
        for (const FrameFile& f : o.screenshots) screenshots_.emplace(f.frame, f.path);
        if (!o.tracePath.empty()) {
            traceFile_ = std::fopen(o.tracePath.c_str(), "w");
            if (traceFile_) {
                traceWriter_ = std::make_unique<pc::TextTraceWriter>(traceFile_);
                m.trace().attach(traceWriter_.get());
            } else {
                report("cannot write the trace", o.tracePath);
            }
        }
        if (!o.summaryPath.empty()) {
            summary_ = std::fopen(o.summaryPath.c_str(), "w");
            if (!summary_) report("cannot write the summary", o.summaryPath);
        }
        if (!o.wavPath.empty()) {
            std::string error;
            if (!wav_.open(o.wavPath, pc::AdLib::kSampleRateHz, error)) report("cannot write the sound (" + error + ")", o.wavPath);
        }
        if (!o.oplLogPath.empty()) m.adlib().enableWriteLog(true);
        if (o.frames) escape_ = std::make_unique<EscapeAfterFrame>(m, *o.frames);
        if (!o.oplTicksPath.empty()) m.trace().attach((oplTicks_ = std::make_unique<OplTickLog>(m)).get());
    }

    ~Captures() {
        if (traceWriter_) machine_.trace().detach(traceWriter_.get());
        if (escape_) machine_.trace().detach(escape_.get());
        if (oplTicks_) machine_.trace().detach(oplTicks_.get());
        if (traceFile_) std::fclose(traceFile_);
        if (summary_) std::fclose(summary_);
    }

    bool wantsSamples() const { return wav_.isOpen(); }
    bool wantsPictures() const { return !screenshots_.empty(); }

    void onSound(const std::vector<int16_t>& samples) { wav_.append(samples); }

    void onFrame(uint64_t frame) {
        if (escape_) escape_->onFrame(frame);
        const auto vram = machine_.memory().span(pc::FarPtr{pc::kVideoSegment, 0}, 16384);
        if (summary_) {
            std::fprintf(summary_, "frame %llu t=%.6f irq0=%llu vram=%016llx\n", (unsigned long long)frame,
                         pc::toSeconds(machine_.scheduler().now()), (unsigned long long)machine_.irqsTaken(0),
                         (unsigned long long)fnv1a(vram));
        }
        for (auto [it, end] = vramDumps_.equal_range(frame); it != end; ++it) {
            std::FILE* f = std::fopen(it->second.c_str(), "wb");
            if (!f || std::fwrite(vram.data(), 1, vram.size(), f) != vram.size()) report("cannot write the video memory dump", it->second);
            if (f) std::fclose(f);
        }
        for (auto [it, end] = screenshots_.equal_range(frame); it != end; ++it) {
            machine_.video().render(picture_);
            std::string error;
            if (!capture::writePng(it->second, picture_.width, picture_.height, picture_.pixels, error))
                report("cannot write the screenshot (" + error + ")", it->second);
        }
    }

    void finish() {
        if (wav_.isOpen() && !wav_.close()) report("writing the sound failed", options_.wavPath);
        if (!options_.oplLogPath.empty()) writeOplLog();
        if (oplTicks_ && !oplTicks_->write(options_.oplTicksPath)) report("cannot write the AdLib tick log", options_.oplTicksPath);
    }

private:
    void writeOplLog() {
        std::FILE* f = std::fopen(options_.oplLogPath.c_str(), "w");
        bool ok = f != nullptr;
        for (const pc::AdLib::RegisterWrite& w : machine_.adlib().writeLog())
            if (ok) ok = std::fprintf(f, "%llu %02x %02x\n", (unsigned long long)w.time, w.reg, w.value) > 0;
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) report("cannot write the AdLib register log", options_.oplLogPath);
    }

    void report(const std::string& what, const std::string& path) {
        std::fprintf(err_, "meridovante: %s: %s\n", what.c_str(), path.c_str());
    }

    const Options& options_;
    pc::Machine& machine_;
    std::FILE* err_;
    std::multimap<uint64_t, std::string> vramDumps_, screenshots_;
    std::FILE* traceFile_ = nullptr;
    std::unique_ptr<pc::TextTraceWriter> traceWriter_;
    std::FILE* summary_ = nullptr;
    capture::WavWriter wav_;
    std::unique_ptr<EscapeAfterFrame> escape_;
    std::unique_ptr<OplTickLog> oplTicks_;
    pc::RgbFrame picture_;
};

// Presses Escape for a viewer who asked to leave (closed the window, or a
// first Ctrl+C): make now, break a moment later, and again every few
// seconds while the program has not ended, since a press during the
// loading reaches only the BIOS.
class EscapePresser {
public:
    static constexpr pc::Time kHold = pc::kOscillatorHz / 10;
    static constexpr pc::Time kAgain = pc::kOscillatorHz * 3;

    explicit EscapePresser(pc::Machine& m) : machine_(m) {}

    void request() {
        if (active_) return;
        active_ = true;
        press(machine_.scheduler().now());
    }

    void onRetrace() {
        if (!active_) return;
        const pc::Time now = machine_.scheduler().now();
        if (down_ && now >= releaseAt_) {
            machine_.keyboard().queue(kEscapeRelease);
            down_ = false;
        }
        if (!down_ && now >= againAt_) press(now);
    }

private:
    void press(pc::Time now) {
        machine_.keyboard().queue(kEscapePress);
        down_ = true;
        releaseAt_ = now + kHold;
        againAt_ = now + kAgain;
    }

    static constexpr uint8_t kEscapeRelease = 0x81;
    pc::Machine& machine_;
    bool active_ = false, down_ = false;
    pc::Time releaseAt_ = 0, againAt_ = 0;
};

class HeadlessFrontEnd : public FrontEnd {
public:
    bool start(Console&, std::string&) override { return true; }
    bool wantsPictures() const override { return false; }
};

bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// The front-end the options ask for, started; null (after a message) when a
// recording cannot start.
std::unique_ptr<FrontEnd> chooseFrontEnd(const Options& o, Console& console, std::FILE* err) {
    std::string error;
    if (!o.recordPath.empty()) {
        std::unique_ptr<FrontEnd> recorder = makeRecordFrontEnd(o, err);
        if (recorder->start(console, error)) return recorder;
        std::fprintf(err, "meridovante: %s\n", error.c_str());
        return nullptr;
    }
    auto attempt = [&](std::unique_ptr<FrontEnd> f, const char* what, bool quiet) -> std::unique_ptr<FrontEnd> {
        error.clear();
        if (f->start(console, error)) return f;
        if (!quiet) std::fprintf(err, "meridovante: no %s (%s); running headless\n", what, error.c_str());
        return nullptr;
    };
    std::unique_ptr<FrontEnd> chosen;
    switch (o.frontEnd) {
        case FrontEndKind::Headless: break;
        case FrontEndKind::Window: chosen = attempt(makeWatchedFrontEnd(FrontEndKind::Window, o), "window", false); break;
        case FrontEndKind::Terminal: chosen = attempt(makeWatchedFrontEnd(FrontEndKind::Terminal, o), "terminal", false); break;
        case FrontEndKind::Automatic:
            if (hasDisplay()) {
                chosen = attempt(makeWatchedFrontEnd(FrontEndKind::Window, o), "window", true);
                if (!chosen) std::fprintf(err, "meridovante: no window (%s)\n", error.c_str());
            }
            if (!chosen && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO))
                chosen = attempt(makeWatchedFrontEnd(FrontEndKind::Terminal, o), "terminal", false);
            else if (!chosen)
                std::fprintf(err, "meridovante: no display and no terminal to show the demo on; running headless\n");
            break;
    }
    if (!chosen) {
        chosen = makeHeadlessFrontEnd();
        chosen->start(console, error);
    }
    return chosen;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void printStats(std::FILE* err, pc::Machine& m, const FrontEndStats& s,
                std::optional<std::chrono::steady_clock::time_point> firstShown, std::chrono::steady_clock::time_point start,
                double wallSeconds, double cpu) {
    const double virtualSeconds = pc::toSeconds(m.scheduler().now());
    std::fprintf(err,
                 "meridovante: stats: %llu frames presented, %llu display frames dropped (%llu retraces, "
                 "%llu frames seen by the program)\n",
                 (unsigned long long)s.presented, (unsigned long long)s.dropped,
                 (unsigned long long)m.video().retraces(), (unsigned long long)m.framesObserved());
    std::fprintf(err, "meridovante: stats: %llu audio underruns (%s)\n", (unsigned long long)s.underruns,
                 s.audio.empty() ? "no sound output" : s.audio.c_str());
    std::fprintf(err,
                 "meridovante: stats: %llu timer ticks, %.2f s virtual, %.2f s wall, %.2f s CPU "
                 "(%.1f %% of one core)\n",
                 (unsigned long long)m.irqsTaken(0), virtualSeconds, wallSeconds, cpu + s.cpuSeconds,
                 wallSeconds > 0 ? 100.0 * (cpu + s.cpuSeconds) / wallSeconds : 0.0);
    if (firstShown) {
        std::fprintf(err, "meridovante: stats: first picture on the display %.1f ms after the run began\n",
                     std::chrono::duration<double, std::milli>(*firstShown - start).count());
    }
}

// One run of a program: the machine, the captures and the front-end, and
// what happens at the machine's hooks. The front-end sees the machine
// through it.
class Run final : public Console {
public:
    Run(const Options& options, const pc::MachineConfig& config, std::FILE* err)
        : options_(options),
          err_(err),
          machine_(std::make_unique<pc::Machine>(config)),
          captures_(options, *machine_, err),
          escape_(*machine_),
          watchFrom_(options.startFrame ? options.startFrame - 1 : 0) {}

    // Chooses and starts the front-end; false (after a message) when a
    // recording cannot start.
    bool startFrontEnd();
    // Runs the program to its end: its exit status, or the one of a machine
    // fault or a host abort.
    int execute(const std::function<int()>& program);
    // Ends the front-end and the captures, then writes what the program
    // printed and the statistics; the run's exit status.
    int finish(int status, std::FILE* out, std::chrono::steady_clock::time_point wallStart);

    pc::Time now() const override { return machine_->scheduler().now(); }
    double refreshHz() const override { return machine_->video().refreshHz(); }
    void updatePicture(KeptPicture& picture) const override {
        machine_->video().renderChanges(picture.frame, picture.memo, picture.changed);
    }
    void pressKeys(std::span<const uint8_t> scanCodes) override { machine_->keyboard().queue(scanCodes); }
    std::span<const int16_t> sound() const override { return samples_; }
    bool ending() const override { return g_signal.load() != 0; }

private:
    void onFrameObserved(uint64_t frame);
    void onRetrace();
    // The samples made since the last call: to the captures, and kept for the front-end.
    void takeSound();

    const Options& options_;
    std::FILE* err_;
    std::unique_ptr<pc::Machine> machine_;
    Captures captures_;
    EscapePresser escape_;
    std::unique_ptr<FrontEnd> frontEnd_;
    bool sound_ = false;
    std::vector<int16_t> samples_;
    // The viewer starts watching when the program has presented frame
    // (start frame - 1), or its first frame, the one of the video start-up.
    uint64_t watchFrom_;
    bool watching_ = false;
    int signalsSeen_ = 0;
    std::string fatal_;
    std::string printed_;
    std::string warnings_;  // kept to the end: a front-end may own the terminal while the run goes on
};

bool Run::startFrontEnd() {
    frontEnd_ = chooseFrontEnd(options_, *this, err_);
    if (!frontEnd_) return false;
    // The AdLib synthesises from power-on whenever anyone listens, so that
    // the chip's state is right when the viewer starts watching late.
    sound_ = captures_.wantsSamples() || frontEnd_->wantsSound();
    machine_->adlib().enableSamples(sound_);
    machine_->video().keepFrames(captures_.wantsPictures() || frontEnd_->wantsPictures());
    machine_->hooks().standardOutput = [this](std::string_view text) { printed_.append(text); };
    machine_->hooks().warning = [this](std::string_view text) {
        (warnings_ += "meridovante: warning: ").append(text) += '\n';
    };
    machine_->hooks().frameObserved = [this](uint64_t frame) { onFrameObserved(frame); };
    machine_->hooks().retrace = [this] { onRetrace(); };
    return true;
}

void Run::takeSound() {
    samples_.clear();
    if (!sound_) return;
    machine_->adlib().takeSamples(samples_);
    captures_.onSound(samples_);
}

void Run::onFrameObserved(uint64_t frame) {
    if (frontEnd_->restartsWatchingAt(*this, frame)) {
        watching_ = false;
        watchFrom_ = frame;
    }
    captures_.onFrame(frame);
    if (!watching_ && frame >= watchFrom_) {
        takeSound();  // what was made before this moment is not heard
        watching_ = true;
        frontEnd_->begin(*this);
    }
    if (watching_) frontEnd_->onFrame(*this, frame);
}

void Run::onRetrace() {
    if (const int n = g_signals.exchange(0)) {
        // The first interrupt ends the demo the normal way; another one ends it now.
        signalsSeen_ += n;
        if (signalsSeen_ > 1) throw pc::HostAbort{128 + g_signal.load()};
        escape_.request();
    }
    escape_.onRetrace();
    takeSound();
    if (!watching_) return;
    frontEnd_->onRetrace(*this);
    if (frontEnd_->takeEndRequest()) escape_.request();
}

int Run::execute(const std::function<int()>& program) {
    try {
        return machine_->run(program);
    } catch (const pc::MachineFault& fault) {
        fatal_ = std::string("machine fault: ") + fault.what();
    } catch (const pc::HostAbort& abort) {
        return abort.status;
    } catch (const std::exception& e) {
        fatal_ = std::string("internal error: ") + e.what();
    }
    return kExitMachineFault;
}

int Run::finish(int status, std::FILE* out, std::chrono::steady_clock::time_point wallStart) {
    takeSound();
    if (!watching_) samples_.clear();
    try {
        frontEnd_->stop(*this);
    } catch (const pc::HostAbort& abort) {
        if (status == 0) status = abort.status;
    }
    const FrontEndStats stats = frontEnd_->stats();
    const auto firstShown = frontEnd_->firstShown();
    frontEnd_.reset();
    captures_.finish();
    std::fputs(warnings_.c_str(), err_);
    if (!fatal_.empty()) std::fprintf(err_, "meridovante: %s\n", fatal_.c_str());
    std::fwrite(printed_.data(), 1, printed_.size(), out);
    std::fflush(out);
    if (options_.stats) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        printStats(err_, *machine_, stats, firstShown, wallStart, wall, cpuSeconds());
    }
    // A run ended by a signal reports it, after the program's own shut-down.
    if (status == 0 && g_signal.load() != 0) status = 128 + g_signal.load();
    return status;
}

}  // namespace

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd() { return std::make_unique<HeadlessFrontEnd>(); }

static int runHere(const Options& options, const std::function<int()>& program, std::FILE* out, std::FILE* err) {
    const auto wallStart = std::chrono::steady_clock::now();
    // From here on an interrupt or termination request ends the demo the
    // normal way; one that comes while the window opens waits for the run.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {}, oldTerm {};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);
    struct RestoreSignals {
        struct sigaction interrupt, terminate;
        ~RestoreSignals() {
            sigaction(SIGINT, &interrupt, nullptr);
            sigaction(SIGTERM, &terminate, nullptr);
        }
    } restoreSignals{oldInt, oldTerm};

    pc::MachineConfig config;
    config.adapter = options.adapter;
    config.egaSwitch = options.egaSwitch;
    config.startHundredths = options.startHundredths ? *options.startHundredths : localHundredths();
    config.conventionalKb = options.conventionalKb;
    config.nearHeapBytes = options.nearHeapBytes;
    config.folder = runFolder(options, err);
    std::error_code ec;
    if (!std::filesystem::is_directory(config.folder, ec)) {
        std::fprintf(err, "meridovante: no such folder: %s\n", config.folder.c_str());
        return kExitBadOptions;
    }

    Run run(options, config, err);
    if (!run.startFrontEnd()) return kExitCaptureFailed;
    const int status = run.execute(program);
    return run.finish(status, out, wallStart);
}

int runProgram(const Options& options, const std::function<int()>& program, std::FILE* out, std::FILE* err) {
    return runWatchable(options, [&] { return runHere(options, program, out, err); });
}

int runDemo(const Options& options, std::FILE* out, std::FILE* err) {
    return runProgram(options, [] { return int(meridovante::main()); }, out, err);
}

}  // namespace host
