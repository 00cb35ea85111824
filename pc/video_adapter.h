// What the CGA, EGA and VGA models share: the raster on the machine's
// clock, the retrace events, the frame taken at each retrace and its
// rendering, and the way their BIOS reaches the ports.
//
// Models: the start of every vertical sync booked on the scheduler as
// EventId::Retrace, where the adapter copies video memory and describes the
// picture its registers make (the RGB work waits for render(), which
// headless runs never call); the input status bits derived from the clock
// (bit 3 in vertical sync, bit 0 while display enable is off); the earliest
// change of bit 3 as the status port's stableUntil, so a retrace wait costs
// a few reads a frame. Without a sync pulse (a sync position beyond the
// frame, or sync switched off) the monitor loses vertical hold: no retrace
// starts, bit 3 stays clear, and a frame is still taken at every frame start
// so that a front-end keeps showing something.
// Leaves out: bit 0's line-rate changes end no polling skip: a program that
// times itself by display enable is not supported (polling it at line rate
// would cost a read every 64 us of virtual time). Frames faster than 1 ms
// (registers far outside any monitor's range) are taken at most once a
// millisecond; bit 3 still follows every pulse.
// Facts: each adapter's timing is in its own header (video_cga.h,
// video_ega.h, video_vga.h).
#pragma once

#include <vector>

#include "pc/video.h"
#include "pc/video_scanout.h"
#include "pc/video_timing.h"

namespace pc {

class DisplayAdapter : public VideoAdapter {
public:
    // The power-on self test sets mode 03h, then the raster starts.
    void powerOn() override;
    void onRetrace(Time at) override;
    void render(RgbFrame& out) const override;
    void renderChanges(RgbFrame& picture, ScanoutMemo& memo, std::vector<uint8_t>& changed) const override;
    void keepFrames(bool keep) override { keepFrames_ = keep; }
    double refreshHz() const override { return raster_.timing().refreshHz(); }
    uint64_t retraces() const override { return retraces_; }
    Time stableUntil(uint16_t port, Time now) const override;
    // Display enable changes twice a line.
    uint8_t pollingNoise(uint16_t port) const override { return port == kStatusPort ? 0x01 : 0x00; }

protected:
    static constexpr uint16_t kStatusPort = 0x3DA;

    DisplayAdapter(Machine& machine, uint32_t memoryBytes) : machine_(machine), frameMemory_(memoryBytes, 0) {}

    // The timing the registers give now.
    virtual RasterTiming rasterTiming() const = 0;
    // The picture the registers and `frame` (retraces so far) make now.
    virtual void describe(Scanout& out, uint64_t frame) const = 0;
    // INT 10h AH=00h with this AL.
    virtual void setMode(uint8_t al) = 0;
    // After a register write that may change the timing.
    void retime();
    // Input status bit 3 (vertical sync) and bit 0 (display enable off) now.
    uint8_t syncStatus() const;

    // Port access by the adapter's BIOS: over the bus (taking bus cycles, in
    // the trace) once the machine runs; straight to the registers during the
    // power-on self test, which is over before time 0.
    void biosOut(uint16_t port, uint8_t value);
    uint8_t biosIn(uint16_t port);

    Time now() const;
    Machine& machine_;

private:
    void bookCapture(Time after);

    RasterClock raster_;
    bool running_ = false;  // false until the self test is over
    uint64_t retraces_ = 0;
    bool keepFrames_ = true;
    std::vector<uint8_t> frameMemory_;
    Scanout frame_;
};

}  // namespace pc
