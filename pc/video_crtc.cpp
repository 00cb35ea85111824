#include "pc/video_crtc.h"

namespace pc {

namespace {

// R0-R17.
constexpr uint8_t kMc6845WriteMask[] = {0xFF, 0xFF, 0xFF, 0x0F, 0x7F, 0x1F, 0x7F, 0x7F, 0x03,
                                        0x1F, 0x7F, 0x1F, 0x3F, 0xFF, 0x3F, 0xFF, 0x00, 0x00};
constexpr uint8_t kMc6845ReadMask[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x3F, 0xFF, 0x00, 0x00};

// 00h-18h.
constexpr uint8_t kEgaWriteMask[] = {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F, 0x1F, 0x1F, 0x7F, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0x1F, 0xFF, 0x1F, 0xFF, 0xFF};
constexpr uint8_t kEgaReadMask[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00};

constexpr uint8_t kVgaWriteMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0x3F, 0x7F, 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr CrtcSpec kMc6845{0x1F, kMc6845WriteMask, kMc6845ReadMask, 0x0003C000};  // R14-R17
constexpr CrtcSpec kEgaCrtc{0x1F, kEgaWriteMask, kEgaReadMask, 0x0003F000};       // 0Ch-11h
constexpr CrtcSpec kVgaCrtc{0x1F, kVgaWriteMask, kVgaWriteMask, 0x01FFFFFF};      // all 25

}  // namespace

const CrtcSpec& mc6845Spec() { return kMc6845; }
const CrtcSpec& egaCrtcSpec() { return kEgaCrtc; }
const CrtcSpec& vgaCrtcSpec() { return kVgaCrtc; }

bool CrtcRegisters::write(uint8_t value) {
    if (index_ >= spec_.writeMask.size()) return false;
    const uint8_t kept = uint8_t(value & spec_.writeMask[index_]);
    if (regs_[index_] == kept) return false;
    regs_[index_] = kept;
    return true;
}

uint8_t CrtcRegisters::read() const {
    if (index_ >= spec_.readMask.size() || !(spec_.readable & (1u << index_))) return 0xFF;
    return uint8_t(regs_[index_] & spec_.readMask[index_]);
}

}  // namespace pc
