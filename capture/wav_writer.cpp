#include "capture/wav_writer.h"

#include <cstring>
#include <vector>

namespace capture {

namespace {
void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, uint16_t(v));
    put16(p + 2, uint16_t(v >> 16));
}
}  // namespace

bool WavWriter::open(const std::string& path, uint32_t sampleRate, std::string& error) {
    rate_ = sampleRate;
    samples_ = 0;
    if (!out_.open(path)) {
        error = out_.error();
        return false;
    }
    writeHeader();
    return true;
}

void WavWriter::writeHeader() {
    uint8_t h[44];
    const uint32_t dataBytes = uint32_t(samples_ * 2);
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, 1);  // mono
    put32(h + 24, rate_);
    put32(h + 28, rate_ * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
    out_.write(h, sizeof h);
}

void WavWriter::append(std::span<const int16_t> samples) {
    if (!out_.isOpen() || samples.empty()) return;
    if (samples.size() > kMaxSamples - samples_) {
        out_.fail("longer than a WAV file can hold");
        return;
    }
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) put16(&bytes[i * 2], uint16_t(samples[i]));
    if (out_.write(bytes.data(), bytes.size())) samples_ += samples.size();
}

bool WavWriter::close() {
    if (!out_.isOpen()) return !out_.failed();
    // The sizes, now that they are known: a file that cannot go back to its
    // header (a pipe) cannot be completed.
    if (out_.seek(0)) writeHeader();
    return out_.close();
}

}  // namespace capture
