#include "src/video.h"

#include "src/image.h"
#include "src/log.h"

namespace meridovante {

MERIDOVANTE_LOG_DEBUG

namespace {

using PresentFunc = void (*)();

void video_present_04h() { video_waitForRetrace(); }
void video_present_160x100() { video_waitForRetrace(); }

pc::FarPtr s_videoMem{};
int16_t s_mode = VIDEO_MODE_TEXT;
bool s_isCGA = false;
PresentFunc s_presentFunc = nullptr;
int8_t s_currentCGAPalette = 0;
const PresentFunc all_present_funcs[2] = {video_present_04h, video_present_160x100};

const uint8_t s_cgaPalettes[4][4][3] = {
    {{0, 0, 0}, {0, 170, 0}, {170, 0, 0}, {170, 85, 0}},
    {{0, 0, 0}, {85, 255, 85}, {255, 85, 85}, {255, 255, 85}},
    {{0, 0, 0}, {0, 170, 170}, {170, 0, 170}, {170, 170, 170}},
    {{0, 0, 0}, {85, 255, 255}, {255, 85, 255}, {255, 255, 255}},
};
const uint8_t s_cgaCompatibilityPalettes[4][4] = {
    {0, 2, 4, 6},
    {0, 18, 20, 22},
    {0, 3, 5, 7},
    {0, 19, 21, 23},
};

constexpr uint16_t kCrtc = 0x3D4;
constexpr uint16_t kModeControl = 0x3D8;
constexpr uint16_t kColourSelect = 0x3D9;
constexpr uint16_t kStatus = 0x3DA;
constexpr uint16_t kAttribute = 0x3C0;

void biosSetMode(uint8_t mode) {
    pc::Regs r;
    r.setAh(0x00);
    r.setAl(mode);
    pc::int86(0x10, r);
}

void fillFrameBuffer(uint16_t word, uint16_t cells) {
    std::span<uint8_t> screen = pc::bytes(s_videoMem, uint32_t(cells) * 2);
    for (uint16_t i = 0; i < cells; ++i) {
        screen[2u * i] = uint8_t(word);
        screen[2u * i + 1] = uint8_t(word >> 8);
    }
}

constexpr uint8_t kAttributeModeControl = 0x10;
constexpr uint8_t kBlinkEnable = 0x08;
// What mode 03h leaves in the EGA's attribute mode control register, for
// 200 and 350 lines alike.
constexpr uint8_t kEgaTextModeControl = 0x08;

void writeAttributeModeControl(uint8_t value) {
    pc::inp(kStatus);  // the flip-flop now expects an index
    pc::outp(kAttribute, kAttributeModeControl);
    pc::outp(kAttribute, value);
    pc::outp(kAttribute, 0x20);  // palette address source on: normal display
}

// Clears bit 3 (blink enable) of the attribute mode control register, read
// back through 3C1h, the other bits kept.
void blinkOffVga() {
    pc::inp(kStatus);
    pc::outp(kAttribute, kAttributeModeControl);
    const uint8_t mode = pc::inp(kAttribute + 1);
    writeAttributeModeControl(uint8_t(mode & ~kBlinkEnable));
}

// The EGA's attribute registers are write-only: a read of 3C1h floats (FFh),
// and FFh without its blink bit would turn the text mode into graphics. The
// value mode 03h set is known, so it is written without the bit.
void blinkOffEga() { writeAttributeModeControl(uint8_t(kEgaTextModeControl & ~kBlinkEnable)); }

}  // namespace

bool video_isEGAOrLater() {
    pc::Regs r;
    r.setAh(0x12);
    r.setBl(0x10);
    r.setBh(0xFF);
    pc::int86(0x10, r);
    return r.bh() != 0xFF;
}

void video_writeCRTC(uint16_t port, uint8_t index, uint8_t value) {
    pc::outp(port, index);
    pc::outp(uint16_t(port + 1), value);
}

void video_set160x100() {
    biosSetMode(0x03);
    pc::Regs r;
    r.setAh(0x12);
    r.setBl(0x10);
    r.setCl(0);
    pc::int86(0x10, r);
    const uint8_t switches = r.cl();
    r = pc::Regs{};
    r.ax = 0x1A00;
    pc::int86(0x10, r);
    const uint8_t combinationAl = r.al();
    const uint8_t activeDisplay = r.bl();

    if (combinationAl == 0x1A && (activeDisplay == 7 || activeDisplay == 8)) {
        log_debug("video: VGA adapter detected\n");
        blinkOffVga();
        video_writeCRTC(kCrtc, 9, 3);
        return;
    }
    if (switches >= 6 && switches <= 11) {
        log_debug("video: EGA adapter detected\n");
        blinkOffEga();
        video_writeCRTC(kCrtc, 9, (switches == 9 || switches == 11) ? 2 : 1);
        return;
    }
    log_debug("video: CGA adapter detected\n");
    pc::outp(kModeControl, 0x01);  // 80 columns, colour, video off, blink off
    video_writeCRTC(kCrtc, 4, 0x7F);
    video_writeCRTC(kCrtc, 6, 0x64);
    video_writeCRTC(kCrtc, 7, 0x70);
    video_writeCRTC(kCrtc, 9, 0x01);
    std::span<uint8_t> screen = pc::bytes(s_videoMem, kFrameBufferBytes);
    std::fill(screen.begin(), screen.end(), uint8_t(0));
    pc::outp(kModeControl, 0x09);  // video on
}

int16_t video_init(int16_t mode) {
    s_mode = mode;
    s_isCGA = !video_isEGAOrLater();
    log_debug("video: CGA %s\n", s_isCGA ? "detected" : "not detected");
    s_videoMem = pc::FarPtr{pc::kVideoSegment, 0};
    if (mode == VIDEO_MODE_04H) {
        log_debug("video: initialising mode 04h\n");
        biosSetMode(0x04);
    } else {
        log_debug("video: initialising 160x100 fake mode\n");
        video_set160x100();
        fillFrameBuffer(uint16_t(kHalfBlock), kFrameBufferBytes / 2);
    }
    // Only modes 1 and 2 have a present function; anything else presents as 160x100.
    s_presentFunc = all_present_funcs[(s_mode == VIDEO_MODE_04H) ? 0 : 1];
    s_presentFunc();
    return 1;
}

void video_deinit() {
    biosSetMode(0x03);
    s_mode = VIDEO_MODE_TEXT;
}

void video_present() { s_presentFunc(); }

void video_waitForRetrace() {
    while (pc::inp(kStatus) & 0x08) {
    }
    while (!(pc::inp(kStatus) & 0x08)) {
    }
}

pc::FarPtr video_getVideoMemoryAddress() { return s_videoMem; }

int16_t video_isGraphics() { return s_mode != VIDEO_MODE_TEXT ? 1 : 0; }

int16_t video_getCurrentMode() { return s_mode; }

void video_setCGAPalette(int8_t palette) {
    s_currentCGAPalette = palette;
    const uint8_t p = uint8_t(palette & 3);
    if (s_isCGA) {
        pc::outp(kColourSelect, uint8_t((p >= 2 ? 0x20 : 0) | ((p & 1) ? 0x10 : 0)));
        return;
    }
    for (uint8_t i = 0; i < 4; ++i) {
        pc::Regs r;
        r.ax = 0x1000;
        r.setBl(i);
        r.setBh(s_cgaCompatibilityPalettes[p][i]);
        pc::int86(0x10, r);
    }
}

void video_setPal(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    pc::outp(0x3C8, index);
    pc::outp(0x3C9, red);
    pc::outp(0x3C9, green);
    pc::outp(0x3C9, blue);
}

void video_saveScreenshot() {
    uint8_t palette[768] = {};
    const uint8_t p = uint8_t(s_currentCGAPalette & 3);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) palette[i * 3 + c] = s_cgaPalettes[p][i][c];
    // A copy of the mode-04h screen, saved under the first free name.
    uint8_t screen[kMode04hScreenBytes];
    const std::span<uint8_t> live = pc::bytes(pc::FarPtr{pc::kVideoSegment, 0}, sizeof screen);
    std::copy(live.begin(), live.end(), screen);
    char name[16];
    for (int n = 0; n < 10000; ++n) {
        pc::snprintf(name, sizeof name, "shot%04d.tga", n);
        pc::FileStatus status;
        if (pc::stat(name, &status) != 0) {
            image_saveCGA(name, screen, 320, 200, palette);
            return;
        }
    }
}

}  // namespace meridovante
