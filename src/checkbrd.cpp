#include "src/checkbrd.h"

#include "pc/api.h"
#include "src/chkbrda.h"
#include "src/demo.h"
#include "src/font.h"
#include "src/image.h"
#include "src/main.h"
#include "src/scrollh.h"
#include "src/video.h"

namespace meridovante {

namespace {

constexpr uint16_t kBoardTop = 84;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kBrown = 6;
constexpr uint8_t kTextY = 5;

// Seventeen lines of eleven characters, each closed by '#'.
constexpr char kMessage[] =
    "MERIDOVANTE#"
    " A DEMO BY #"
    "  HX 2020  #"
    "   CODE    #"
    " PELLIWICK #"
    " GRAPHICS  #"
    "  MOSSFEN  #"
    "   TRUMB   #"
    "   MUSIC   #"
    " KELM/FRNX #"
    " GREETINGS #"
    "  TO ALL   #"
    "           #"
    " STAY SAFE #"
    " STAY SAFE #"
    " STAY SAFE #"
    "           #";
static_assert(sizeof kMessage == 17 * 12 + 1);

pc::FarPtr qx{};
pc::NearPtr font = 0;
const char* message = kMessage;
uint16_t str_pos = 0;
uint16_t text_pos = 0;
int16_t char_delay = 0;
int16_t line_delay = 0;
int16_t end_timer = 0;
bool do_pic_reveal = true;
int16_t mask_ofs = 4096;
bool do_cb_render = true;
uint16_t cb_scroll_ofs = 1;

// Yellow where bit 3 of the board column differs from bit 3 of row + 4:
// 8 x 8 squares, screen columns 0 to 7 of rows 84 to 91 yellow.
uint8_t checkerboard_cell(uint16_t column, uint16_t y) {
    const uint8_t colour = ((column ^ (y + 4)) & 8) ? kYellow : kBrown;
    return uint8_t((colour << 4) | colour);
}

// The picture's pixels whose dither entry reaches the threshold, the rest
// black. A picture that does not fit the frame buffer or its block is not drawn.
void checkerboard_dissolve(pc::FarPtr frame, int16_t threshold) {
    if (qx.isNull()) return;
    const Image& image = pc::record<Image>(qx);
    const uint16_t width = image.width, height = image.height;
    if (width > 160 || height > 100 || uint32_t(width) * height > image_dataSize(qx)) return;
    checkerboard_dissolveRows(frame, image.data, width, height, threshold);
}

}  // namespace

void checkerboard_init() {
    qx = image_load("qx-vorel.cga");
    font = font_loadFromFile("fontsmla.cga", 8, 8, 2, 0, 58, 32);
    pc::record<Font>(pc::nearToFar(font)).spare = 0;
}

void checkerboard_update(uint16_t) {
    const pc::FarPtr frame = video_getVideoMemoryAddress();
    const std::span<uint8_t> screen = pc::bytes(frame, kFrameBufferBytes);

    if (do_pic_reveal) {
        checkerboard_dissolve(frame, int16_t(mask_ofs >> 8));
        mask_ofs = int16_t(mask_ofs - 512);
        if (mask_ofs < 0) {
            mask_ofs = 0;
            do_pic_reveal = false;
        }
    }

    if (do_cb_render) {
        for (uint16_t y = kBoardTop; y < 100; ++y)
            for (uint16_t x = 0; x < 160; x = uint16_t(x + 2)) screen[y * kRowBytes + x + 1] = checkerboard_cell(x, y);
        do_cb_render = false;
    }

    if (!do_pic_reveal) {
        scroll_horizontal(kBoardTop);
        cb_scroll_ofs = uint16_t(cb_scroll_ofs + 2);
    }

    // The next board column enters at the right edge; during the dissolve
    // this repaints cell 79 with the colour it already has.
    const uint8_t edge = uint8_t(cb_scroll_ofs + 158);
    for (uint16_t y = kBoardTop; y < 100; ++y) screen[y * kRowBytes + 159] = checkerboard_cell(edge, y);

    if (do_pic_reveal) return;

    if (line_delay > 0) {
        line_delay = int16_t(line_delay - 1);
        return;
    }

    const char ch = message[str_pos];
    if (ch == '\0') {
        end_timer = int16_t(end_timer + 1);
        if (end_timer > 139) exit_demo();
        return;
    }

    char_delay = int16_t(char_delay - 1);
    if (char_delay > 0) return;

    font_drawChar(font, int8_t(ch), frame, uint8_t(10 * text_pos + 50), kTextY);
    str_pos = uint16_t(str_pos + 1);
    text_pos = uint16_t(text_pos + 1);

    if (message[str_pos] == '#') {
        str_pos = uint16_t(str_pos + 1);
        text_pos = 0;
        line_delay = 64;
    }

    char_delay = 8;
}

void checkerboard_deinit() {
    image_destroy(qx);
    font_destroy(font);
}

}  // namespace meridovante
