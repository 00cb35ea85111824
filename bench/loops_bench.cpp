// The per-pixel loops against a plain loop that only writes the same 8,000
// attribute bytes: how far the effects are from the cost of the writes alone.
#include <benchmark/benchmark.h>

#include "pc/machine.h"
#include "src/file.h"
#include "src/keftales.h"
#include "src/mem.h"
#include "src/plasma.h"
#include "src/rotozoom.h"
#include "src/rotzooma.h"
#include "src/video.h"

namespace {

// Runs `body` inside a machine that has the demo's data and the 160x100 mode.
template <class Body>
void onMachine(Body&& body) {
    pc::MachineConfig config;
    config.folder = MERIDOVANTE_SOURCE_DIR;
    pc::Machine machine(config);
    machine.run([&] {
        meridovante::mem_init();
        meridovante::file_mountDataPath("data");
        meridovante::video_init(2);
        body();
        return 0;
    });
}

void PlainAttributeWrites(benchmark::State& state) {
    onMachine([&] {
        uint8_t value = 0;
        for (auto _ : state) {
            const std::span<uint8_t> screen = pc::bytes(meridovante::video_getVideoMemoryAddress(), 16000);
            for (uint32_t i = 1; i < 16000; i += 2) screen[i] = value++;
            benchmark::ClobberMemory();
        }
    });
}
BENCHMARK(PlainAttributeWrites)->Unit(benchmark::kMicrosecond);

void RotozoomDraw(benchmark::State& state) {
    onMachine([&] {
        meridovante::rotozoom_init();
        meridovante::rotozoom_update(0);  // sets up du, dv, u, v
        const int16_t du = meridovante::du, dv = meridovante::dv;
        for (auto _ : state) {
            meridovante::du = du;
            meridovante::dv = dv;
            meridovante::u = -20480;
            meridovante::v = -12800;
            meridovante::rotozoom_draw();
            benchmark::ClobberMemory();
        }
    });
}
BENCHMARK(RotozoomDraw)->Unit(benchmark::kMicrosecond);

void WobbleUpdate(benchmark::State& state) {
    onMachine([&] {
        meridovante::keftales_init();
        for (auto _ : state) {
            meridovante::keftales_update(0);
            benchmark::ClobberMemory();
        }
    });
}
BENCHMARK(WobbleUpdate)->Unit(benchmark::kMicrosecond);

void PlasmaUpdate(benchmark::State& state) {
    onMachine([&] {
        meridovante::plasma_init();
        for (auto _ : state) {
            meridovante::plasma_update(0);
            benchmark::ClobberMemory();
        }
    });
}
// The whole plasma lasts 192 calls; the dissolve after them is a few frames.
BENCHMARK(PlasmaUpdate)->Unit(benchmark::kMicrosecond)->Iterations(190);

void RenderVgaFrame(benchmark::State& state) {
    onMachine([&] {
        pc::Machine& m = pc::current();
        meridovante::video_present();
        pc::RgbFrame frame;
        for (auto _ : state) {
            m.video().render(frame);
            benchmark::DoNotOptimize(frame.pixels.data());
        }
    });
}
BENCHMARK(RenderVgaFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
