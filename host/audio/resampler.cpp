#include "host/audio/resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace host {

static_assert(2 * Resampler::kHalfTaps % 8 == 0, "the dot product runs in eight lanes");

namespace {

// Zeroth-order modified Bessel function of the first kind, for the Kaiser window.
double besselI0(double x) {
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
        if (term < sum * 1e-17) break;
    }
    return sum;
}

constexpr double kKaiserBeta = 8.0;

}  // namespace

Resampler::Resampler(uint32_t inputHz, uint32_t outputHz)
    : inputHz_(inputHz),
      outputHz_(outputHz),
      nominalStep_(double(inputHz) / double(outputHz)),
      step_(uint64_t(std::llround(std::ldexp(nominalStep_, kFractionBits)))),
      history_(size_t(kHalfTaps), 0.0f),
      position_(uint64_t(kHalfTaps) << kFractionBits) {
    // Cut-off as a fraction of the input rate: 91 % of the lower Nyquist frequency.
    const double cutoff = 0.5 * 0.91 * std::min(1.0, double(outputHz) / double(inputHz));
    const int taps = 2 * kHalfTaps;
    kernel_.resize(size_t(kPhases + 1) * size_t(taps));
    const double windowNorm = besselI0(kKaiserBeta);
    for (int phase = 0; phase <= kPhases; ++phase) {
        const double frac = double(phase) / kPhases;
        float* row = &kernel_[size_t(phase) * size_t(taps)];
        double sum = 0;
        for (int k = 0; k < taps; ++k) {
            // Tap k weighs input sample floor(position) - kHalfTaps + 1 + k.
            const double t = double(k - kHalfTaps + 1) - frac;
            const double x = 2 * cutoff * t;
            const double sinc = t == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double r = t / kHalfTaps;
            const double window = std::abs(r) >= 1 ? 0.0 : besselI0(kKaiserBeta * std::sqrt(1 - r * r)) / windowNorm;
            const double h = 2 * cutoff * sinc * window;
            row[k] = float(h);
            sum += h;
        }
        for (int k = 0; k < taps; ++k) row[k] = float(row[k] / sum);  // unity gain at DC in every phase
    }
}

void Resampler::setRateFactor(double factor) {
    step_ = uint64_t(std::llround(std::ldexp(nominalStep_ * std::clamp(factor, 0.99, 1.01), kFractionBits)));
}

float Resampler::sampleAt(uint64_t position) const {
    static_assert(kPhases == 1 << 9, "the phase is the fraction's top nine bits");
    constexpr int kMixBits = kFractionBits - 9;
    const size_t base = size_t(position >> kFractionBits);
    const uint32_t frac = uint32_t(position);
    const int phase = int(frac >> kMixBits);
    const float mix = float(frac & ((1u << kMixBits) - 1)) / float(1u << kMixBits);
    const int taps = 2 * kHalfTaps;
    const float* a = &kernel_[size_t(phase) * size_t(taps)];
    const float* b = a + taps;
    const float* x = &history_[base - size_t(kHalfTaps - 1)];
    // Interpolated taps, then one dot product in eight lanes the compiler can keep in vector registers.
    float lanes[8] = {};
    for (int k = 0; k < taps; k += 8)
        for (int l = 0; l < 8; ++l) lanes[l] += (a[k + l] + (b[k + l] - a[k + l]) * mix) * x[k + l];
    return ((lanes[0] + lanes[4]) + (lanes[1] + lanes[5])) + ((lanes[2] + lanes[6]) + (lanes[3] + lanes[7]));
}

void Resampler::process(std::span<const int16_t> input, std::vector<int16_t>& output) {
    for (int16_t s : input) history_.push_back(float(s));
    // An output sample needs kHalfTaps input samples after its position.
    while ((position_ >> kFractionBits) + kHalfTaps < history_.size()) {
        const float y = sampleAt(position_);
        output.push_back(int16_t(std::lround(std::clamp(y, -32768.0f, 32767.0f))));
        position_ += step_;
    }
    // Keep what the next output sample still reaches back to.
    const size_t keepFrom = size_t(position_ >> kFractionBits) - size_t(kHalfTaps - 1);
    if (keepFrom > 0 && keepFrom <= history_.size()) {
        history_.erase(history_.begin(), history_.begin() + std::ptrdiff_t(keepFrom));
        position_ -= uint64_t(keepFrom) << kFractionBits;
    }
}

}  // namespace host
