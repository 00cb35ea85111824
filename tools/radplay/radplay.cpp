// radplay: plays a RAD 1.0 tune with the demo's replay routine on the
// emulated AdLib, one replay step every 1/50 s of virtual time.
//   radplay FILE [--seconds S]                  to the speakers
//   radplay FILE --wav OUT --seconds S          to a WAV file
//   radplay FILE --state-dump TICKS OUT         the OPL registers after each step
#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "capture/wav_writer.h"
#include "pc/fault.h"
#include "pc/machine.h"
#include "src/player.h"

namespace {

constexpr uint32_t kTicksPerSecond = 50;

struct Options {
    std::string tune;
    std::string wavPath;
    std::string dumpPath;
    uint64_t dumpTicks = 0;
    std::optional<double> seconds;
};

std::atomic<bool> g_interrupted{false};
extern "C" void onSignal(int) { g_interrupted.store(true); }

const char* const kUsage =
    "Usage: radplay FILE [--seconds S]\n"
    "       radplay FILE --wav OUT --seconds S\n"
    "       radplay FILE --state-dump TICKS OUT\n"
    "Plays a RAD 1.0 tune with the demo's replay routine on the emulated AdLib:\n"
    "to the speakers (until Ctrl-C or S seconds), to a 16-bit mono WAV file, or\n"
    "as one line per replay step of the 256 OPL registers in hexadecimal\n"
    "(OUT '-' is standard output).\n";

bool parse(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) {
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
            char* end = nullptr;
            o.seconds = std::strtod(v, &end);
            if (*end != '\0' || !(*o.seconds > 0) || *o.seconds > 24 * 3600) {
                error = "--seconds takes a positive number";
                return false;
            }
        } else if (arg == "--state-dump") {
            const char* ticks = value("a tick count and a file");
            const char* path = ticks ? value("a file") : nullptr;
            if (!path) return false;
            char* end = nullptr;
            o.dumpTicks = std::strtoull(ticks, &end, 10);
            if (*end != '\0' || o.dumpTicks == 0) {
                error = "--state-dump takes a positive tick count";
                return false;
            }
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
    if (o.tune.empty())
        error = "no tune given";
    else if (!o.wavPath.empty() && !o.dumpPath.empty())
        error = "--wav and --state-dump exclude each other";
    else if (!o.wavPath.empty() && !o.seconds)
        error = "--wav needs --seconds";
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

int dumpStates(pc::Machine& m, const Options& o) {
    std::FILE* out = o.dumpPath == "-" ? stdout : std::fopen(o.dumpPath.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "radplay: cannot write %s\n", o.dumpPath.c_str());
        return 1;
    }
    Replay replay(m);
    char line[513];
    for (uint64_t t = 0; t < o.dumpTicks; ++t) {
        replay.step();
        const auto& regs = m.adlib().registers();
        for (size_t i = 0; i < regs.size(); ++i) std::snprintf(line + 2 * i, 3, "%02x", regs[i]);
        std::fputs(line, out);
        std::fputc('\n', out);
    }
    const bool ok = std::fflush(out) == 0 && !std::ferror(out);
    if (out != stdout) std::fclose(out);
    return ok ? 0 : 1;
}

int writeWav(pc::Machine& m, const Options& o) {
    capture::WavWriter wav;
    std::string error;
    if (!wav.open(o.wavPath, pc::AdLib::kSampleRateHz, error)) {
        std::fprintf(stderr, "radplay: cannot write %s: %s\n", o.wavPath.c_str(), error.c_str());
        return 1;
    }
    m.adlib().enableSamples(true);
    Replay replay(m);
    const pc::Time end = replay.timeOfTick(0) + pc::Time(*o.seconds * double(pc::kOscillatorHz));
    std::vector<int16_t> samples;
    while (replay.timeOfTick(replay.ticks()) < end) {
        replay.step();
        samples.clear();
        m.adlib().takeSamples(samples);
        wav.append(samples);
    }
    m.advanceTo(end);
    samples.clear();
    m.adlib().takeSamples(samples);
    wav.append(samples);
    return wav.close() ? 0 : 1;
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
    while (!g_interrupted.load() && replay.ticks() < lastTick) {
        if (SDL_GetQueuedAudioSize(device) > ahead) {
            SDL_Delay(5);
            continue;
        }
        replay.step();
        samples.clear();
        m.adlib().takeSamples(samples);
        SDL_QueueAudio(device, samples.data(), uint32_t(samples.size() * sizeof(int16_t)));
    }
    while (!g_interrupted.load() && SDL_GetQueuedAudioSize(device) > 0) SDL_Delay(10);
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    Options o;
    std::string error;
    if (!parse(argc, argv, o, error)) {
        std::fprintf(stderr, "radplay: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::ifstream in(o.tune, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "radplay: cannot read %s\n", o.tune.c_str());
        return 1;
    }
    const std::vector<uint8_t> tune{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (tune.size() > 0xFFFF) {
        std::fprintf(stderr, "radplay: %s is larger than a RAD 1.0 tune can be\n", o.tune.c_str());
        return 1;
    }
    std::signal(SIGINT, onSignal);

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
