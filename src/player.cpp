#include "src/player.h"

#include <span>

#include "src/playera.h"

namespace meridovante {

namespace {

constexpr int kChannels = 9;
constexpr int kInstrumentBytes = 11;
constexpr uint8_t kKeyOn = 0x20;
constexpr uint8_t kMaxParam = 99;
// A linear pitch: block x 344 + F-number - 342. One octave spans the F-numbers
// 156h-2ADh, so the top of block 7 is 7 x 344 + 343.
constexpr int kOctaveSpan = 344;
constexpr int kFnumBase = 342;
constexpr int kTopPitch = 7 * kOctaveSpan + kOctaveSpan - 1;

// F-numbers of the notes 1-12 (C# up to the C above B).
constexpr uint16_t kFnum[13] = {0, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA, 0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287, 0x2AE};
constexpr uint8_t kModulatorSlot[kChannels] = {0x00, 0x01, 0x02, 0x08, 0x09, 0x0A, 0x10, 0x11, 0x12};
constexpr uint8_t kCarrierSlot[kChannels] = {0x03, 0x04, 0x05, 0x0B, 0x0C, 0x0D, 0x13, 0x14, 0x15};

struct Channel {
    uint8_t a0 = 0;  // register shadows
    uint8_t b0 = 0;
    uint8_t tl = 0;  // carrier 40h
    int16_t portSlide = 0;
    int16_t volSlide = 0;  // positive turns the volume down
    bool toneSlide = false;
    uint8_t toneSpeed = 1;
    int16_t toneDest = 0;
};

// One pattern entry as stored.
struct Entry {
    uint8_t channel;
    uint8_t note;  // the whole note byte
    uint8_t instEffect;
    uint8_t param;
    bool last;
};

uint16_t player_adlibPort = 0x388;

pc::FarPtr player_tune{};
uint16_t player_length = 0;
bool player_prepared = false;

// Offsets into the tune: the 11 bytes of each instrument (0 = undefined),
// the order list's entries, the pattern offset table.
uint16_t player_instrument[32] = {};
uint32_t player_orders = 0;
uint8_t player_orderCount = 0;
uint32_t player_patternTable = 0;

uint8_t player_speed = 0;  // 0 counts as 256
uint8_t player_counter = 0;
uint8_t player_line = 0;
uint8_t player_orderPos = 0;
bool player_patternLive = false;
uint32_t player_patternPos = 0;  // the next stored line's byte

Channel player_channels[kChannels];

void player_write(uint8_t reg, uint8_t value) { player_writeRegister(player_adlibPort, reg, value); }

uint16_t player_word(std::span<const uint8_t> t, uint32_t at) { return uint16_t(t[at] | (t[at + 1] << 8)); }

std::span<const uint8_t> player_bytes() { return pc::bytes(player_tune, player_length); }

// Points the pattern reader at the pattern of the current order position,
// following jump markers. Anything the table cannot name plays as an empty
// pattern (64 lines of nothing).
void player_loadOrder(std::span<const uint8_t> t) {
    player_patternLive = false;
    uint8_t entry = t[player_orders + player_orderPos];
    for (int hops = 0; entry >= 0x80; ++hops) {
        if (hops == player_orderCount) return;  // markers in a cycle
        uint8_t target = uint8_t(entry - 0x80);
        if (target >= player_orderCount) target = 0;
        player_orderPos = target;
        entry = t[player_orders + player_orderPos];
    }
    if (entry >= 32) return;
    const uint16_t offset = player_word(t, player_patternTable + 2u * entry);
    if (offset == 0 || offset >= t.size()) return;
    player_patternLive = true;
    player_patternPos = offset;
}

void player_nextOrder(std::span<const uint8_t> t) {
    player_orderPos = uint8_t(player_orderPos + 1);
    if (player_orderPos >= player_orderCount) player_orderPos = 0;
    player_loadOrder(t);
}

// Reads the entry at `pos`; false when the tune ends inside it.
bool player_readEntry(std::span<const uint8_t> t, uint32_t& pos, Entry& e) {
    if (pos + 3 > t.size()) return false;
    e.channel = t[pos];
    e.note = t[pos + 1];
    e.instEffect = t[pos + 2];
    e.last = (e.channel & 0x80) != 0;
    e.param = 0;
    if (e.instEffect & 0x0F) {
        if (pos + 4 > t.size()) return false;
        e.param = t[pos + 3];
        pos += 4;
    } else {
        pos += 3;
    }
    return true;
}

// Skips the current pattern forward to its first stored line numbered
// `line` or more, by the tune's own bytes.
void player_skipToLine(std::span<const uint8_t> t, uint8_t line) {
    while (player_patternLive) {
        if (player_patternPos >= t.size()) {
            player_patternLive = false;
            return;
        }
        const uint8_t lineByte = t[player_patternPos];
        if ((lineByte & 0x7F) >= line) return;
        uint32_t pos = player_patternPos + 1;
        Entry e{};
        do {
            if (!player_readEntry(t, pos, e)) {
                player_patternLive = false;
                return;
            }
        } while (!e.last);
        player_patternPos = pos;
        if (lineByte & 0x80) player_patternLive = false;
    }
}

int player_pitchOf(const Channel& c) {
    const int block = (c.b0 >> 2) & 7;
    const int fnum = ((c.b0 & 3) << 8) | c.a0;
    return block * kOctaveSpan + fnum - kFnumBase;
}

// B0h before A0h; the key-on bit stays as it is.
void player_writePitch(int ch, int pitch) {
    if (pitch < 0) pitch = 0;
    if (pitch > kTopPitch) pitch = kTopPitch;
    const int block = pitch / kOctaveSpan;
    const int fnum = pitch % kOctaveSpan + kFnumBase;
    Channel& c = player_channels[ch];
    c.b0 = uint8_t((c.b0 & 0xE0) | (block << 2) | (fnum >> 8));
    c.a0 = uint8_t(fnum);
    player_write(uint8_t(0xB0 + ch), c.b0);
    player_write(uint8_t(0xA0 + ch), c.a0);
}

// Volume 0-63 on the carrier only, whatever the connection.
void player_setVolume(int ch, int volume) {
    if (volume > 63) volume = 63;
    Channel& c = player_channels[ch];
    c.tl = uint8_t((c.tl & 0xC0) | (63 - volume));
    player_write(uint8_t(0x40 + kCarrierSlot[ch]), c.tl);
}

int16_t player_volumeSlideOf(uint8_t param) { return int16_t(param < 50 ? param : -(param - 50)); }

void player_loadInstrument(std::span<const uint8_t> t, int ch, uint8_t number) {
    const uint16_t at = player_instrument[number];
    if (at == 0) return;  // named but never defined: the note plays on what is there
    const uint8_t mod = kModulatorSlot[ch];
    const uint8_t car = kCarrierSlot[ch];
    const auto b = [&](int i) { return t[at + uint32_t(i)]; };
    player_write(uint8_t(0x20 + mod), b(1));
    player_write(uint8_t(0x20 + car), b(0));
    player_write(uint8_t(0x40 + mod), b(3));
    player_write(uint8_t(0x40 + car), b(2));
    player_write(uint8_t(0x60 + mod), b(5));
    player_write(uint8_t(0x60 + car), b(4));
    player_write(uint8_t(0x80 + mod), b(7));
    player_write(uint8_t(0x80 + car), b(6));
    player_write(uint8_t(0xE0 + mod), b(10));
    player_write(uint8_t(0xE0 + car), b(9));
    player_write(uint8_t(0xC0 + ch), b(8));
    player_channels[ch].tl = b(2);
}

// Runs one entry of a line. Returns true for a pattern break, with the line
// to break to in `breakLine`.
bool player_runEntry(std::span<const uint8_t> t, const Entry& e, uint8_t& breakLine) {
    const int ch = e.channel & 0x0F;
    Channel& c = player_channels[ch];
    const uint8_t note = e.note & 0x0F;
    const uint8_t octave = (e.note >> 4) & 7;
    const uint8_t instrument = uint8_t(((e.note >> 7) << 4) | (e.instEffect >> 4));
    const uint8_t effect = e.instEffect & 0x0F;
    const uint8_t param = e.param > kMaxParam ? kMaxParam : e.param;

    if (e.note != 0) {
        if (effect == 3) {
            // A tone portamento names where to slide; the key stays as it is.
            if (note == 0 || note > 12) return false;
            c.toneDest = int16_t(octave * kOctaveSpan + kFnum[note] - kFnumBase);
            c.toneSlide = true;
            if (param != 0) c.toneSpeed = param;
            return false;
        }
        // Every note re-triggers: key off first, so the chip sees the new attack.
        c.b0 = uint8_t(c.b0 & ~kKeyOn);
        player_write(uint8_t(0xB0 + ch), c.b0);
        if (instrument != 0) player_loadInstrument(t, ch, instrument);
        if (note >= 1 && note <= 12) {
            c.a0 = uint8_t(kFnum[note]);
            c.b0 = uint8_t(kKeyOn | (octave << 2) | (kFnum[note] >> 8));
            player_write(uint8_t(0xA0 + ch), c.a0);
            player_write(uint8_t(0xB0 + ch), c.b0);
        }
        // A key-off (15), and the invalid notes 0, 13 and 14, leave the key off.
    }

    switch (effect) {
        case 0x1: c.portSlide = param; break;
        case 0x2: c.portSlide = int16_t(-param); break;
        case 0x3:
            if (param != 0) c.toneSpeed = param;
            c.toneSlide = true;
            break;
        case 0x5:
            c.volSlide = player_volumeSlideOf(param);
            c.toneSlide = true;
            break;
        case 0xA: c.volSlide = player_volumeSlideOf(param); break;
        case 0xC: player_setVolume(ch, param); break;
        case 0xD:
            if (param < 64) {
                breakLine = param;
                return true;
            }
            break;
        case 0xF: player_speed = param; break;
        default: break;
    }
    return false;
}

// The tick that starts a line: its entries, then the line count.
void player_lineTick(std::span<const uint8_t> t) {
    for (Channel& c : player_channels) {
        c.portSlide = 0;
        c.volSlide = 0;
        c.toneSlide = false;
    }
    if (player_patternLive && player_patternPos >= t.size()) player_patternLive = false;
    if (player_patternLive && (t[player_patternPos] & 0x7F) == player_line) {
        const uint8_t lineByte = t[player_patternPos];
        uint32_t pos = player_patternPos + 1;
        Entry e{};
        for (;;) {
            if (!player_readEntry(t, pos, e)) {
                player_patternLive = false;  // cut short: the pattern ends here
                break;
            }
            // Channels 9-15 and set reserved bits name no channel.
            if ((e.channel & 0x7F) < kChannels) {
                uint8_t breakLine = 0;
                if (player_runEntry(t, e, breakLine)) {
                    player_nextOrder(t);
                    player_skipToLine(t, breakLine);
                    player_line = breakLine;
                    // The break skips the usual count-down set-up: its line
                    // lasts one tick longer.
                    player_counter = player_speed;
                    return;
                }
            }
            if (e.last) break;
        }
        player_patternPos = pos;
        if (lineByte & 0x80) player_patternLive = false;
    }
    player_counter = uint8_t(player_speed - 1);
    player_line = uint8_t(player_line + 1);
    if (player_line == 64) {
        player_line = 0;
        player_nextOrder(t);
    }
}

void player_continuousEffects() {
    for (int ch = 0; ch < kChannels; ++ch) {
        Channel& c = player_channels[ch];
        if (c.portSlide != 0) player_writePitch(ch, player_pitchOf(c) + c.portSlide);
        if (c.volSlide != 0) {
            int volume = 63 - (c.tl & 0x3F) - c.volSlide;
            if (volume < 0) volume = 0;
            if (volume > 63) volume = 63;
            player_setVolume(ch, volume);
        }
        if (c.toneSlide) {
            int pitch = player_pitchOf(c);
            if (pitch == c.toneDest) {
                c.toneSlide = false;
                continue;
            }
            if (pitch < c.toneDest) {
                pitch += c.toneSpeed;
                if (pitch >= c.toneDest) {
                    pitch = c.toneDest;
                    c.toneSlide = false;
                }
            } else {
                pitch -= c.toneSpeed;
                if (pitch <= c.toneDest) {
                    pitch = c.toneDest;
                    c.toneSlide = false;
                }
            }
            player_writePitch(ch, pitch);
        }
    }
}

// Finds the tune's parts; false when the header, the instrument list, the
// order list or the offset table is missing or cut short.
bool player_parse(std::span<const uint8_t> t) {
    static constexpr uint8_t kSignature[4] = {'R', 'A', 'D', ' '};
    if (t.size() < 0x12) return false;
    for (int i = 0; i < 4; ++i)
        if (t[size_t(i)] != kSignature[i]) return false;
    if (t[0x10] != 0x10) return false;
    const uint8_t flags = t[0x11];
    uint32_t pos = 0x12;
    if (flags & 0x80) {
        while (pos < t.size() && t[pos] != 0) ++pos;
        if (pos >= t.size()) return false;
        ++pos;
    }
    for (uint16_t& at : player_instrument) at = 0;
    for (;;) {
        if (pos >= t.size()) return false;
        const uint8_t number = t[pos++];
        if (number == 0) break;
        if (pos + kInstrumentBytes > t.size()) return false;
        if (number < 32) player_instrument[number] = uint16_t(pos);  // a larger number has no slot
        pos += kInstrumentBytes;
    }
    if (pos >= t.size()) return false;
    player_orderCount = t[pos++];
    player_orders = pos;
    if (player_orderCount == 0 || player_orderCount > 128) return false;
    pos += player_orderCount;
    player_patternTable = pos;
    if (pos + 64 > t.size()) return false;
    player_speed = flags & 0x1F;
    return true;
}

}  // namespace

int16_t InitPlayer(pc::FarPtr tune, uint16_t length) {
    EndPlayer();
    player_write(0x01, 0x20);  // waveform select on
    player_write(0x08, 0x00);
    player_write(0xBD, 0x00);
    player_prepared = false;
    player_tune = tune;
    player_length = length;
    if (length == 0) return 1;
    const std::span<const uint8_t> t = player_bytes();
    if (!player_parse(t)) return 1;
    for (Channel& c : player_channels) c = Channel{};
    player_counter = 0;
    player_line = 0;
    player_orderPos = 0;
    player_loadOrder(t);
    player_prepared = true;
    return 0;
}

void PlayMusic() {
    if (!player_prepared) return;
    const std::span<const uint8_t> t = player_bytes();
    if (player_counter != 0) {
        player_counter = uint8_t(player_counter - 1);
    } else {
        player_lineTick(t);
    }
    // On the line's own tick too, so that a slide starts with its note.
    player_continuousEffects();
}

void EndPlayer() {
    for (int reg = 0x20; reg <= 0xF5; ++reg) player_write(uint8_t(reg), 0x00);
}

}  // namespace meridovante
