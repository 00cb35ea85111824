#include "host/runner.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>

#include "host/frontend.h"
#include "host/png_writer.h"
#include "host/wav_writer.h"
#include "pc/bios.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "src/main.h"

namespace host {

namespace {

constexpr uint8_t kEscapePress = 0x01;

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
            if (wav_.open(o.wavPath, pc::AdLib::kSampleRateHz, error)) m.adlib().enableSamples(true);
            else report("cannot write the sound (" + error + ")", o.wavPath);
        }
        if (o.frames) escape_ = std::make_unique<EscapeAfterFrame>(m, *o.frames);
    }

    ~Captures() {
        if (traceWriter_) machine_.trace().detach(traceWriter_.get());
        if (escape_) machine_.trace().detach(escape_.get());
        if (traceFile_) std::fclose(traceFile_);
        if (summary_) std::fclose(summary_);
    }

    bool wantsSamples() const { return wav_.isOpen(); }

    void onRetrace() {
        if (!wav_.isOpen()) return;
        samples_.clear();
        machine_.adlib().takeSamples(samples_);
        wav_.append(samples_);
    }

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
            if (!f || std::fwrite(vram.data(), 1, vram.size(), f) != vram.size()) report("cannot write", it->second);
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
        onRetrace();
        if (wav_.isOpen() && !wav_.close()) report("writing the sound failed", options_.wavPath);
    }

private:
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
    std::vector<int16_t> samples_;
    std::unique_ptr<EscapeAfterFrame> escape_;
    pc::RgbFrame picture_;
};

class HeadlessFrontEnd : public FrontEnd {
public:
    bool start(pc::Machine&, std::string&) override { return true; }
};

std::unique_ptr<FrontEnd> chooseFrontEnd(const Options& o, std::FILE* err) {
    auto fallback = [&](const char* what) {
        std::fprintf(err, "meridovante: %s; running headless\n", what);
        return makeHeadlessFrontEnd();
    };
    if (o.frontEnd == FrontEndKind::Headless || !o.recordPath.empty()) return makeHeadlessFrontEnd();
    if (o.frontEnd == FrontEndKind::Window) {
        if (auto w = makeWindowFrontEnd(o)) return w;
        return fallback("no window front-end in this build");
    }
    if (o.frontEnd == FrontEndKind::Terminal) {
        if (auto t = makeTerminalFrontEnd(o)) return t;
        return fallback("no terminal front-end in this build");
    }
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))
        if (auto w = makeWindowFrontEnd(o)) return w;
    if (isatty(fileno(stdout)))
        if (auto t = makeTerminalFrontEnd(o)) return t;
    return makeHeadlessFrontEnd();
}

}  // namespace

std::unique_ptr<FrontEnd> makeHeadlessFrontEnd() { return std::make_unique<HeadlessFrontEnd>(); }

std::filesystem::path chooseFolder(const Options& options) {
    namespace fs = std::filesystem;
    if (!options.folder.empty()) return options.folder;
    std::error_code ec;
    const fs::path cwd = fs::current_path(ec);
    for (const fs::path& candidate : {cwd, fs::path(MERIDOVANTE_INSTALLED_DATA), fs::path(MERIDOVANTE_SOURCE_DIR)})
        if (!candidate.empty() && fs::is_directory(candidate / "data", ec)) return candidate;
    return cwd;
}

int runProgram(const Options& options, const std::function<int()>& program, std::FILE* out, std::FILE* err) {
    pc::MachineConfig config;
    config.adapter = options.adapter;
    config.egaSwitch = options.egaSwitch;
    config.startHundredths = options.startHundredths ? *options.startHundredths : localHundredths();
    config.conventionalKb = options.conventionalKb;
    config.nearHeapBytes = options.nearHeapBytes;
    config.folder = chooseFolder(options);
    std::error_code ec;
    if (!std::filesystem::is_directory(config.folder, ec)) {
        std::fprintf(err, "meridovante: no such folder: %s\n", config.folder.c_str());
        return kExitBadOptions;
    }

    pc::Machine machine(config);
    Captures captures(options, machine, err);
    std::unique_ptr<FrontEnd> frontEnd = chooseFrontEnd(options, err);
    std::string error;
    if (!frontEnd->start(machine, error)) {
        std::fprintf(err, "meridovante: %s; running headless\n", error.c_str());
        frontEnd = makeHeadlessFrontEnd();
        frontEnd->start(machine, error);
    }

    std::string printed;
    machine.hooks().standardOutput = [&](std::string_view text) { printed.append(text); };
    machine.hooks().frameObserved = [&](uint64_t frame) {
        captures.onFrame(frame);
        frontEnd->onFrame(machine, frame);
    };
    machine.hooks().retrace = [&] {
        if (const int n = g_signals.exchange(0)) {
            static int seen = 0;
            seen += n;
            // The first interrupt ends the demo the normal way; another one ends it now.
            if (seen == 1) machine.keyboard().queue(kEscapePress);
            else throw pc::HostAbort{128 + g_signal.load()};
        }
        captures.onRetrace();
        frontEnd->onRetrace(machine);
    };

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction oldInt {}, oldTerm {};
    sigaction(SIGINT, &action, &oldInt);
    sigaction(SIGTERM, &action, &oldTerm);

    int status = 0;
    try {
        status = machine.run(program);
    } catch (const pc::MachineFault& fault) {
        frontEnd->stop(machine);
        std::fprintf(err, "meridovante: machine fault: %s\n", fault.what());
        status = kExitMachineFault;
        frontEnd.reset();
    } catch (const pc::HostAbort& abort) {
        status = abort.status;
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGTERM, &oldTerm, nullptr);
    if (frontEnd) frontEnd->stop(machine);
    captures.finish();
    std::fwrite(printed.data(), 1, printed.size(), out);
    std::fflush(out);
    // A run ended by a signal reports it, after the program's own shut-down.
    if (status == 0 && g_signal.load() != 0) status = 128 + g_signal.load();
    return status;
}

int runDemo(const Options& options, std::FILE* out, std::FILE* err) {
    return runProgram(options, [] { return int(meridovante::main()); }, out, err);
}

}  // namespace host
