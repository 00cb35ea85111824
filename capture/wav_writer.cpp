#include "capture/wav_writer.h"

#include <cerrno>
#include <cstring>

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

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::string& path, uint32_t sampleRate, std::string& error) {
    out_ = std::fopen(path.c_str(), "wb");
    if (!out_) {
        error = std::strerror(errno);
        return false;
    }
    rate_ = sampleRate;
    samples_ = 0;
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
    std::fseek(out_, 0, SEEK_SET);
    if (std::fwrite(h, 1, sizeof h, out_) != sizeof h) failed_ = true;
    std::fseek(out_, 0, SEEK_END);
}

void WavWriter::append(const std::vector<int16_t>& samples) {
    if (!out_ || samples.empty()) return;
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) put16(&bytes[i * 2], uint16_t(samples[i]));
    if (std::fwrite(bytes.data(), 1, bytes.size(), out_) != bytes.size()) failed_ = true;
    samples_ += samples.size();
}

bool WavWriter::close() {
    if (!out_) return !failed_;
    writeHeader();
    if (std::fclose(out_) != 0) failed_ = true;
    out_ = nullptr;
    return !failed_;
}

}  // namespace capture
