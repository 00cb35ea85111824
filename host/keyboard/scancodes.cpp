#include "host/keyboard/scancodes.h"

#include <array>
#include <utility>

namespace host {

namespace {

constexpr uint8_t kE0 = 0xE0;
constexpr uint8_t kBreak = 0x80;
constexpr uint8_t kLeftShift = 0x2A, kRightShift = 0x36;

struct Entry {
    SDL_Scancode key;
    uint8_t code;
    bool grey;
};

// The keys of a US 102-key keyboard, in set-1 order.
// clang-format off
constexpr Entry kKeys[] = {
    {SDL_SCANCODE_ESCAPE, 0x01, false},       {SDL_SCANCODE_1, 0x02, false},
    {SDL_SCANCODE_2, 0x03, false},            {SDL_SCANCODE_3, 0x04, false},
    {SDL_SCANCODE_4, 0x05, false},            {SDL_SCANCODE_5, 0x06, false},
    {SDL_SCANCODE_6, 0x07, false},            {SDL_SCANCODE_7, 0x08, false},
    {SDL_SCANCODE_8, 0x09, false},            {SDL_SCANCODE_9, 0x0A, false},
    {SDL_SCANCODE_0, 0x0B, false},            {SDL_SCANCODE_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, 0x0D, false},       {SDL_SCANCODE_BACKSPACE, 0x0E, false},
    {SDL_SCANCODE_TAB, 0x0F, false},          {SDL_SCANCODE_Q, 0x10, false},
    {SDL_SCANCODE_W, 0x11, false},            {SDL_SCANCODE_E, 0x12, false},
    {SDL_SCANCODE_R, 0x13, false},            {SDL_SCANCODE_T, 0x14, false},
    {SDL_SCANCODE_Y, 0x15, false},            {SDL_SCANCODE_U, 0x16, false},
    {SDL_SCANCODE_I, 0x17, false},            {SDL_SCANCODE_O, 0x18, false},
    {SDL_SCANCODE_P, 0x19, false},            {SDL_SCANCODE_LEFTBRACKET, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, false}, {SDL_SCANCODE_RETURN, 0x1C, false},
    {SDL_SCANCODE_LCTRL, 0x1D, false},        {SDL_SCANCODE_A, 0x1E, false},
    {SDL_SCANCODE_S, 0x1F, false},            {SDL_SCANCODE_D, 0x20, false},
    {SDL_SCANCODE_F, 0x21, false},            {SDL_SCANCODE_G, 0x22, false},
    {SDL_SCANCODE_H, 0x23, false},            {SDL_SCANCODE_J, 0x24, false},
    {SDL_SCANCODE_K, 0x25, false},            {SDL_SCANCODE_L, 0x26, false},
    {SDL_SCANCODE_SEMICOLON, 0x27, false},    {SDL_SCANCODE_APOSTROPHE, 0x28, false},
    {SDL_SCANCODE_GRAVE, 0x29, false},        {SDL_SCANCODE_LSHIFT, 0x2A, false},
    {SDL_SCANCODE_BACKSLASH, 0x2B, false},    {SDL_SCANCODE_Z, 0x2C, false},
    {SDL_SCANCODE_X, 0x2D, false},            {SDL_SCANCODE_C, 0x2E, false},
    {SDL_SCANCODE_V, 0x2F, false},            {SDL_SCANCODE_B, 0x30, false},
    {SDL_SCANCODE_N, 0x31, false},            {SDL_SCANCODE_M, 0x32, false},
    {SDL_SCANCODE_COMMA, 0x33, false},        {SDL_SCANCODE_PERIOD, 0x34, false},
    {SDL_SCANCODE_SLASH, 0x35, false},        {SDL_SCANCODE_RSHIFT, 0x36, false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, false},  {SDL_SCANCODE_LALT, 0x38, false},
    {SDL_SCANCODE_SPACE, 0x39, false},        {SDL_SCANCODE_CAPSLOCK, 0x3A, false},
    {SDL_SCANCODE_F1, 0x3B, false},           {SDL_SCANCODE_F2, 0x3C, false},
    {SDL_SCANCODE_F3, 0x3D, false},           {SDL_SCANCODE_F4, 0x3E, false},
    {SDL_SCANCODE_F5, 0x3F, false},           {SDL_SCANCODE_F6, 0x40, false},
    {SDL_SCANCODE_F7, 0x41, false},           {SDL_SCANCODE_F8, 0x42, false},
    {SDL_SCANCODE_F9, 0x43, false},           {SDL_SCANCODE_F10, 0x44, false},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, false}, {SDL_SCANCODE_SCROLLLOCK, 0x46, false},
    {SDL_SCANCODE_KP_7, 0x47, false},         {SDL_SCANCODE_KP_8, 0x48, false},
    {SDL_SCANCODE_KP_9, 0x49, false},         {SDL_SCANCODE_KP_MINUS, 0x4A, false},
    {SDL_SCANCODE_KP_4, 0x4B, false},         {SDL_SCANCODE_KP_5, 0x4C, false},
    {SDL_SCANCODE_KP_6, 0x4D, false},         {SDL_SCANCODE_KP_PLUS, 0x4E, false},
    {SDL_SCANCODE_KP_1, 0x4F, false},         {SDL_SCANCODE_KP_2, 0x50, false},
    {SDL_SCANCODE_KP_3, 0x51, false},         {SDL_SCANCODE_KP_0, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, 0x53, false},    {SDL_SCANCODE_NONUSBACKSLASH, 0x56, false},
    {SDL_SCANCODE_F11, 0x57, false},          {SDL_SCANCODE_F12, 0x58, false},
    // Grey keys.
    {SDL_SCANCODE_KP_ENTER, 0x1C, true},      {SDL_SCANCODE_RCTRL, 0x1D, true},
    {SDL_SCANCODE_KP_DIVIDE, 0x35, true},     {SDL_SCANCODE_RALT, 0x38, true},
    {SDL_SCANCODE_HOME, 0x47, true},          {SDL_SCANCODE_UP, 0x48, true},
    {SDL_SCANCODE_PAGEUP, 0x49, true},        {SDL_SCANCODE_LEFT, 0x4B, true},
    {SDL_SCANCODE_RIGHT, 0x4D, true},         {SDL_SCANCODE_END, 0x4F, true},
    {SDL_SCANCODE_DOWN, 0x50, true},          {SDL_SCANCODE_PAGEDOWN, 0x51, true},
    {SDL_SCANCODE_INSERT, 0x52, true},        {SDL_SCANCODE_DELETE, 0x53, true},
    {SDL_SCANCODE_LGUI, 0x5B, true},          {SDL_SCANCODE_RGUI, 0x5C, true},
    {SDL_SCANCODE_APPLICATION, 0x5D, true},
};
// clang-format on

// Grey keys that share their code with a keypad key: with Shift held the
// keyboard takes Shift back around them, so the PC does not see a shifted keypad key.
bool shiftWrapped(SDL_Scancode key) {
    switch (key) {
        // clang-format off
        case SDL_SCANCODE_HOME: case SDL_SCANCODE_UP: case SDL_SCANCODE_PAGEUP: case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_RIGHT: case SDL_SCANCODE_END: case SDL_SCANCODE_DOWN: case SDL_SCANCODE_PAGEDOWN:
        case SDL_SCANCODE_INSERT: case SDL_SCANCODE_DELETE: case SDL_SCANCODE_KP_DIVIDE: return true;
        // clang-format on
        default: return false;
    }
}

void append(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) { out.insert(out.end(), bytes); }

}  // namespace

std::optional<Set1Key> set1Key(SDL_Scancode key) {
    for (const Entry& e : kKeys)
        if (e.key == key) return Set1Key{e.code, e.grey};
    return std::nullopt;
}

std::optional<TypedKey> keyForCharacter(char c) {
    static constexpr std::pair<char, SDL_Scancode> kPlain[] = {
        {'1', SDL_SCANCODE_1},           {'2', SDL_SCANCODE_2},
        {'3', SDL_SCANCODE_3},           {'4', SDL_SCANCODE_4},
        {'5', SDL_SCANCODE_5},           {'6', SDL_SCANCODE_6},
        {'7', SDL_SCANCODE_7},           {'8', SDL_SCANCODE_8},
        {'9', SDL_SCANCODE_9},           {'0', SDL_SCANCODE_0},
        {'-', SDL_SCANCODE_MINUS},       {'=', SDL_SCANCODE_EQUALS},
        {'[', SDL_SCANCODE_LEFTBRACKET}, {']', SDL_SCANCODE_RIGHTBRACKET},
        {';', SDL_SCANCODE_SEMICOLON},   {'\'', SDL_SCANCODE_APOSTROPHE},
        {'`', SDL_SCANCODE_GRAVE},       {'\\', SDL_SCANCODE_BACKSLASH},
        {',', SDL_SCANCODE_COMMA},       {'.', SDL_SCANCODE_PERIOD},
        {'/', SDL_SCANCODE_SLASH},       {' ', SDL_SCANCODE_SPACE},
        {'\t', SDL_SCANCODE_TAB},        {'\r', SDL_SCANCODE_RETURN},
        {'\n', SDL_SCANCODE_RETURN},     {'\x7F', SDL_SCANCODE_BACKSPACE},
        {'\b', SDL_SCANCODE_BACKSPACE},  {'\x1B', SDL_SCANCODE_ESCAPE},
    };
    static constexpr std::pair<char, char> kShifted[] = {
        {'!', '1'}, {'@', '2'},  {'#', '3'}, {'$', '4'},  {'%', '5'}, {'^', '6'}, {'&', '7'},
        {'*', '8'}, {'(', '9'},  {')', '0'}, {'_', '-'},  {'+', '='}, {'{', '['}, {'}', ']'},
        {':', ';'}, {'"', '\''}, {'~', '`'}, {'|', '\\'}, {'<', ','}, {'>', '.'}, {'?', '/'},
    };
    if (c >= 'a' && c <= 'z') return TypedKey{SDL_Scancode(SDL_SCANCODE_A + (c - 'a')), false};
    if (c >= 'A' && c <= 'Z') return TypedKey{SDL_Scancode(SDL_SCANCODE_A + (c - 'A')), true};
    for (const auto& [ch, key] : kPlain)
        if (ch == c) return TypedKey{key, false};
    for (const auto& [ch, base] : kShifted)
        if (ch == c) return TypedKey{keyForCharacter(base)->key, true};
    return std::nullopt;
}

void KeyboardTranslator::press(SDL_Scancode key, VirtualTime now, std::vector<uint8_t>& out) {
    if (!down_.insert(key).second) return;
    std::vector<uint8_t> repeat;
    if (key == SDL_SCANCODE_PAUSE) {
        if (anyDown(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL)) append(out, {kE0, 0x46, kE0, 0xC6});
        else append(out, {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5});
        down_.erase(key);  // no break will follow
        repeating_.reset();
        return;
    }
    if (key == SDL_SCANCODE_PRINTSCREEN) {
        if (anyDown(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT)) repeat = {0x54};
        else repeat = {kE0, 0x37};
        if (repeat.size() == 2 && !anyDown(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT) &&
            !anyDown(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL))
            append(out, {kE0, kLeftShift});
        out.insert(out.end(), repeat.begin(), repeat.end());
    } else {
        const std::optional<Set1Key> k = set1Key(key);
        if (!k) {
            down_.erase(key);
            return;
        }
        if (k->grey && shiftWrapped(key)) {
            if (isDown(SDL_SCANCODE_LSHIFT)) append(out, {kE0, uint8_t(kLeftShift | kBreak)});
            if (isDown(SDL_SCANCODE_RSHIFT)) append(out, {kE0, uint8_t(kRightShift | kBreak)});
        }
        if (k->grey) repeat.push_back(kE0);
        repeat.push_back(k->code);
        out.insert(out.end(), repeat.begin(), repeat.end());
    }
    repeating_ = key;
    repeatBytes_ = repeat;
    nextRepeat_ = now + kTypematicDelay;
}

void KeyboardTranslator::release(SDL_Scancode key, std::vector<uint8_t>& out) {
    if (down_.erase(key) == 0) return;
    if (repeating_ == key) repeating_.reset();
    if (key == SDL_SCANCODE_PRINTSCREEN) {
        if (anyDown(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT)) {
            out.push_back(0x54 | kBreak);
        } else {
            append(out, {kE0, 0x37 | kBreak});
            if (!anyDown(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT) && !anyDown(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL))
                append(out, {kE0, uint8_t(kLeftShift | kBreak)});
        }
        return;
    }
    const std::optional<Set1Key> k = set1Key(key);
    if (!k) return;
    if (k->grey) out.push_back(kE0);
    out.push_back(uint8_t(k->code | kBreak));
    if (k->grey && shiftWrapped(key)) {
        if (isDown(SDL_SCANCODE_RSHIFT)) append(out, {kE0, kRightShift});
        if (isDown(SDL_SCANCODE_LSHIFT)) append(out, {kE0, kLeftShift});
    }
}

void KeyboardTranslator::releaseAll(std::vector<uint8_t>& out) {
    while (!down_.empty()) release(*down_.rbegin(), out);
}

void KeyboardTranslator::tick(VirtualTime now, std::vector<uint8_t>& out) {
    if (!repeating_) return;
    // After a long stall the keyboard would have sent a burst; a few are enough.
    for (int sent = 0; nextRepeat_ <= now; ++sent) {
        if (sent == 4) {
            nextRepeat_ = now + kTypematicPeriod;
            break;
        }
        out.insert(out.end(), repeatBytes_.begin(), repeatBytes_.end());
        nextRepeat_ += kTypematicPeriod;
    }
}

}  // namespace host
