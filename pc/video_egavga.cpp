#include "pc/video_egavga.h"

#include "pc/bios_data.h"
#include "pc/machine.h"
#include "pc/video_bios.h"

namespace pc {

namespace {
constexpr int kCharacterBlinkFrames = 32;  // frames between two changes of the blink phase
constexpr int kCursorBlinkFrames = 16;
constexpr uint8_t kSyncOn = 0x80;       // CRTC mode control bit 7
constexpr uint8_t kLinearBanks = 0x01;  // CRTC mode control bit 0: 0 = scan line bit 0 picks the bank
}  // namespace

EgaVgaAdapter::EgaVgaAdapter(Machine& machine, const CrtcSpec& crtc, bool vga)
    : DisplayAdapter(machine, kVideoMemoryBytes), crtc_(crtc), attribute_(vga), vga_(vga) {}

uint8_t EgaVgaAdapter::read(uint16_t port) {
    switch (port) {
        case kAttributePort: return attribute_.readIndex();
        case kAttributeReadPort: return attribute_.readData();
        case kIndexPort: return vga_ ? crtc_.index() : 0xFF;  // write-only on the EGA
        case kDataPort: return crtc_.read();
        case kStatusPort: attribute_.resetFlipFlop(); return syncStatus();
        default: return readOther(port);
    }
}

void EgaVgaAdapter::write(uint16_t port, uint8_t value) {
    switch (port) {
        case kAttributePort: attribute_.write(value); break;
        case kAttributeReadPort:
            if (!vga_) attribute_.write(value);  // the EGA decodes 3C1h as 3C0h
            break;
        case kIndexPort: crtc_.select(value); break;
        case kDataPort: writeCrtc(value); break;
        case kStatusPort: break;  // feature control: drives nothing here
        default: writeOther(port, value); break;
    }
}

void EgaVgaAdapter::writeCrtc(uint8_t value) {
    if (crtc_.write(value)) retime();
}

void EgaVgaAdapter::int10(Regs& regs) {
    if (regs.ah() == 0x00) {
        setMode(regs.al());
    } else if (regs.ax == 0x1000) {
        setPaletteRegister(regs.bl(), regs.bh());
    } else if (regs.ah() == 0x12 && regs.bl() == 0x10) {
        answerConfiguration(regs);
    } else if (regs.ax == 0x1A00 && vga_) {
        regs.setAl(0x1A);
        regs.setBl(0x08);  // VGA with an analogue colour display
        regs.setBh(0x00);  // no second display
    }
}

void EgaVgaAdapter::setPaletteRegister(uint8_t index, uint8_t value) {
    biosIn(kStatusPort);
    biosOut(kAttributePort, index);
    biosOut(kAttributePort, value);
    biosOut(kAttributePort, attribute::kPaletteSource);
}

void EgaVgaAdapter::setMode(uint8_t al) {
    const bool keepMemory = al & 0x80;
    const EgaVgaMode* m = findMode(uint8_t(al & 0x7F));
    if (!m) return;
    miscOutput_ = m->miscOutput;
    sequencer_ = {0x03, m->sequencer[0], m->sequencer[1], m->sequencer[2], m->sequencer[3]};
    graphics_ = m->graphics;
    retime();
    if (vga_) {  // lift the write protection of R0-R7 before loading them
        biosOut(kIndexPort, crtc::kRetraceEnd);
        biosOut(kDataPort, uint8_t(m->crtc[crtc::kRetraceEnd] & 0x7F));
    }
    for (uint8_t r = 0; r < m->crtc.size(); ++r) {
        biosOut(kIndexPort, r);
        biosOut(kDataPort, m->crtc[r]);
    }
    biosIn(kStatusPort);
    const uint8_t attributes = vga_ ? 0x15 : 0x14;
    for (uint8_t r = 0; r < attributes; ++r) {
        biosOut(kAttributePort, r);
        biosOut(kAttributePort, m->attribute[r]);
    }
    loadColours(*m);
    font_ = m->text ? &characterSet(m->charHeight) : nullptr;
    if (!keepMemory) biosClearVideoMemory(machine_.memory(), kVideoMemoryBytes, m->text);
    biosOut(kAttributePort, attribute::kPaletteSource);

    Memory& memory = machine_.memory();
    biosStoreMode(memory, BiosModeFields{m->mode, m->columns, m->pageBytes, m->cgaModeControl, m->cgaColourSelect});
    biosStoreEgaFields(
        memory, BiosEgaFields{24, m->charHeight, uint8_t(bda::kEga256KbActive | (keepMemory ? bda::kEgaKeptMemory : 0)),
                              switchByte()});
}

void EgaVgaAdapter::describe(Scanout& s, uint64_t frame) const {
    using namespace crtc;
    s = Scanout{};
    s.width = pictureWidth();
    s.height = pictureHeight();
    s.border = overscanColour();
    // Without sync the monitor shows nothing; while the CPU owns the palette
    // the attribute controller sends the overscan colour only.
    if (!(crtc_[kModeControl] & kSyncOn) || !attribute_.paletteSourceOn()) return;

    const uint8_t mode = attribute_.reg(attribute::kModeControl);
    const uint8_t overflow = crtc_[kOverflow];
    const uint8_t maxScan = crtc_[kMaxScanLine];
    s.startAddress = uint16_t((crtc_[kStartHigh] << 8) | crtc_[kStartLow]);
    s.pitch = uint16_t(crtc_[kOffset] * 2);
    s.columns = crtc_[kHorizontalDisplayed] + 1;
    s.lines = int(rasterTiming().sane().displayLines);
    s.rowHeight = (maxScan & 0x1F) + 1;
    s.presetScan = crtc_[kPresetRowScan] & 0x1F;
    s.doubleScan = vga_ && (maxScan & 0x80);
    s.lineCompare = crtc_[kLineCompare] | ((overflow & 0x10) << 4) | (vga_ ? (maxScan & 0x40) << 3 : 0);
    s.bankByScan = !(crtc_[kModeControl] & kLinearBanks);
    s.memoryMask = kVideoMemoryBytes - 1;
    for (unsigned c = 0; c < 16; ++c) s.colours[c] = attributeColour(c);

    if (mode & attribute::kGraphics) {
        s.kind = Scanout::Kind::Graphics2;
        s.pixelWidth = halfDotClock() ? 2 : 1;
        return;
    }
    s.kind = Scanout::Kind::Text;
    s.font = font_ ? font_ : &characterSet(16);
    s.cellDots = cellDots();
    s.dotWidth = halfDotClock() ? 2 : 1;
    s.lineGraphics = mode & attribute::kLineGraphics;
    s.blinkEnabled = mode & attribute::kBlink;
    s.blinkVisible = (frame / kCharacterBlinkFrames) % 2 == 0;
    s.cursorStart = crtc_[kCursorStart] & 0x1F;
    s.cursorEnd = crtc_[kCursorEnd] & 0x1F;
    // The VGA has a cursor-off bit and shows nothing for an end above the
    // start; the EGA's cursor then splits over the cell's top and bottom.
    const bool cursorOff =
        vga_ ? (crtc_[kCursorStart] & 0x20) || s.cursorStart > s.cursorEnd : (crtc_[kCursorStart] & 0x60) != 0;
    s.cursorVisible = !cursorOff && (frame / kCursorBlinkFrames) % 2 == 0;
    s.cursorAddress = uint16_t((crtc_[kCursorHigh] << 8) | crtc_[kCursorLow]);
}

}  // namespace pc
