// What one emulated frame costs on the host, effect by effect.
//
// Runs the whole show on a VGA machine and times each frame from one
// presented frame to the next: the effect's update, the timer ticks with the
// replay routine, the retrace wait, and the RGB render a front-end would ask
// for. Reports the median per effect. The program's module state lives for
// the process, so one show per process: scripts/bench.sh runs it repeatedly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "src/main.h"

namespace {

struct Span {
    const char* effect;
    uint64_t first, last;  // frames the main loop presents for it
};

// The sequence: which effect runs in which frames.
constexpr Span kSequence[] = {
    {"hxlogo", 1, 718},      {"dots", 719, 1999},     {"plasma", 2000, 2199}, {"mickey", 2200, 2551},
    {"keftales", 2552, 2799}, {"rotozoom", 2800, 2964}, {"checkerboard", 2965, 5689},
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void WholeShowFrameCost(benchmark::State& state) {
    std::vector<double> frameUs;
    for (auto _ : state) {
        pc::MachineConfig config;
        config.adapter = pc::AdapterKind::Vga;
        config.folder = MERIDOVANTE_SOURCE_DIR;
        pc::Machine machine(config);
        pc::RgbFrame picture;
        frameUs.assign(5690, 0.0);
        auto last = std::chrono::steady_clock::now();
        machine.hooks().standardOutput = [](std::string_view) {};
        machine.hooks().frameObserved = [&](uint64_t frame) {
            machine.video().render(picture);
            const auto now = std::chrono::steady_clock::now();
            if (frame < frameUs.size()) frameUs[frame] = std::chrono::duration<double, std::micro>(now - last).count();
            last = std::chrono::steady_clock::now();
        };
        machine.run([] { return int(meridovante::main()); });
    }
    for (const Span& s : kSequence) {
        const std::vector<double> part(frameUs.begin() + long(s.first), frameUs.begin() + long(s.last) + 1);
        state.counters[std::string(s.effect) + "_median_us"] = median(part);
    }
    state.counters["frame_max_us"] = *std::max_element(frameUs.begin() + 1, frameUs.end());
}
BENCHMARK(WholeShowFrameCost)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
