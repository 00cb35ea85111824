#include "pc/video_cga.h"

#include <algorithm>
#include <array>

#include "pc/machine.h"
#include "pc/video_bios.h"
#include "pc/video_colour.h"

namespace pc {

namespace {

constexpr uint16_t kIndexPort = 0x3D4, kDataPort = 0x3D5, kModePort = 0x3D8, kColourPort = 0x3D9;
constexpr std::array<uint16_t, 5> kPorts{kIndexPort, kDataPort, kModePort, kColourPort, 0x3DA};

// Mode control (3D8h) bits.
constexpr uint8_t kHighResolution = 0x01, kGraphics = 0x02, kBlackAndWhite = 0x04, kVideoOn = 0x08, k640Dots = 0x10,
                  kBlink = 0x20;
// Colour select (3D9h) bits.
constexpr uint8_t kBrightColours = 0x10, kCyanMagentaWhite = 0x20;

constexpr uint32_t kVideoMemoryBytes = 0x4000;
constexpr int kCharacterBlinkFrames = 16;  // frames between two changes of the blink phase
constexpr int kCursorBlinkFrames = 8;

struct CgaMode {
    uint8_t mode;
    std::array<uint8_t, 16> crtc;  // R0-R15
    uint8_t modeControl;
    uint8_t colourSelect;
    uint16_t columns;
    uint16_t pageBytes;
    bool text;
};

// The BIOS's video parameter table for the modes it offers.
// clang-format off
constexpr CgaMode kModes[] = {
    {0x03,
     {0x71, 0x50, 0x5A, 0x0A, 0x1F, 0x06, 0x19, 0x1C, 0x02, 0x07, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00},
     0x29, 0x30, 80, 0x1000, true},
    {0x04,
     {0x38, 0x28, 0x2D, 0x0A, 0x7F, 0x06, 0x64, 0x70, 0x02, 0x01, 0x06, 0x07, 0x00, 0x00, 0x00, 0x00},
     0x2A, 0x30, 40, 0x4000, false},
};
// clang-format on

}  // namespace

CgaAdapter::CgaAdapter(Machine& machine) : DisplayAdapter(machine, kVideoMemoryBytes), crtc_(mc6845Spec()) {}

std::span<const uint16_t> CgaAdapter::ports() const { return kPorts; }

uint8_t CgaAdapter::read(uint16_t port) {
    switch (port) {
        case kDataPort: return crtc_.read();
        case kStatusPort: return uint8_t(0xF0 | syncStatus());
        default: return 0xFF;  // the index, mode and colour registers are write-only
    }
}

void CgaAdapter::write(uint16_t port, uint8_t value) {
    switch (port) {
        case kIndexPort: crtc_.select(value); break;
        case kDataPort:
            if (crtc_.write(value)) retime();
            break;
        case kModePort:
            modeControl_ = uint8_t(value & 0x3F);
            retime();
            break;
        case kColourPort: colourSelect_ = uint8_t(value & 0x3F); break;
        default: break;
    }
}

void CgaAdapter::int10(Regs& regs) {
    // The CGA's BIOS knows only the mode functions; AH=10h, 12h and 1Ah do
    // not exist there and change nothing.
    if (regs.ah() == 0x00) setMode(regs.al());
}

void CgaAdapter::setMode(uint8_t mode) {
    const auto it =
        std::find_if(std::begin(kModes), std::end(kModes), [&](const CgaMode& m) { return m.mode == mode; });
    if (it == std::end(kModes)) return;
    const CgaMode& m = *it;
    biosOut(kModePort, uint8_t(m.modeControl & ~kVideoOn));
    for (uint8_t r = 0; r < m.crtc.size(); ++r) {
        biosOut(kIndexPort, r);
        biosOut(kDataPort, m.crtc[r]);
    }
    biosClearVideoMemory(machine_.memory(), kVideoMemoryBytes, m.text);
    biosOut(kColourPort, m.colourSelect);
    biosOut(kModePort, m.modeControl);
    biosStoreMode(machine_.memory(), BiosModeFields{m.mode, m.columns, m.pageBytes, m.modeControl, m.colourSelect});
}

RasterTiming CgaAdapter::rasterTiming() const {
    using namespace crtc;
    const uint32_t dotsPerCharacter = (modeControl_ & kHighResolution) ? 8 : 16;
    const uint32_t rowLines = uint32_t(crtc_[kMaxScanLine]) + 1;
    const uint32_t rows = uint32_t(crtc_[kVerticalTotal6845]) + 1;
    RasterTiming t;
    t.dotClockHz = kOscillatorHz;
    t.dotsPerLine = (uint32_t(crtc_[kHorizontalTotal]) + 1) * dotsPerCharacter;
    t.linesPerFrame = rows * rowLines + crtc_[kVerticalAdjust];
    t.displayDots = uint32_t(crtc_[kHorizontalDisplayed]) * dotsPerCharacter;
    // Display stays on while the row counter has not reached R6; with R6
    // beyond the total it never does.
    t.displayLines = crtc_[kVerticalDisplayed] < rows ? crtc_[kVerticalDisplayed] * rowLines : t.linesPerFrame;
    // The 6845 starts vertical sync when the row counter reaches R7, which it
    // never does when R7 lies beyond the total: the monitor loses vertical hold.
    if (crtc_[kVerticalSync6845] < rows) {
        t.syncLine = uint32_t(crtc_[kVerticalSync6845]) * rowLines;
        t.syncLines = 16;
    }
    return t;
}

void CgaAdapter::describe(Scanout& s, uint64_t frame) const {
    using namespace crtc;
    s = Scanout{};
    s.width = 640;
    s.height = 200;
    if (!(modeControl_ & kVideoOn)) return;  // blank, black
    const bool highResolution = modeControl_ & kHighResolution;
    s.startAddress = uint16_t(((crtc_[kStartHigh] << 8) | crtc_[kStartLow]) & 0x3FFF);
    s.pitch = crtc_[kHorizontalDisplayed];
    s.columns = crtc_[kHorizontalDisplayed];
    s.lines = int(rasterTiming().sane().displayLines);
    s.rowHeight = crtc_[kMaxScanLine] + 1;
    s.memoryMask = kVideoMemoryBytes - 1;
    if (!(modeControl_ & kGraphics)) {
        s.kind = Scanout::Kind::Text;
        for (unsigned c = 0; c < 16; ++c) s.colours[c] = rgbiColour(c);
        s.border = rgbiColour(colourSelect_ & 0x0F);
        s.font = &characterSet(8);
        s.glyphRowMask = 7;
        s.dotWidth = highResolution ? 1 : 2;
        s.blinkEnabled = modeControl_ & kBlink;
        s.blinkVisible = (frame / kCharacterBlinkFrames) % 2 == 0;
        // Blink mode 01 (R10 bits 6-5) turns the cursor off; otherwise the
        // card blinks it itself.
        s.cursorVisible = (crtc_[kCursorStart] & 0x60) != 0x20 && (frame / kCursorBlinkFrames) % 2 == 0;
        s.cursorAddress = uint16_t(((crtc_[kCursorHigh] << 8) | crtc_[kCursorLow]) & 0x3FFF);
        s.cursorMask = 0x3FFF;
        s.cursorStart = crtc_[kCursorStart] & 0x1F;
        s.cursorEnd = crtc_[kCursorEnd] & 0x1F;
        return;
    }
    if (modeControl_ & k640Dots) {
        s.kind = Scanout::Kind::Graphics1;
        s.colours[0] = rgbiColour(0);
        s.colours[1] = rgbiColour(colourSelect_ & 0x0F);
        s.pixelWidth = 1;
        s.border = s.colours[0];
        return;
    }
    s.kind = Scanout::Kind::Graphics2;
    static constexpr uint8_t kGreenRedBrown[3] = {2, 4, 6}, kCyanMagentaGrey[3] = {3, 5, 7},
                             kCyanRedGrey[3] = {3, 4, 7};
    const uint8_t* set = (modeControl_ & kBlackAndWhite)       ? kCyanRedGrey
                         : (colourSelect_ & kCyanMagentaWhite) ? kCyanMagentaGrey
                                                               : kGreenRedBrown;
    const unsigned bright = (colourSelect_ & kBrightColours) ? 8 : 0;
    s.colours[0] = rgbiColour(colourSelect_ & 0x0F);
    for (int i = 0; i < 3; ++i) s.colours[size_t(i) + 1] = rgbiColour(set[i] + bright);
    s.pixelWidth = highResolution ? 1 : 2;
    s.border = s.colours[0];
}

}  // namespace pc
