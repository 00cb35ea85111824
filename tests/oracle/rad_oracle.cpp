// rad_oracle: plays a RAD 1.0 tune with libadplug's RAD player and prints,
// after each of TICKS replay steps, the OPL2 registers 00h-FFh as 512
// lowercase hexadecimal digits, the same view radplay --state-dump gives of
// our routine. Test-only: the product never links libadplug's players.
//   rad_oracle FILE TICKS
//
// The player drives an OPL3 over two register banks: RAD channels 0-2 on
// bank 0 channels 3-5, channels 3-8 on bank 1 channels 3-8, each beside a
// silent four-operator partner, plus the OPL3 mode registers 104h and 105h.
// Its writes are mapped back onto the OPL2 registers of the RAD channel
// (A0h+c, B0h+c, C0h+c and the channel's two operator slots); 01h, 08h and
// BDh of bank 0 are kept; everything else is dropped. Its start-up (before
// the first step) writes FFh to 60h-9Fh where a RAD 1.0 routine writes 00h;
// those are taken as 00h so both start from the same silent card.
#include <adplug/rad2.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::array<uint8_t, 9> kModulatorSlot = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr std::array<uint8_t, 9> kCarrierSlot = {0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};

// The RAD channel that plays on OPL3 channel `channel` of `bank`, or -1.
int radChannel(int bank, int channel) {
    if (bank == 0) return channel >= 3 && channel <= 5 ? channel - 3 : -1;
    return channel >= 3 && channel <= 8 ? channel : -1;
}

class Opl2View : public Copl {
public:
    Opl2View() {
        currType = TYPE_OPL3;
        registers_[0x01] = 0x20;
    }

    void write(int reg, int value) override {
        const int bank = currChip | ((reg >> 8) & 1);
        reg &= 0xFF;
        if (!started_ && reg >= 0x60 && reg <= 0x9F && value == 0xFF) value = 0;
        const int mapped = map(bank, reg);
        if (mapped >= 0) registers_[size_t(mapped)] = uint8_t(value);
    }
    void init() override {}

    void start() { started_ = true; }
    const std::array<uint8_t, 256>& registers() const { return registers_; }

private:
    static int map(int bank, int reg) {
        if (bank == 0 && (reg == 0x01 || reg == 0x08 || reg == 0xBD)) return reg;
        const int group = reg & 0xF0;
        if (group == 0xA0 || group == 0xB0 || group == 0xC0) {
            const int channel = reg & 0x0F;
            if (channel > 8) return -1;
            const int c = radChannel(bank, channel);
            return c < 0 ? -1 : group + c;
        }
        int base = -1;
        for (int b : {0x20, 0x40, 0x60, 0x80, 0xE0})
            if (reg >= b && reg <= b + 0x15) base = b;
        if (base < 0) return -1;
        const int slot = reg - base;
        for (int channel = 0; channel < 9; ++channel) {
            const int c = radChannel(bank, channel);
            if (c < 0) continue;
            if (slot == kModulatorSlot[size_t(channel)]) return base + kModulatorSlot[size_t(c)];
            if (slot == kCarrierSlot[size_t(channel)]) return base + kCarrierSlot[size_t(c)];
        }
        return -1;
    }

    std::array<uint8_t, 256> registers_{};
    bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "Usage: rad_oracle FILE TICKS\n");
        return 2;
    }
    const long ticks = std::strtol(argv[2], nullptr, 10);
    Opl2View opl;
    Crad2Player player(&opl);
    if (!player.load(argv[1])) {
        std::fprintf(stderr, "rad_oracle: libadplug does not load %s\n", argv[1]);
        return 1;
    }
    opl.start();
    char line[513];
    for (long t = 0; t < ticks; ++t) {
        player.update();
        for (size_t i = 0; i < 256; ++i) std::snprintf(line + 2 * i, 3, "%02x", opl.registers()[i]);
        std::puts(line);
    }
    return 0;
}
