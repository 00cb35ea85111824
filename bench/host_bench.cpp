// The front-ends' own work, piece by piece: scaling a picture into a window
// and converting a retrace's sound to the device's rate.
#include <benchmark/benchmark.h>

#include <random>

#include "host/audio/resampler.h"
#include "host/images/scale.h"
#include "pc/adlib.h"

namespace {

// A 720x400 picture in 4-line blocks, as the 160x100 mode makes it, with the renderer's hints.
host::Picture blockPicture() {
    std::mt19937 random(1);
    host::Picture f;
    f.width = 720;
    f.height = 400;
    f.pixels.resize(720 * 400);
    f.sameAsAbove.assign(400, 0);
    for (int y = 0; y < 400; ++y) {
        f.sameAsAbove[size_t(y)] = y % 4 != 0;
        for (int x = 0; x < 720; ++x)
            f.pixels[size_t(y) * 720 + size_t(x)] =
                y % 4 ? f.pixels[size_t(y - 1) * 720 + size_t(x)] : random() & 0xFFFFFF;
    }
    return f;
}

// The whole picture into the default VGA window (1067x800), as after a resize.
void ScaleWholePicture(benchmark::State& state) {
    const host::Picture picture = blockPicture();
    const host::Rect to{0, 0, 1067, 800};
    std::vector<uint32_t> framebuffer(size_t(to.w) * size_t(to.h));
    for (auto _ : state) {
        host::scaleNearest(picture, framebuffer.data(), to.w, to);
        benchmark::DoNotOptimize(framebuffer.data());
    }
}
BENCHMARK(ScaleWholePicture)->Unit(benchmark::kMicrosecond);

// A third of the lines changed, about what the show changes from one retrace to the next.
void ScaleChangedThird(benchmark::State& state) {
    const host::Picture picture = blockPicture();
    const host::Rect to{0, 0, 1067, 800};
    std::vector<uint32_t> framebuffer(size_t(to.w) * size_t(to.h));
    std::vector<uint8_t> changed(400, 0);
    for (size_t y = 0; y < 400; ++y) changed[y] = (y / 4) % 3 == 0;
    std::vector<host::RowBand> bands;
    for (auto _ : state) {
        bands.clear();
        host::scaleNearest(picture, framebuffer.data(), to.w, to, changed, &bands);
        benchmark::DoNotOptimize(framebuffer.data());
    }
}
BENCHMARK(ScaleChangedThird)->Unit(benchmark::kMicrosecond);

// One VGA retrace's sound (709 samples at 49,716 Hz) to 48 kHz.
void ResampleOneRetrace(benchmark::State& state) {
    host::Resampler resampler(pc::AdLib::kSampleRateHz, 48000);
    std::vector<int16_t> input(709), output;
    std::mt19937 random(2);
    for (int16_t& s : input) s = int16_t(random() % 20000 - 10000);
    for (auto _ : state) {
        output.clear();
        resampler.process(input, output);
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(ResampleOneRetrace)->Unit(benchmark::kMicrosecond);

}  // namespace
