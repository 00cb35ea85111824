// radplay: plays a RAD 1.0 tune with the demo's replay routine on the
// emulated AdLib, one replay step every 1/50 s of virtual time.
//   radplay FILE [--seconds S]                  to the speakers
//   radplay FILE --wav OUT --seconds S          to a WAV file
//   radplay FILE --state-dump TICKS OUT         the OPL registers after each step
#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/wav_writer.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "src/player.h"
#include "tools/common/files.h"

namespace {

constexpr uint32_t kTicksPerSecond = 50;
constexpr uint32_t kMaxTuneBytes = 0xFFFF;  // the replay routine takes a 16-bit size
constexpr double kMaxSeconds = 24 * 3600;
constexpr uint64_t kMaxTicks = uint64_t(kMaxSeconds) * kTicksPerSecond;
// A WAV file holds at most 2,147,483,629 samples: 43,195 s at 49,716 Hz.
constexpr double kMaxWavSeconds = double((capture::WavWriter::kMaxSamples - 1) / pc::AdLib::kSampleRateHz);

struct Options {
    std::string tune;
    std::string wavPath;
    std::string dumpPath;
    uint64_t dumpTicks = 0;
    std::optional<double> seconds;
};

// An interrupt, termination or hang-up request: the run stops at the next
// replay step and finishes its output.
std::atomic<int> g_signal{0};
extern "C" void onSignal(int s) { g_signal.store(s); }
bool interrupted() { return g_signal.load() != 0; }

const char* const kUsage =
    "Usage: radplay FILE [--seconds S]\n"
    "       radplay FILE --wav OUT --seconds S\n"
    "       radplay FILE --state-dump TICKS OUT\n"
    "Plays a RAD 1.0 tune with the demo's replay routine on the emulated AdLib:\n"
    "to the speakers (until Ctrl-C or S seconds), to a 16-bit mono WAV file, or\n"
    "as one line per replay step of the 256 OPL registers in hexadecimal\n"
    "(OUT '-' is standard output). S is at most 86400, or 43195 for a WAV file;\n"
    "TICKS (50 a second) at most 4320000. Ctrl-C ends the run with its output\n"
    "complete so far.\n"
    "Exit status: 0 done, 1 a file could not be read or written (the reason on\n"
    "standard error; no output file is left half-written), 2 a bad command line,\n"
    "128+N ended by signal N.\n";

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* what) -> const char* {
            // An empty word or the next option is no value.
            if (i + 1 >= argc || argv[i + 1][0] == '\0' || std::strncmp(argv[i + 1], "--", 2) == 0) {
                error = arg + " needs " + what;
                return nullptr;
            }
            return argv[++i];
        };
        if (arg == "--wav") {
            const char* v = value("a file");
            if (!v) return false;
            o.wavPath = v;
        } else if (arg == "--seconds") {
            const char* v = value("a number");
            if (!v) return false;
            o.seconds = tools::parseNumber<double>(v, 0, kMaxSeconds);
            if (!o.seconds || *o.seconds == 0) {
                error = "--seconds takes a positive number of at most 86400";
                return false;
            }
        } else if (arg == "--state-dump") {
            const char* ticks = value("a tick count and a file");
            const char* path = ticks ? value("a file") : nullptr;
            if (!path) return false;
            const auto count = tools::parseNumber<uint64_t>(ticks, 1, kMaxTicks);
            if (!count) {
                error = "--state-dump takes a tick count from 1 to 4320000 (24 hours)";
                return false;
            }
            o.dumpTicks = *count;
            o.dumpPath = path;
        } else if (!arg.empty() && arg[0] == '-') {
            error = "unknown option " + arg;
            return false;
        } else if (o.tune.empty()) {
            o.tune = arg;
        } else {
            error = "one tune at a time";
            return false;
        }
    }
    if (o.tune.empty()) error = "no tune given";
    else if (!o.wavPath.empty() && !o.dumpPath.empty()) error = "--wav and --state-dump exclude each other";
    else if (!o.wavPath.empty() && !o.seconds) error = "--wav needs --seconds";
    else if (!o.wavPath.empty() && *o.seconds > kMaxWavSeconds)
        error = "--seconds with --wav is at most 43195: a WAV file holds no more";
    else if (!o.dumpPath.empty() && o.seconds)
        error = "--seconds does nothing with --state-dump: its tick count sets the length";
    return error.empty();
}

// The tune in a DOS memory block, as the demo holds it.
pc::FarPtr loadIntoMemory(const std::vector<uint8_t>& tune) {
    pc::Regs r;
    r.setAh(0x48);
    r.bx = uint16_t((tune.size() + 15) / 16 + 1);
    pc::int86(0x21, r);
    if (r.carry) throw pc::MachineFault("no memory for the tune");
    const pc::FarPtr block{r.ax, 0};
    std::span<uint8_t> to = pc::bytes(block, uint32_t(tune.size()));
    std::copy(tune.begin(), tune.end(), to.begin());
    return block;
}

// Replay steps on the virtual clock: step k at k/50 s after the start.
class Replay {
public:
    explicit Replay(pc::Machine& m) : machine_(m), start_(m.scheduler().now()) {}

    pc::Time timeOfTick(uint64_t k) const { return start_ + pc::scaleTime(k, pc::kOscillatorHz, kTicksPerSecond); }

    // Lets time pass to the next step and plays it.
    void step() {
        machine_.advanceTo(timeOfTick(ticks_));
        pc::callFar(pc::farAddressOf(meridovante::PlayMusic, "PlayMusic"));
        ++ticks_;
    }
    uint64_t ticks() const { return ticks_; }

private:
    pc::Machine& machine_;
    pc::Time start_;
    uint64_t ticks_ = 0;
};

// Where a state dump goes: standard output ("-"), a device or a pipe written
// as it comes, or a file that takes its name once it is complete.
class Output {
public:
    ~Output() {
        if (stream_ && stream_ != stdout) std::fclose(stream_);
    }
    bool open(const std::string& path, std::string& error) {
        if (path == "-") {
            stream_ = stdout;
            return true;
        }
        direct_ = tools::isStream(path);
        if (!direct_ && !file_.create(path, error)) return false;
        stream_ = std::fopen(direct_ ? path.c_str() : file_.temporaryPath().c_str(), "w");
        if (!stream_) error = std::strerror(errno);
        return stream_ != nullptr;
    }
    std::FILE* stream() { return stream_; }
    // Every byte written, flushed and closed, and the file under its name.
    bool finish(std::string& error) {
        std::FILE* s = std::exchange(stream_, nullptr);
        bool ok = std::fflush(s) == 0 && !std::ferror(s);
        if (!ok) error = std::strerror(errno);
        if (s == stdout) return ok;
        if (std::fclose(s) != 0 && ok) {
            error = std::strerror(errno);
            ok = false;
        }
        return ok && (direct_ || file_.commit(error));
    }

private:
    std::FILE* stream_ = nullptr;
    bool direct_ = false;
    tools::ReplacedFile file_;
};

// The status of a run that has finished its output: 128 + N after signal N.
int finishedStatus() { return interrupted() ? 128 + g_signal.load() : 0; }

int reportWriteError(const std::string& path, const std::string& error) {
    std::fprintf(stderr, "radplay: cannot write %s: %s\n", path == "-" ? "standard output" : path.c_str(),
                 error.c_str());
    return 1;
}

void reportInterrupted(uint64_t ticks, const std::string& path) {
    std::fprintf(stderr, "radplay: interrupted after %.2f s; %s is complete up to there\n",
                 double(ticks) / kTicksPerSecond, path == "-" ? "standard output" : path.c_str());
}

int dumpStates(pc::Machine& m, const Options& o) {
    Output out;
    std::string error;
    if (!out.open(o.dumpPath, error)) return interrupted() ? finishedStatus() : reportWriteError(o.dumpPath, error);
    Replay replay(m);
    char line[514];
    while (replay.ticks() < o.dumpTicks && !interrupted()) {
        replay.step();
        const auto& regs = m.adlib().registers();
        for (size_t i = 0; i < regs.size(); ++i) std::snprintf(line + 2 * i, 3, "%02x", regs[i]);
        line[512] = '\n';
        if (std::fwrite(line, 1, 513, out.stream()) != 513) return reportWriteError(o.dumpPath, std::strerror(errno));
    }
    if (!out.finish(error)) return reportWriteError(o.dumpPath, error);
    if (interrupted()) reportInterrupted(replay.ticks(), o.dumpPath);
    return finishedStatus();
}

int writeWav(pc::Machine& m, const Options& o) {
    tools::ReplacedFile file;
    capture::WavWriter wav;
    std::string error;
    // The header is written last, so the file must be one that can be rewritten.
    if (!file.create(o.wavPath, error) || !wav.open(file.temporaryPath(), pc::AdLib::kSampleRateHz, error))
        return reportWriteError(o.wavPath, error);
    m.adlib().enableSamples(true);
    Replay replay(m);
    const pc::Time end = replay.timeOfTick(0) + pc::Time(*o.seconds * double(pc::kOscillatorHz));
    std::vector<int16_t> samples;
    auto append = [&] {
        samples.clear();
        m.adlib().takeSamples(samples);
        wav.append(samples);
        return !wav.failed();
    };
    bool written = true;
    while (written && !interrupted() && replay.timeOfTick(replay.ticks()) < end) {
        replay.step();
        written = append();
    }
    if (written && !interrupted()) {
        m.advanceTo(end);
        written = append();
    }
    if (!written) error = wav.error();
    if (!wav.close() && written) error = wav.error();
    if (!error.empty() || !file.commit(error)) return reportWriteError(o.wavPath, error);
    if (interrupted()) reportInterrupted(replay.ticks(), o.wavPath);
    return finishedStatus();
}

int playToSpeakers(pc::Machine& m, const Options& o) {
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "radplay: no audio: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioSpec want{};
    want.freq = int(pc::AdLib::kSampleRateHz);
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        std::fprintf(stderr, "radplay: cannot open the audio device: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_PauseAudioDevice(device, 0);
    m.adlib().enableSamples(true);
    Replay replay(m);
    const uint64_t lastTick = o.seconds ? uint64_t(*o.seconds * kTicksPerSecond) : UINT64_MAX;
    // Keep about a quarter of a second queued: the wall clock paces the replay.
    const uint32_t ahead = pc::AdLib::kSampleRateHz / 4 * sizeof(int16_t);
    std::vector<int16_t> samples;
    while (!interrupted() && replay.ticks() < lastTick) {
        if (SDL_GetQueuedAudioSize(device) > ahead) {
            SDL_Delay(5);
            continue;
        }
        replay.step();
        samples.clear();
        m.adlib().takeSamples(samples);
        SDL_QueueAudio(device, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
    }
    while (!interrupted() && SDL_GetQueuedAudioSize(device) > 0) SDL_Delay(10);
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    return finishedStatus();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options o;
    std::string usageError;
    if (!parse(argc, argv, o, usageError)) {
        std::fprintf(stderr, "radplay: %s\n%s", usageError.c_str(), kUsage);
        return 2;
    }
    // Installed first, so that Ctrl-C also ends a wait in opening a pipe.
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
    // A reader that goes away is a write error like any other.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, nullptr);

    std::string error;
    const auto read = tools::readRegularFile(o.tune, kMaxTuneBytes, error);
    if (!read) {
        std::fprintf(stderr, "radplay: cannot read %s: %s\n", o.tune.c_str(), error.c_str());
        return 1;
    }
    const std::vector<uint8_t>& tune = *read;
    for (const std::string& out : {o.wavPath, o.dumpPath}) {
        if (!out.empty() && tools::sameFile(out, o.tune)) {
            std::fprintf(stderr, "radplay: %s is the tune itself; the output would replace it\n", out.c_str());
            return 1;
        }
    }

    pc::Machine machine(pc::MachineConfig{});
    try {
        return machine.run([&] {
            // The replay routine runs with interrupts off, as under the timer interrupt.
            pc::cli();
            if (meridovante::InitPlayer(loadIntoMemory(tune), uint16_t(tune.size())) != 0) {
                std::fprintf(stderr, "radplay: %s is not a RAD 1.0 tune\n", o.tune.c_str());
                return 1;
            }
            if (!o.dumpPath.empty()) return dumpStates(machine, o);
            if (!o.wavPath.empty()) return writeWav(machine, o);
            return playToSpeakers(machine, o);
        });
    } catch (const pc::MachineFault& fault) {
        std::fprintf(stderr, "radplay: machine fault: %s\n", fault.what());
        return 1;
    }
}
