#include "pc/video_vga.h"

#include "pc/video_colour.h"

namespace pc {

namespace {

constexpr uint16_t kPelMaskPort = 0x3C6, kReadIndexPort = 0x3C7, kWriteIndexPort = 0x3C8, kDacDataPort = 0x3C9;
constexpr std::array<uint16_t, 9> kPorts{0x3C0,        0x3C1, kPelMaskPort, kReadIndexPort, kWriteIndexPort,
                                         kDacDataPort, 0x3D4, 0x3D5,        0x3DA};

constexpr uint64_t kClock25 = 25'175'000, kClock28 = 28'322'000;

// The BIOS's parameter tables.
// clang-format off
constexpr EgaVgaMode kText400{
    0x03, true, 80, 16, 0x1000, 0x29, 0x30, false, {0x00, 0x03, 0x00, 0x02}, 0x67,
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
    {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A,
     0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x0C, 0x00, 0x0F, 0x08, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF}};
constexpr EgaVgaMode kGraphics320{
    0x04, false, 40, 8, 0x4000, 0x2A, 0x30, true, {0x09, 0x03, 0x00, 0x02}, 0x63,
    {0x2D, 0x27, 0x28, 0x90, 0x2B, 0x80, 0xBF, 0x1F, 0x00, 0xC1, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x14, 0x00, 0x96, 0xB9, 0xA2, 0xFF},
    {0x00, 0x13, 0x15, 0x17, 0x02, 0x04, 0x06, 0x07, 0x10, 0x11, 0x12,
     0x13, 0x14, 0x15, 0x16, 0x17, 0x01, 0x00, 0x03, 0x00, 0x00},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x30, 0x0F, 0x00, 0xFF}};
// clang-format on

constexpr DacTable kDac350 = makeDacTable(false);
constexpr DacTable kDac200 = makeDacTable(true);

}  // namespace

VgaAdapter::VgaAdapter(Machine& machine) : EgaVgaAdapter(machine, vgaCrtcSpec(), true) {}

std::span<const uint16_t> VgaAdapter::ports() const { return kPorts; }

const EgaVgaMode* VgaAdapter::findMode(uint8_t mode) const {
    if (mode == 0x03) return &kText400;
    if (mode == 0x04) return &kGraphics320;
    return nullptr;
}

void VgaAdapter::answerConfiguration(Regs& regs) const {
    regs.setBh(0);  // colour
    regs.setBl(3);  // 256 KB
    regs.setCh(0);
    regs.setCl(switchByte());
}

void VgaAdapter::loadColours(const EgaVgaMode& mode) {
    const DacTable& table = mode.cgaColours ? kDac200 : kDac350;
    biosOut(kWriteIndexPort, 0);
    for (uint8_t level : table) biosOut(kDacDataPort, level);
}

RasterTiming VgaAdapter::rasterTiming() const {
    using namespace crtc;
    const uint32_t overflow = crtc_[kOverflow];
    const auto tenBits = [overflow](uint8_t low, int bit8, int bit9) {
        return uint32_t(low) | (((overflow >> bit8) & 1) << 8) | (((overflow >> bit9) & 1) << 9);
    };
    const uint32_t dotsPerCharacter = uint32_t(cellDots()) * (halfDotClock() ? 2 : 1);
    const uint32_t syncStart = tenBits(crtc_[kRetraceStart], 2, 7);
    const uint32_t syncLines = (uint32_t(crtc_[kRetraceEnd]) - syncStart) & 0x0F;
    RasterTiming t;
    t.dotClockHz = ((miscOutput_ >> 2) & 3) == 1 ? kClock28 : kClock25;
    t.dotsPerLine = (uint32_t(crtc_[kHorizontalTotal]) + 5) * dotsPerCharacter;
    t.linesPerFrame = tenBits(crtc_[kVerticalTotal], 0, 5) + 2;
    t.displayDots = (uint32_t(crtc_[kHorizontalDisplayed]) + 1) * dotsPerCharacter;
    t.displayLines = tenBits(crtc_[kDisplayEnd], 1, 6) + 1;
    if (crtc_[kModeControl] & 0x80) {
        t.syncLine = syncStart;
        t.syncLines = syncLines ? syncLines : 16;
    }
    return t;
}

void VgaAdapter::writeCrtc(uint8_t value) {
    // R11h bit 7 protects R0-R7, all but R7's line compare bit 8.
    const uint8_t index = crtc_.index();
    if ((crtc_[crtc::kRetraceEnd] & 0x80) && index <= crtc::kOverflow) {
        if (index != crtc::kOverflow) return;
        value = uint8_t((crtc_[crtc::kOverflow] & ~0x10) | (value & 0x10));
    }
    EgaVgaAdapter::writeCrtc(value);
}

uint32_t VgaAdapter::attributeColour(unsigned c) const {
    const uint8_t planes = attribute_.reg(attribute::kPlaneEnable) & 0x0F;
    const uint8_t value = attribute_.reg(uint8_t(c & planes));
    const uint8_t select = attribute_.reg(attribute::kColourSelect);
    // Bits 5-4 of the DAC entry come from the palette or, in P5-P4 mode,
    // from colour select bits 1-0; bits 7-6 always from its bits 3-2.
    uint8_t entry = (attribute_.reg(attribute::kModeControl) & attribute::kPaletteBits54)
                        ? uint8_t((value & 0x0F) | ((select & 0x03) << 4))
                        : uint8_t(value & 0x3F);
    entry = uint8_t(entry | ((select & 0x0C) << 4));
    return dac_.colour(entry);
}

uint32_t VgaAdapter::overscanColour() const { return dac_.colour(attribute_.reg(attribute::kOverscan)); }

int VgaAdapter::pictureWidth() const { return cellDots() == 9 ? 720 : 640; }

int VgaAdapter::pictureHeight() const {
    switch (miscOutput_ >> 6) {  // sync polarities tell the monitor the line count
        case 2: return 350;
        case 3: return 480;
        default: return 400;
    }
}

uint8_t VgaAdapter::readOther(uint16_t port) {
    switch (port) {
        case kPelMaskPort: return dac_.pelMask();
        case kReadIndexPort: return dac_.state();
        case kWriteIndexPort: return dac_.writeIndex();
        case kDacDataPort: return dac_.readData();
        default: return 0xFF;
    }
}

void VgaAdapter::writeOther(uint16_t port, uint8_t value) {
    switch (port) {
        case kPelMaskPort: dac_.setPelMask(value); break;
        case kReadIndexPort: dac_.setReadIndex(value); break;
        case kWriteIndexPort: dac_.setWriteIndex(value); break;
        case kDacDataPort: dac_.writeData(value); break;
        default: break;
    }
}

}  // namespace pc
