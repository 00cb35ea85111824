// What the EGA and the VGA share: the CRT controller at 3D4h/3D5h with its
// overflow bits, the attribute controller at 3C0h/3C1h, the input status
// register at 3DAh, the BIOS that programs them from a table per mode, and
// the picture their registers describe.
//
// Models: input status 1 (3DAh: bit 3 vertical retrace, bit 0 display
// disabled; a read sets the attribute flip-flop to "index next"); the CRTC's
// start address, offset (2 positions per unit), maximum scan line, preset
// row scan, line compare, cursor, mode control bit 0 (CGA-style banks by
// scan line bit 0) and bit 7 (sync on); the attribute controller's palette
// and its mode control (graphics, line graphics, blink); the sequencer's
// clocking mode (8 or 9 dots, halved dot clock) and the miscellaneous
// output's clock and sync polarity, loaded by the BIOS from its table. BIOS
// INT 10h: AH=00h modes 03h and 04h (AL bit 7 keeps video memory), AX=1000h
// (reads 3DAh, writes index, value, then 20h), AH=12h BL=10h, and on the
// VGA AX=1A00h; every other function leaves the registers alone.
// Leaves out: the sequencer, graphics controller and miscellaneous output
// ports (their table values are kept and used, but programs cannot change
// them), planar memory and the planar graphics modes (memory is the plain
// B800h window of 32 KiB the text and CGA modes use), font loading
// (INT 10h AH=11h), the mono configuration's 3B4h/3BAh decoding: the CRTC
// and status stay at 3D4h/3DAh for every switch setting.
// Facts: IBM EGA and VGA BIOS parameter tables for modes 03h and 04h; RBIL
// INT 10h 00h, 10h/00h, 12h/10h, 1Ah/00h. Character blink toggles every 32
// frames, the cursor every 16.
#pragma once

#include <array>

#include "pc/chargen.h"
#include "pc/video_adapter.h"
#include "pc/video_attribute.h"
#include "pc/video_crtc.h"

namespace pc {

struct EgaVgaMode {
    uint8_t mode;
    bool text;
    uint16_t columns;
    uint8_t charHeight;  // font loaded for text modes
    uint16_t pageBytes;
    uint8_t cgaModeControl, cgaColourSelect;  // the CGA values kept at 0065h/0066h
    bool cgaColours;                          // VGA: the DAC gets the 200-line colour table
    std::array<uint8_t, 4> sequencer;         // 01h-04h
    uint8_t miscOutput;
    std::array<uint8_t, 25> crtc;       // 00h-18h
    std::array<uint8_t, 21> attribute;  // 00h-14h (the EGA has 00h-13h)
    std::array<uint8_t, 9> graphics;    // 00h-08h
};

class EgaVgaAdapter : public DisplayAdapter {
public:
    uint8_t read(uint16_t port) override;
    void write(uint16_t port, uint8_t value) override;
    void int10(Regs& regs) override;

protected:
    static constexpr uint32_t kVideoMemoryBytes = 0x8000;
    static constexpr uint16_t kAttributePort = 0x3C0, kAttributeReadPort = 0x3C1, kIndexPort = 0x3D4, kDataPort = 0x3D5;

    EgaVgaAdapter(Machine& machine, const CrtcSpec& crtc, bool vga);

    // The BIOS's table for a mode, or null when it has none.
    virtual const EgaVgaMode* findMode(uint8_t mode) const = 0;
    // INT 10h AH=12h BL=10h.
    virtual void answerConfiguration(Regs& regs) const = 0;
    // 0088h: feature and switch settings.
    virtual uint8_t switchByte() const = 0;
    // Loads the mode's colours beyond the palette registers (the VGA's DAC).
    virtual void loadColours(const EgaVgaMode&) {}
    // What colour index c (0-15) shows, through the palette; and the border.
    virtual uint32_t attributeColour(unsigned c) const = 0;
    virtual uint32_t overscanColour() const = 0;
    virtual int pictureWidth() const = 0;
    virtual int pictureHeight() const = 0;
    virtual int cellDots() const { return 8; }
    virtual void writeCrtc(uint8_t value);
    // Ports beyond the shared ones.
    virtual uint8_t readOther(uint16_t) { return 0xFF; }
    virtual void writeOther(uint16_t, uint8_t) {}

    void describe(Scanout& out, uint64_t frame) const override;

    // Sequencer clocking mode bit 3: a character takes twice the dot clock.
    bool halfDotClock() const { return sequencer_[1] & 0x08; }

    CrtcRegisters crtc_;
    AttributeController attribute_;
    uint8_t miscOutput_ = 0;
    std::array<uint8_t, 5> sequencer_{};
    std::array<uint8_t, 9> graphics_{};
    const CharacterSet* font_ = nullptr;

private:
    void setMode(uint8_t al) override;
    void setPaletteRegister(uint8_t index, uint8_t value);

    bool vga_;
};

}  // namespace pc
