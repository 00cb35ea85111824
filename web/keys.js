// The page's keys: the player's own (the native player's keys, with the same
// meanings), and the rest as the PC's keyboard sends them (scan-code set 1,
// break = make + 80h, grey keys after E0h).

// What a key does for the player; undefined for keys that go to the PC.
export function playerAction(event) {
    switch (event.code) {
        case "PageDown": return "next";
        case "PageUp": return "previous";
        case "F1": return "help";
        case "F11": return "fullscreen";
        case "F12": return "screenshot";
        case "NumpadAdd": return "louder";
        case "NumpadSubtract": return "quieter";
        case "Enter":
        case "NumpadEnter":
            return event.altKey ? "fullscreen" : undefined;
        default: break;
    }
    if (event.altKey || event.ctrlKey || event.metaKey) return undefined;
    // By what the key types in the viewer's layout.
    switch (event.key) {
        case " ": return "pause";
        case ".": return "step";
        case "+":
        case "=": return "louder";
        case "-": return "quieter";
        case "m":
        case "M": return "mute";
        case "?": return "help";
        default: return undefined;
    }
}

const ROWS = [
    ["Escape", 0x01], ["Digit1", 0x02], ["Digit2", 0x03], ["Digit3", 0x04], ["Digit4", 0x05], ["Digit5", 0x06],
    ["Digit6", 0x07], ["Digit7", 0x08], ["Digit8", 0x09], ["Digit9", 0x0A], ["Digit0", 0x0B], ["Minus", 0x0C],
    ["Equal", 0x0D], ["Backspace", 0x0E], ["Tab", 0x0F], ["KeyQ", 0x10], ["KeyW", 0x11], ["KeyE", 0x12],
    ["KeyR", 0x13], ["KeyT", 0x14], ["KeyY", 0x15], ["KeyU", 0x16], ["KeyI", 0x17], ["KeyO", 0x18], ["KeyP", 0x19],
    ["BracketLeft", 0x1A], ["BracketRight", 0x1B], ["Enter", 0x1C], ["ControlLeft", 0x1D], ["KeyA", 0x1E],
    ["KeyS", 0x1F], ["KeyD", 0x20], ["KeyF", 0x21], ["KeyG", 0x22], ["KeyH", 0x23], ["KeyJ", 0x24], ["KeyK", 0x25],
    ["KeyL", 0x26], ["Semicolon", 0x27], ["Quote", 0x28], ["Backquote", 0x29], ["ShiftLeft", 0x2A],
    ["Backslash", 0x2B], ["KeyZ", 0x2C], ["KeyX", 0x2D], ["KeyC", 0x2E], ["KeyV", 0x2F], ["KeyB", 0x30],
    ["KeyN", 0x31], ["KeyM", 0x32], ["Comma", 0x33], ["Period", 0x34], ["Slash", 0x35], ["ShiftRight", 0x36],
    ["NumpadMultiply", 0x37], ["AltLeft", 0x38], ["Space", 0x39], ["CapsLock", 0x3A], ["F2", 0x3C], ["F3", 0x3D],
    ["F4", 0x3E], ["F5", 0x3F], ["F6", 0x40], ["F7", 0x41], ["F8", 0x42], ["F9", 0x43], ["F10", 0x44],
    ["NumLock", 0x45], ["ScrollLock", 0x46], ["Numpad7", 0x47], ["Numpad8", 0x48], ["Numpad9", 0x49],
    ["Numpad4", 0x4B], ["Numpad5", 0x4C], ["Numpad6", 0x4D], ["Numpad1", 0x4F], ["Numpad2", 0x50],
    ["Numpad3", 0x51], ["Numpad0", 0x52], ["NumpadDecimal", 0x53], ["IntlBackslash", 0x56],
];
const GREY = [
    ["NumpadEnter", 0x1C], ["ControlRight", 0x1D], ["NumpadDivide", 0x35], ["AltRight", 0x38], ["Home", 0x47],
    ["ArrowUp", 0x48], ["ArrowLeft", 0x4B], ["ArrowRight", 0x4D], ["End", 0x4F], ["ArrowDown", 0x50],
    ["Insert", 0x52], ["Delete", 0x53],
];
const KEYS = new Map([...ROWS.map(([code, make]) => [code, [make]]), ...GREY.map(([code, make]) => [code, [0xE0, make]])]);

// The bytes the PC's keyboard sends for the key going down or up; empty for
// keys it does not have.
export function scanCodes(code, down) {
    const make = KEYS.get(code);
    if (!make) return [];
    if (down) return make;
    return make.length === 2 ? [0xE0, make[1] | 0x80] : [make[0] | 0x80];
}

// The keys' help, as the native player's key help says it.
export const KEY_HELP = [
    ["Space", "pause and go on (the PC stops: no time passes)"],
    [".", "one frame on, while paused"],
    ["Page Down, Page Up", "the start of the next effect, of this or the one before"],
    ["+, -", "volume up and down by 3 dB"],
    ["m", "sound off and on"],
    ["F1, ?", "this key help over the picture, until any key"],
    ["F11, Alt+Enter", "full screen on and off"],
    ["F12", "a screenshot, a PNG file downloaded"],
    ["Escape", "end the demo (as the end button does)"],
];
