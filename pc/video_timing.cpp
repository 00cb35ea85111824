#include "pc/video_timing.h"

#include <algorithm>

namespace pc {

RasterTiming RasterTiming::sane() const {
    RasterTiming t = *this;
    t.dotClockHz = std::max<uint64_t>(t.dotClockHz, 1);
    t.dotsPerLine = std::max<uint32_t>(t.dotsPerLine, 1);
    t.linesPerFrame = std::max<uint32_t>(t.linesPerFrame, 1);
    t.displayDots = std::min(t.displayDots, t.dotsPerLine);
    t.displayLines = std::min(t.displayLines, t.linesPerFrame);
    t.syncLines = std::min(t.syncLines, t.linesPerFrame - 1);
    if (t.syncLine >= t.linesPerFrame || t.syncLines == 0) {
        t.syncLine = kNoSync;
        t.syncLines = 0;
    }
    return t;
}

void RasterClock::start(const RasterTiming& timing, Time now) {
    timing_ = timing;
    epoch_ = now;
}

void RasterClock::retime(const RasterTiming& timing, Time now) {
    if (timing == timing_) return;
    const uint64_t at = dotAt(now) % timing_.frameDots();
    uint64_t line = at / timing_.dotsPerLine, dot = at % timing_.dotsPerLine;
    if (line >= timing.linesPerFrame) line = dot = 0;  // the counters wrap: a new frame begins
    if (dot >= timing.dotsPerLine) dot = 0;
    timing_ = timing;
    const Time offset = scaleTime(line * timing.dotsPerLine + dot, kOscillatorHz, timing.dotClockHz);
    epoch_ = offset <= now ? now - offset : now;
}

uint64_t RasterClock::dotAt(Time t) const {
    if (t < epoch_) return 0;
    const Time elapsed = t - epoch_;
    if (timing_.dotClockHz == kOscillatorHz) return elapsed;
    // The last dot whose start (timeOfDot) is not after t.
    return uint64_t((Wide(elapsed + 1) * timing_.dotClockHz - 1) / kOscillatorHz);
}

Time RasterClock::timeOfDot(uint64_t dot) const { return epoch_ + scaleTime(dot, kOscillatorHz, timing_.dotClockHz); }

bool RasterClock::inSync(Time t) const {
    if (!timing_.hasSync()) return false;
    const uint64_t line = dotAt(t) / timing_.dotsPerLine;
    return line >= timing_.syncLine && (line - timing_.syncLine) % timing_.linesPerFrame < timing_.syncLines;
}

bool RasterClock::displayEnabled(Time t) const {
    const uint64_t at = dotAt(t) % timing_.frameDots();
    return at / timing_.dotsPerLine < timing_.displayLines && at % timing_.dotsPerLine < timing_.displayDots;
}

Time RasterClock::nextSyncEdge(Time t) const {
    if (!timing_.hasSync()) return kNever;
    const uint64_t line = dotAt(t) / timing_.dotsPerLine;
    if (line < timing_.syncLine) return timeOfLine(timing_.syncLine);
    const uint64_t intoPulse = (line - timing_.syncLine) % timing_.linesPerFrame;
    const uint64_t pulseStart = line - intoPulse;
    return timeOfLine(pulseStart + (intoPulse < timing_.syncLines ? timing_.syncLines : timing_.linesPerFrame));
}

Time RasterClock::nextSyncStart(Time t) const {
    if (!timing_.hasSync()) return kNever;
    const uint64_t line = dotAt(t) / timing_.dotsPerLine;
    if (line < timing_.syncLine) return timeOfLine(timing_.syncLine);
    const uint64_t pulseStart = line - (line - timing_.syncLine) % timing_.linesPerFrame;
    return timeOfLine(pulseStart + timing_.linesPerFrame);
}

Time RasterClock::nextFrameStart(Time t) const {
    return timeOfDot((dotAt(t) / timing_.frameDots() + 1) * timing_.frameDots());
}

}  // namespace pc
