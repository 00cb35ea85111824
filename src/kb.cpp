#include "src/kb.h"

#include <cctype>

#include "pc/api.h"

namespace meridovante {

namespace {

// Key code of each set-1 scan code (release bit cleared).
constexpr uint8_t s_keyMap[128] = {
    0x00, 0x1B, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, 0x2D, 0x3D, 0x08, 0x09,  // 00h
    0x71, 0x77, 0x65, 0x72, 0x74, 0x79, 0x75, 0x69, 0x6F, 0x70, 0x5B, 0x5D, 0x0D, 0x80, 0x61, 0x73,  // 10h
    0x64, 0x66, 0x67, 0x68, 0x6A, 0x6B, 0x6C, 0x3B, 0x27, 0x60, 0x81, 0x5C, 0x7A, 0x78, 0x63, 0x76,  // 20h
    0x62, 0x6E, 0x6D, 0x2C, 0x2E, 0x2F, 0x81, 0x00, 0x82, 0x20, 0x00, 0x83, 0x84, 0x85, 0x86, 0x87,  // 30h
    0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x00, 0x00, 0x93, 0x8F, 0x95, 0x2D, 0x91, 0x35, 0x92, 0x2B, 0x94,  // 40h
    0x90, 0x96, 0x97, 0x98, 0x00, 0x00, 0x00, 0x8D, 0x8E, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 50h
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 60h
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 70h
};

struct KeyName {
    uint16_t code;
    const char* name;
};

// clang-format off
constexpr KeyName kb_keyNames[] = {
    {0x08, "backspace"}, {0x09, "tab"}, {0x0D, "enter"}, {0x1B, "escape"}, {0x20, "space"},
    {0x80, "ctrl"},      {0x81, "shift"}, {0x82, "alt"}, {0x83, "F1"},     {0x84, "F2"},
    {0x85, "F3"},        {0x86, "F4"},  {0x87, "F5"},    {0x88, "F6"},     {0x89, "F7"},
    {0x8A, "F8"},        {0x8B, "F9"},  {0x8C, "F10"},   {0x8D, "F11"},    {0x8E, "F12"},
    {0x8F, "up"},        {0x90, "down"}, {0x91, "left"}, {0x92, "right"},  {0x93, "home"},
    {0x94, "end"},       {0x95, "pgup"}, {0x96, "pgdn"}, {0x97, "ins"},    {0x98, "del"},
    {0, nullptr},
};
// clang-format on

uint8_t kb_queue[256] = {};
volatile uint8_t kb_write = 0;
uint8_t kb_read = 0;
uint8_t s_keyDown[256] = {};
uint8_t s_lastKeyDown[256] = {};
pc::FarPtr s_oldKbHandler{};

void setVector9(pc::FarPtr handler) {
    pc::Regs r;
    r.setAh(0x25);
    r.setAl(0x09);
    r.ds = handler.segment;
    r.dx = handler.offset;
    pc::int86(0x21, r);
}

bool equalsIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

}  // namespace

void kb_init() {
    kb_write = 0;
    kb_read = 0;
    for (int i = 0; i < 256; ++i) {
        s_keyDown[i] = 0;
        s_lastKeyDown[i] = 0;
    }
    pc::cli();
    pc::Regs r;
    r.setAh(0x35);
    r.setAl(0x09);
    pc::int86(0x21, r);
    s_oldKbHandler = pc::FarPtr{r.es, r.bx};
    setVector9(pc::farAddressOf(kb_handler, "kb_handler"));
    pc::sti();
}

void kb_deinit() {
    if (s_oldKbHandler.isNull()) return;
    pc::cli();
    setVector9(s_oldKbHandler);
    pc::sti();
}

void kb_handler() {
    pc::cli();
    kb_queue[kb_write] = pc::inp(0x60);  // stored before the index moves on
    kb_write = uint8_t(kb_write + 1);
    pc::outp(0x20, 0x20);
    pc::sti();
}

void kb_update() {
    for (int i = 0; i < 256; ++i) s_lastKeyDown[i] = s_keyDown[i];
    while (kb_read != kb_write) {
        const uint8_t b = kb_queue[kb_read];
        if (b != 0xE0) s_keyDown[s_keyMap[b & 0x7F]] = uint8_t((b & 0x80) ^ 0x80);
        kb_read = uint8_t(kb_read + 1);
    }
}

bool kb_keyDown(int16_t key) { return s_lastKeyDown[uint8_t(key)] == 0 && s_keyDown[uint8_t(key)] != 0; }

bool kb_keyUp(int16_t key) { return s_lastKeyDown[uint8_t(key)] != 0 && s_keyDown[uint8_t(key)] == 0; }

uint8_t kb_key(int16_t key) { return s_keyDown[uint8_t(key)]; }

int16_t kb_getKey(const char* name) {
    if (name[0] != '\0' && name[1] == '\0') return int16_t(int8_t(name[0]));
    for (const KeyName* k = kb_keyNames; k->name; ++k)
        if (equalsIgnoringCase(k->name, name)) return int16_t(k->code);
    return -1;
}

}  // namespace meridovante
