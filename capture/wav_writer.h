// WAV files of 16-bit mono samples, written as they come.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace capture {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // False (with the reason) when the file cannot be created.
    bool open(const std::string& path, uint32_t sampleRate, std::string& error);
    void append(const std::vector<int16_t>& samples);
    // Fills in the sizes; a file cut short before this is still a valid WAV
    // of the samples whose header was last brought up to date.
    bool close();
    bool isOpen() const { return out_ != nullptr; }
    // A write has failed (errno tells why right after the append that failed).
    bool failed() const { return failed_; }
    uint64_t samples() const { return samples_; }

private:
    void writeHeader();
    std::FILE* out_ = nullptr;
    uint32_t rate_ = 0;
    uint64_t samples_ = 0;
    bool failed_ = false;
};

}  // namespace capture
