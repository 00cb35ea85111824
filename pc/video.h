// The display adapter as the machine and the host see it.
//
// One implementation per kind (video_cga, video_ega, video_vga; what they
// share in video_adapter and video_egavga) owns the adapter's registers, its
// BIOS video services (INT 10h), its display timing (which books the start of
// every vertical retrace on the clock) and the rendering of a frame from
// video memory and the registers (video_scanout, chargen).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pc/api.h"
#include "pc/device.h"

namespace pc {

class Machine;
struct ScanoutMemo;

enum class AdapterKind { Cga, Ega, Vga };
std::string_view adapterName(AdapterKind kind);

// An RGB picture of what the monitor shows, one 0x00RRGGBB word per dot.
struct RgbFrame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // One flag a line, set where the renderer made the line as a copy of the
    // one above (a clear flag says nothing): a consumer need not compare or
    // scale such a line again. Empty when not known.
    std::vector<uint8_t> sameAsAbove;
};

class VideoAdapter : public PortDevice {
public:
    virtual AdapterKind kind() const = 0;
    // The state the BIOS's power-on self test leaves: mode 03h set, timing running.
    virtual void powerOn() = 0;
    // INT 10h, dispatched on AH/AL like the adapter's BIOS.
    virtual void int10(Regs& regs) = 0;
    // The booked retrace start has come: take the frame, book the next one.
    virtual void onRetrace(Time at) = 0;
    // The frame taken at the latest retrace start, as the monitor shows it.
    virtual void render(RgbFrame& out) const = 0;
    // Whether a retrace takes its frame (a copy of video memory and the
    // picture's description) for render(): on unless a run says it never
    // renders, which saves the copy at every retrace. render() then shows
    // the last frame taken while it was on.
    virtual void keepFrames(bool keep) = 0;
    // The same into a picture kept from frame to frame with `memo`: only
    // the lines whose source changed since the last such call are drawn
    // again, and `changed` flags them (one a line), so a front-end redraws
    // only those.
    virtual void renderChanges(RgbFrame& picture, ScanoutMemo& memo, std::vector<uint8_t>& changed) const = 0;
    // The rate of the current display timing.
    virtual double refreshHz() const = 0;
    // Frames taken so far, one at each retrace start (whether or not a
    // program saw it); see video_adapter.h for timings no monitor follows.
    virtual uint64_t retraces() const = 0;
};

std::unique_ptr<VideoAdapter> makeVideoAdapter(Machine& machine, AdapterKind kind, int egaSwitch);

}  // namespace pc
