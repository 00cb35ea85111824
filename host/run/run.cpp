#include "host/run/run.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/captures/captures.h"
#include "host/contract/progress.h"
#include "host/contract/signals.h"
#include "host/run/data_folder.h"
#include "host/run/escape.h"
#include "host/types/picture.h"
#include "host/types/sound.h"
#include "host/types/time.h"
#include "pc/adlib.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "pc/video_scanout.h"

namespace host {

// The front-ends' view of time and sound is the machine's.
static_assert(kOscillatorHz == pc::kOscillatorHz);
static_assert(kSoundRateHz == pc::AdLib::kSampleRateHz);

namespace {

uint32_t localHundredths() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100);
}

pc::AdapterKind adapterKind(Adapter a) {
    switch (a) {
        case Adapter::Cga: return pc::AdapterKind::Cga;
        case Adapter::Ega: return pc::AdapterKind::Ega;
        case Adapter::Vga: break;
    }
    return pc::AdapterKind::Vga;
}

class HeadlessFrontEnd : public FrontEnd {
public:
    HeadlessFrontEnd(const Options& options, std::FILE* err) : progress_(err, options) {}
    bool start(Console&, std::string&) override { return true; }
    bool wantsPictures() const override { return false; }
    void onFrame(Console& console, uint64_t frame) override { progress_.onFrame(frame, console.now()); }
    void stop(Console&) override { progress_.clear(); }

private:
    Progress progress_;
};

void printStats(std::FILE* err, pc::Machine& m, const FrontEndStats& s,
                std::optional<std::chrono::steady_clock::time_point> firstShown,
                std::chrono::steady_clock::time_point start, double wallSeconds, double cpu) {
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
                 (unsigned long long)m.irqsTaken(0), virtualSeconds, wallSeconds, cpu,
                 wallSeconds > 0 ? 100.0 * cpu / wallSeconds : 0.0);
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
    Run(const Options& options, const RunParts& parts, const pc::MachineConfig& config, std::FILE* err)
        : options_(options),
          parts_(parts),
          err_(err),
          machine_(std::make_unique<pc::Machine>(config)),
          escape_(*machine_),
          watchFrom_(options.startFrame ? options.startFrame - 1 : 0) {}

    // Starts the front-end, then opens the captures: 0, or the exit status
    // (after a message) when the front-end cannot start.
    int start();
    // Runs the program to its end: its exit status, or the one of a machine
    // fault or an aborted run.
    int execute();
    // Ends the front-end and the captures, then writes the program's closing
    // text to `text`, the statistics and the captures that failed; the
    // run's exit status.
    int finish(int status, std::FILE* text, std::chrono::steady_clock::time_point wallStart);

    VirtualTime now() const override { return machine_->scheduler().now(); }
    double refreshHz() const override { return machine_->video().refreshHz(); }
    void updatePicture(KeptPicture& picture) const override;
    void pressKeys(std::span<const uint8_t> scanCodes) override { machine_->keyboard().queue(scanCodes); }
    std::span<const int16_t> sound() const override { return samples_; }
    bool ending() const override { return signalsReceived() > 0; }

private:
    void onFrameObserved(uint64_t frame);
    void onRetrace();
    // The samples made since the last call: to the captures, and kept for the front-end.
    void takeSound();

    const Options& options_;
    const RunParts& parts_;
    std::FILE* err_;
    std::unique_ptr<pc::Machine> machine_;
    CaptureReport report_;
    std::unique_ptr<Captures> captures_;
    std::unique_ptr<EscapeAfterFrame> escapeAfterFrame_;
    EscapePresser escape_;
    std::unique_ptr<FrontEnd> frontEnd_;
    bool sound_ = false;
    std::vector<int16_t> samples_;
    // The adapter's latest picture, drawn again only in the lines whose
    // bytes changed, and from it every picture a front-end keeps.
    mutable pc::RgbFrame rendered_;
    mutable pc::ScanoutMemo memo_;
    mutable std::vector<uint8_t> changed_;
    mutable PictureLines lines_;
    // The viewer starts watching when the program has presented frame
    // (start frame - 1), or its first frame, the one of the video start-up.
    uint64_t watchFrom_;
    bool watching_ = false;
    int signalsSeen_ = 0;
    std::string fatal_;
    std::string printed_;
    std::string warnings_;  // kept to the end: a front-end may own the terminal while the run goes on
};

int Run::start() {
    StartedFrontEnd started = parts_.frontEnd ? parts_.frontEnd(*this, report_) : StartedFrontEnd{};
    if (!started.frontEnd && started.failure) {
        report_.print(err_);
        return started.failure;
    }
    frontEnd_ = std::move(started.frontEnd);
    if (!frontEnd_) {
        frontEnd_ = makeHeadlessFrontEnd(options_, err_);
        std::string unused;
        frontEnd_->start(*this, unused);
    }
    captures_ = std::make_unique<Captures>(options_, *machine_, report_);
    if (options_.frames) escapeAfterFrame_ = std::make_unique<EscapeAfterFrame>(*machine_, *options_.frames);
    // The AdLib synthesises from power-on whenever anyone listens, so that
    // the chip's state is right when the viewer starts watching late.
    sound_ = captures_->wantsSamples() || frontEnd_->wantsSound();
    machine_->adlib().enableSamples(sound_);
    machine_->video().keepFrames(captures_->wantsPictures() || frontEnd_->wantsPictures());
    machine_->hooks().standardOutput = [this](std::string_view text) { printed_.append(text); };
    machine_->hooks().warning = [this](std::string_view text) {
        (warnings_ += "meridovante: warning: ").append(text) += '\n';
    };
    machine_->hooks().frameObserved = [this](uint64_t frame) { onFrameObserved(frame); };
    machine_->hooks().retrace = [this] { onRetrace(); };
    return 0;
}

void Run::updatePicture(KeptPicture& picture) const {
    machine_->video().renderChanges(rendered_, memo_, changed_);
    lines_.advance(rendered_.height, changed_);
    lines_.bring({rendered_.width, rendered_.height, rendered_.pixels, rendered_.sameAsAbove}, picture);
}

void Run::takeSound() {
    samples_.clear();
    if (!sound_) return;
    machine_->adlib().takeSamples(samples_);
    captures_->onSound(samples_);
}

void Run::onFrameObserved(uint64_t frame) {
    if (parts_.copies) {
        if (std::unique_ptr<FrontEnd> copy = parts_.copies->atFrame(frame)) {
            // This process is a copy of the run, watched from here on.
            frontEnd_ = std::move(copy);
            watching_ = false;
            watchFrom_ = frame;
        }
    }
    if (escapeAfterFrame_) escapeAfterFrame_->onFrame(frame);
    captures_->onFrame(frame);
    if (!watching_ && frame >= watchFrom_) {
        takeSound();  // what was made before this moment is not heard
        watching_ = true;
        frontEnd_->begin(*this);
    }
    if (watching_) frontEnd_->onFrame(*this, frame);
}

void Run::onRetrace() {
    if (const int n = takeSignals()) {
        // The first request ends the demo the normal way; another one ends it now.
        signalsSeen_ += n;
        if (signalsSeen_ > 1) throw AbortRun{128 + lastSignal()};
        escape_.request();
    }
    escape_.onRetrace();
    takeSound();
    if (!watching_) return;
    frontEnd_->onRetrace(*this);
    if (frontEnd_->takeEndRequest()) escape_.request();
}

int Run::execute() {
    try {
        return machine_->run(parts_.program);
    } catch (const pc::MachineFault& fault) {
        fatal_ = std::string("machine fault: ") + fault.what();
    } catch (const AbortRun& abort) {
        return abort.status;
    } catch (const std::exception& e) {
        fatal_ = std::string("internal error: ") + e.what();
    }
    return kExitMachineFault;
}

int Run::finish(int status, std::FILE* text, std::chrono::steady_clock::time_point wallStart) {
    takeSound();
    if (!watching_) samples_.clear();
    try {
        frontEnd_->stop(*this);
    } catch (const AbortRun& abort) {
        if (status == 0) status = abort.status;
    }
    const FrontEndStats stats = frontEnd_->stats();
    const auto firstShown = frontEnd_->firstShown();
    frontEnd_.reset();
    // Every file is finished before the closing text, which a closed
    // standard output could otherwise cut short.
    captures_->finish(machine_->framesObserved());
    std::fputs(warnings_.c_str(), err_);
    if (!fatal_.empty()) std::fprintf(err_, "meridovante: %s\n", fatal_.c_str());
    std::fwrite(printed_.data(), 1, printed_.size(), text);
    std::fflush(text);
    if (options_.stats) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        printStats(err_, *machine_, stats, firstShown, wallStart, wall, cpuSeconds() + stats.cpuSeconds);
    }
    report_.print(err_);
    if (status == 0 && !report_.empty()) status = kExitCaptureFailed;
    // A run ended by a signal reports it, after the program's own shut-down;
    // the captures it cut short are named above.
    if ((status == 0 || status == kExitCaptureFailed) && lastSignal() != 0) status = 128 + lastSignal();
    return status;
}

}  // namespace

pc::MachineConfig machineConfig(const Options& options) {
    pc::MachineConfig config;
    config.adapter = adapterKind(options.adapter);
    config.egaSwitch = options.egaSwitch;
    config.startHundredths = options.startHundredths ? *options.startHundredths : localHundredths();
    config.conventionalKb = options.conventionalKb;
    config.nearHeapBytes = options.nearHeapBytes;
    return config;
}

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd(const Options& options, std::FILE* err) {
    return std::make_unique<HeadlessFrontEnd>(options, err);
}

std::string unreachableFrame(const Options& o, std::optional<uint64_t> lastFrame) {
    std::string why = lastFrame ? "the show ends after frame " + std::to_string(*lastFrame) : "";
    if (o.frames && (!lastFrame || *o.frames < *lastFrame)) {
        lastFrame = *o.frames;
        why = "--frames " + std::to_string(*o.frames) + " ends the run after that frame";
    }
    if (!lastFrame) return {};
    const auto never = [&](const std::string& what, uint64_t frame) {
        return what + ": frame " + std::to_string(frame) + " is never reached (" + why + ")";
    };
    for (const FrameFile& f : o.screenshots)
        if (f.frame > *lastFrame) return never("--screenshot " + f.spelled(), f.frame);
    for (const FrameFile& f : o.vramDumps)
        if (f.frame > *lastFrame) return never("--dump-vram " + f.spelled(), f.frame);
    if (o.startFrame > *lastFrame) return never("--start-frame " + std::to_string(o.startFrame), o.startFrame);
    return {};
}

int runShow(const Options& options, const RunParts& parts, std::FILE* out, std::FILE* err) {
    const auto wallStart = std::chrono::steady_clock::now();
    // The closing text goes where a recording to standard output does not.
    std::FILE* text = options.recordPath == "-" ? err : out;
    for (const std::string& error :
         {unreachableFrame(options, parts.lastFrame), sharedOutputs(options, fileno(text))}) {
        if (error.empty()) continue;
        std::fprintf(err, "meridovante: %s\n", error.c_str());
        return kExitBadOptions;
    }
    // From here on an interrupt, termination or hang-up request ends the
    // demo the normal way; one that comes while the window opens waits for the run.
    const RunSignals signals;

    pc::MachineConfig config = machineConfig(options);
    config.folder = runFolder(options, err);
    std::error_code ec;
    if (!std::filesystem::is_directory(config.folder, ec)) {
        std::fprintf(err, "meridovante: no such folder: %s\n", config.folder.c_str());
        return kExitBadOptions;
    }

    Run run(options, parts, config, err);
    if (const int failure = run.start()) return failure;
    const int status = run.execute();
    return run.finish(status, text, wallStart);
}

}  // namespace host
