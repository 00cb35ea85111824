#include "pc/video_adapter.h"

#include <algorithm>

#include "pc/layout.h"
#include "pc/machine.h"

namespace pc {

namespace {
// The shortest time between two frames taken (see the header).
constexpr Time kMinFrameGap = kOscillatorHz / 1000;
}  // namespace

Time DisplayAdapter::now() const { return machine_.scheduler().now(); }

void DisplayAdapter::powerOn() {
    setMode(0x03);
    running_ = true;
    raster_.start(rasterTiming().sane(), now());
    bookCapture(now());
}

void DisplayAdapter::retime() {
    if (!running_) return;
    const RasterTiming timing = rasterTiming().sane();
    if (timing == raster_.timing()) return;
    raster_.retime(timing, now());
    bookCapture(now());
}

void DisplayAdapter::bookCapture(Time after) {
    const Time at = raster_.timing().hasSync() ? raster_.nextSyncStart(after) : raster_.nextFrameStart(after);
    machine_.scheduler().schedule(EventId::Retrace, at);
}

void DisplayAdapter::onRetrace(Time at) {
    ++retraces_;
    if (keepFrames_) {
        const auto live = machine_.memory().span(layout::kVideoMemory, uint32_t(frameMemory_.size()));
        std::copy(live.begin(), live.end(), frameMemory_.begin());
        describe(frame_, retraces_);
    }
    bookCapture(at + kMinFrameGap - 1);
}

void DisplayAdapter::render(RgbFrame& out) const { renderScanout(frame_, frameMemory_, out); }

void DisplayAdapter::renderChanges(RgbFrame& picture, ScanoutMemo& memo, std::vector<uint8_t>& changed) const {
    renderScanoutChanges(frame_, frameMemory_, picture, memo, changed);
}

Time DisplayAdapter::stableUntil(uint16_t port, Time t) const {
    return port == kStatusPort ? raster_.nextSyncEdge(t) : t;
}

uint8_t DisplayAdapter::syncStatus() const {
    const Time t = now();
    return uint8_t((raster_.inSync(t) ? 0x08 : 0) | (raster_.displayEnabled(t) ? 0 : 0x01));
}

void DisplayAdapter::biosOut(uint16_t port, uint8_t value) {
    if (running_) machine_.out(port, value);
    else write(port, value);
}

uint8_t DisplayAdapter::biosIn(uint16_t port) { return running_ ? machine_.in(port) : read(port); }

}  // namespace pc
