// What one emulated frame costs on the host, effect by effect.
//
// Runs the whole show on a VGA machine and times each frame from one
// presented frame to the next: the effect's update, the timer ticks with the
// replay routine, the retrace wait, and the picture work of a front-end.
// Reports the median per effect. WholeShowFrameCost renders the whole RGB
// picture of every presented frame, as a recorder does; WindowShowFrameCost
// does what the window does at every retrace: the adapter draws the lines that changed
// into the kept picture, and those are scaled into a 1067x800 framebuffer.
// The program's module state lives for the process, so one show per
// process: scripts/bench.sh runs each with its own --benchmark_filter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "host/images/scale.h"
#include "host/types/picture.h"
#include "pc/machine.h"
#include "pc/video_scanout.h"
#include "src/main.h"

namespace {

struct Span {
    const char* effect;
    uint64_t first, last;  // frames the main loop presents for it
};

// The sequence: which effect runs in which frames.
constexpr Span kSequence[] = {
    {"hxlogo", 1, 718},       {"dots", 719, 1999},      {"plasma", 2000, 2199},       {"mickey", 2200, 2551},
    {"keftales", 2552, 2799}, {"rotozoom", 2800, 2964}, {"checkerboard", 2965, 5689},
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool g_showRan = false;

// Runs the show once for `state`, with `work` at every presented frame (or
// at every retrace), and reports the median frame time of each effect.
void timeShow(benchmark::State& state, bool atRetrace, const std::function<void(pc::Machine&)>& work) {
    if (g_showRan) {
        state.SkipWithError("one show per process: pick this benchmark alone with --benchmark_filter");
        return;
    }
    g_showRan = true;
    std::vector<double> frameUs;
    for (auto _ : state) {
        pc::MachineConfig config;
        config.adapter = pc::AdapterKind::Vga;
        config.folder = MERIDOVANTE_SOURCE_DIR;
        pc::Machine machine(config);
        frameUs.assign(5690, 0.0);
        auto last = std::chrono::steady_clock::now();
        machine.hooks().standardOutput = [](std::string_view) {};
        if (atRetrace) machine.hooks().retrace = [&] { work(machine); };
        machine.hooks().frameObserved = [&](uint64_t frame) {
            if (!atRetrace) work(machine);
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

void WholeShowFrameCost(benchmark::State& state) {
    pc::RgbFrame picture;
    timeShow(state, false, [&](pc::Machine& machine) { machine.video().render(picture); });
}
BENCHMARK(WholeShowFrameCost)->Unit(benchmark::kMillisecond)->Iterations(1);

void WindowShowFrameCost(benchmark::State& state) {
    pc::RgbFrame rendered;
    pc::ScanoutMemo memo;
    std::vector<uint8_t> changed;
    host::PictureLines lines;
    host::KeptPicture kept;
    const host::Rect to{0, 0, 1067, 800};
    std::vector<uint32_t> framebuffer(size_t(to.w) * size_t(to.h));
    std::vector<host::RowBand> bands;
    bool whole = true;
    timeShow(state, true, [&](pc::Machine& machine) {
        // As the run hands the window its picture: drawn again, then copied, where lines changed.
        machine.video().renderChanges(rendered, memo, changed);
        lines.advance(rendered.height, changed);
        lines.bring({rendered.width, rendered.height, rendered.pixels, rendered.sameAsAbove}, kept);
        bands.clear();
        host::scaleNearest(kept.frame, framebuffer.data(), to.w, to,
                           whole ? std::span<const uint8_t>() : std::span<const uint8_t>(kept.changed), &bands);
        whole = false;
        benchmark::DoNotOptimize(framebuffer.data());
    });
}
BENCHMARK(WindowShowFrameCost)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
