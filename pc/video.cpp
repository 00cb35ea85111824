// Placeholder adapter: VGA timing, no registers, black frames. Replaced by
// the real CGA, EGA and VGA models.
#include "pc/video.h"

#include <array>

#include "pc/machine.h"

namespace pc {

std::string_view adapterName(AdapterKind kind) {
    switch (kind) {
        case AdapterKind::Cga: return "cga";
        case AdapterKind::Ega: return "ega";
        case AdapterKind::Vga: return "vga";
    }
    return "?";
}

namespace {

class PlaceholderAdapter : public VideoAdapter {
public:
    PlaceholderAdapter(Machine& m, AdapterKind kind) : machine_(m), kind_(kind) {}
    AdapterKind kind() const override { return kind_; }
    std::span<const uint16_t> ports() const override { return kPorts; }
    uint8_t read(uint16_t port) override {
        if (port != 0x3DA) return 0xFF;
        return inRetrace(machine_.scheduler().now()) ? 0x09 : 0x00;
    }
    void write(uint16_t, uint8_t) override {}
    Time stableUntil(uint16_t port, Time now) const override {
        if (port != 0x3DA) return now;
        return inRetrace(now) ? lastStart_ + kSync : lastStart_ + kFrame;
    }
    void powerOn() override {
        lastStart_ = 0;
        machine_.scheduler().schedule(EventId::Retrace, kFrame);
    }
    void int10(Regs&) override {}
    void onRetrace(Time at) override {
        lastStart_ = at;
        ++retraces_;
        machine_.scheduler().schedule(EventId::Retrace, at + kFrame);
    }
    void render(RgbFrame& out) const override {
        out.width = 720;
        out.height = 400;
        out.pixels.assign(size_t(out.width) * out.height, 0);
    }
    double refreshHz() const override { return double(kOscillatorHz) / double(kFrame); }
    uint64_t retraces() const override { return retraces_; }

private:
    bool inRetrace(Time now) const { return retraces_ > 0 && now < lastStart_ + kSync; }
    static constexpr std::array<uint16_t, 1> kPorts{0x3DA};
    static constexpr Time kFrame = 204290;
    static constexpr Time kSync = 910;
    Machine& machine_;
    AdapterKind kind_;
    Time lastStart_ = 0;
    uint64_t retraces_ = 0;
};

}  // namespace

std::unique_ptr<VideoAdapter> makeVideoAdapter(Machine& machine, AdapterKind kind, int) {
    return std::make_unique<PlaceholderAdapter>(machine, kind);
}

}  // namespace pc
