// WAV files of 16-bit mono samples, written as they come.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "capture/output_file.h"

namespace capture {

class WavWriter {
public:
    // The most samples whose byte count the format's 32-bit size fields hold.
    static constexpr uint64_t kMaxSamples = (0xFFFFFFFFull - 36) / 2;

    WavWriter() = default;
    ~WavWriter() { close(); }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False (with the reason) when the file cannot be created.
    bool open(const std::string& path, uint32_t sampleRate, std::string& error);
    // Samples past kMaxSamples fail the file.
    void append(std::span<const int16_t> samples);
    // Fills in the sizes. False when the file could not be written in full
    // (then it is removed where it was a file of its own; see error()).
    bool close();
    bool isOpen() const { return out_.isOpen(); }
    bool failed() const { return out_.failed(); }
    uint64_t samples() const { return samples_; }
    std::string error() const { return out_.error(); }

private:
    void writeHeader();
    OutputFile out_;
    uint32_t rate_ = 0;
    uint64_t samples_ = 0;
};

}  // namespace capture
