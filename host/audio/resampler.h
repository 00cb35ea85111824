// Sample-rate conversion of the AdLib's 49,716 Hz output to an audio
// device's rate.
//
// A windowed-sinc interpolator: 48 taps (Kaiser window, beta 8), 512 phases
// with linear interpolation between neighbouring phases, cut off a little
// below the lower of the two Nyquist frequencies, so that the chip's
// content above the device's Nyquist frequency is filtered out instead of
// folding back into the audible band. Streaming: the output does not depend
// on how the input is split into blocks. The step can be nudged by a small
// factor so that a front-end can hold its buffer level against the drift
// between the host's audio clock and its wall clock.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace host {

class Resampler {
public:
    static constexpr int kHalfTaps = 24;
    static constexpr int kPhases = 512;

    Resampler(uint32_t inputHz, uint32_t outputHz);

    // Converts the next block of input; appends the output samples it completes.
    void process(std::span<const int16_t> input, std::vector<int16_t>& output);
    // Input samples per output sample become nominal x `factor` (clamped to 1 +/- 1 %).
    void setRateFactor(double factor);

    uint32_t inputHz() const { return inputHz_; }
    uint32_t outputHz() const { return outputHz_; }
    // Output samples lag the input by this many input samples (the filter's half width).
    static constexpr int latencyInputSamples() { return kHalfTaps; }

private:
    // Positions are 32.32 fixed point in input samples, so that dropping
    // consumed input moves them exactly and the block size never shows.
    static constexpr int kFractionBits = 32;
    float sampleAt(uint64_t position) const;

    uint32_t inputHz_, outputHz_;
    double nominalStep_;
    uint64_t step_;
    std::vector<float> kernel_;  // (kPhases + 1) rows of 2 * kHalfTaps taps
    std::vector<float> history_;
    uint64_t position_;  // of the next output sample, from history_[0]
};

}  // namespace host
