// Virtual-key codes for SDL keys, the keyboard state, and ToAscii.
//
// Letters take their code from the layout (SDL's keycode), every other key
// from its position (SDL's scancode), as Win32 layouts do. Characters follow
// a US layout, except that a key whose SDL keycode shows another character
// in the layout (a Latin-1 letter such as 'ä', or other punctuation) makes
// that character: the keymap is read when video starts and when it changes,
// and the text SDL reports after a press teaches what the key makes with Shift.
#include <array>
#include <cstring>

#include "win32/WindowSystem.h"

namespace platform::win32 {

namespace {

struct KeyboardState {
    std::array<BYTE, 256> keys{};
    // The unshifted character the layout puts on a virtual key, 0 = US.
    std::array<BYTE, 256> layoutCharacter{};
    // The character it makes with Shift, as typed text has shown it, 0 = not seen.
    std::array<BYTE, 256> layoutShifted{};
    // The last press that may be followed by its text: key and Shift.
    BYTE pressedKey = 0;
    bool pressedWithShift = false;
};

KeyboardState& keyboard() {
    static KeyboardState state;
    return state;
}

BYTE keypadKey(SDL_Scancode scancode, bool numLock) {
    static const BYTE digits[10] = {VK_NUMPAD1, VK_NUMPAD2, VK_NUMPAD3, VK_NUMPAD4, VK_NUMPAD5,
                                    VK_NUMPAD6, VK_NUMPAD7, VK_NUMPAD8, VK_NUMPAD9, VK_NUMPAD0};
    // Without Num Lock the keypad is the navigation block.
    static const BYTE navigation[10] = {VK_END, VK_DOWN, VK_NEXT, VK_LEFT, VK_CLEAR,
                                        VK_RIGHT, VK_HOME, VK_UP, VK_PRIOR, VK_INSERT};
    if (scancode == SDL_SCANCODE_KP_PERIOD) {
        return numLock ? VK_DECIMAL : VK_DELETE;
    }
    int index = scancode - SDL_SCANCODE_KP_1;
    return numLock ? digits[index] : navigation[index];
}

BYTE keyAt(SDL_Scancode scancode, bool numLock) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return static_cast<BYTE>('A' + (scancode - SDL_SCANCODE_A));
    }
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return static_cast<BYTE>('1' + (scancode - SDL_SCANCODE_1));
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return static_cast<BYTE>(VK_F1 + (scancode - SDL_SCANCODE_F1));
    }
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        return static_cast<BYTE>(VK_F13 + (scancode - SDL_SCANCODE_F13));
    }
    if ((scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) || scancode == SDL_SCANCODE_KP_PERIOD) {
        return keypadKey(scancode, numLock);
    }
    switch (scancode) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_RETURN: return VK_RETURN;
        case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE: return VK_BACK;
        case SDL_SCANCODE_TAB: return VK_TAB;
        case SDL_SCANCODE_SPACE: return VK_SPACE;
        case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
        case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
        case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
        case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
        case SDL_SCANCODE_NONUSHASH: return VK_OEM_5;
        case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
        case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
        case SDL_SCANCODE_GRAVE: return VK_OEM_3;
        case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
        case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH: return VK_OEM_2;
        case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
        case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
        case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
        case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
        case SDL_SCANCODE_PAUSE: return VK_PAUSE;
        case SDL_SCANCODE_INSERT: return VK_INSERT;
        case SDL_SCANCODE_HOME: return VK_HOME;
        case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
        case SDL_SCANCODE_DELETE: return VK_DELETE;
        case SDL_SCANCODE_END: return VK_END;
        case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
        case SDL_SCANCODE_RIGHT: return VK_RIGHT;
        case SDL_SCANCODE_LEFT: return VK_LEFT;
        case SDL_SCANCODE_DOWN: return VK_DOWN;
        case SDL_SCANCODE_UP: return VK_UP;
        case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_APPLICATION: return VK_APPS;
        case SDL_SCANCODE_LCTRL: return VK_CONTROL;
        case SDL_SCANCODE_RCTRL: return VK_CONTROL;
        case SDL_SCANCODE_LSHIFT: return VK_SHIFT;
        case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
        case SDL_SCANCODE_LALT: return VK_MENU;
        case SDL_SCANCODE_RALT: return VK_MENU;
        case SDL_SCANCODE_LGUI: return VK_LWIN;
        case SDL_SCANCODE_RGUI: return VK_RWIN;
        default: return 0;
    }
}

bool isLetter(UINT key) { return key >= 'A' && key <= 'Z'; }
bool isDigit(UINT key) { return key >= '0' && key <= '9'; }

// Latin-1 letters with a capital form one row up (not the division sign, not 'ÿ').
bool isLatinSmallLetter(BYTE c) { return (c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 'a' && c <= 'z'); }

struct UsCharacter {
    UINT key;
    char plain;
    char shifted;
};

constexpr UsCharacter usPunctuation[] = {
    {VK_OEM_1, ';', ':'},     {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},     {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'},    {VK_OEM_6, ']', '}'},      {VK_OEM_7, '\'', '"'},    {VK_OEM_102, '\\', '|'},
    {VK_SPACE, ' ', ' '},     {VK_MULTIPLY, '*', '*'},   {VK_ADD, '+', '+'},       {VK_SUBTRACT, '-', '-'},
    {VK_DECIMAL, '.', '.'},   {VK_DIVIDE, '/', '/'},     {VK_RETURN, '\r', '\r'},  {VK_TAB, '\t', '\t'},
    {VK_BACK, '\b', '\b'},    {VK_ESCAPE, 0x1B, 0x1B},
};

const UsCharacter* usCharacterOf(UINT key) {
    for (const auto& entry : usPunctuation) {
        if (entry.key == key) {
            return &entry;
        }
    }
    return nullptr;
}

// What Ctrl makes of a key: the control characters of the letters and a few others.
int controlCharacter(UINT key) {
    if (isLetter(key)) {
        return static_cast<int>(key - 'A' + 1);
    }
    switch (key) {
        case VK_OEM_4: return 0x1B;
        case VK_OEM_5: return 0x1C;
        case VK_OEM_6: return 0x1D;
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_ESCAPE: return 0x1B;
        case VK_SPACE: return ' ';
        default: return 0;
    }
}

// The character of a key under Shift and Caps Lock, 0 for none.
int plainCharacter(UINT key, bool shift, bool capsLock) {
    static const char shiftedDigits[] = ")!@#$%^&*(";
    BYTE layout = key < 256 ? keyboard().layoutCharacter[key] : 0;
    BYTE layoutShifted = key < 256 ? keyboard().layoutShifted[key] : 0;
    if (shift && layoutShifted != 0 && !isLetter(key)) {
        return layoutShifted;
    }
    if (isLetter(key)) {
        bool capital = shift != capsLock;
        return capital ? static_cast<int>(key) : static_cast<int>(key - 'A' + 'a');
    }
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) {
        return static_cast<int>('0' + (key - VK_NUMPAD0));
    }
    if (isDigit(key)) {
        if (layout != 0 && layout != key) {
            return shift ? static_cast<int>(key) : layout;  // a layout whose digits need Shift
        }
        return shift ? shiftedDigits[key - '0'] : static_cast<int>(key);
    }
    const UsCharacter* us = usCharacterOf(key);
    if (layout != 0 && (us == nullptr || layout != static_cast<BYTE>(us->plain))) {
        if (isLatinSmallLetter(layout)) {
            return shift != capsLock ? layout - 0x20 : layout;
        }
        return layout;
    }
    if (us != nullptr) {
        return static_cast<BYTE>(shift ? us->shifted : us->plain);
    }
    return 0;
}

bool pressed(const BYTE* state, int generic, int left, int right) {
    return ((state[generic] | state[left] | state[right]) & 0x80) != 0;
}

void learnLayoutCharacter(BYTE key, SDL_Keycode keycode) {
    if (isLetter(key) || key == VK_SPACE || key == VK_RETURN || key == VK_TAB || key == VK_BACK ||
        key == VK_ESCAPE || (key >= VK_NUMPAD0 && key <= VK_DIVIDE)) {
        return;
    }
    if (keycode >= 0x21 && keycode <= 0xFF && keycode != 0x7F && !(keycode >= 0x80 && keycode < 0xA0)) {
        keyboard().layoutCharacter[key] = static_cast<BYTE>(keycode);
    }
}

// The OEM key that makes this character unshifted on a US layout, or 0.
BYTE usKeyMaking(SDL_Keycode keycode) {
    for (const auto& entry : usPunctuation) {
        if (entry.key >= VK_OEM_1 && static_cast<unsigned char>(entry.plain) == keycode) {
            return static_cast<BYTE>(entry.key);
        }
    }
    return 0;
}

}  // namespace

void keyPressedWith(BYTE key, Uint16 modifiers) {
    auto& state = keyboard();
    bool plain = (modifiers & (KMOD_CTRL | KMOD_ALT | KMOD_GUI | KMOD_MODE)) == 0;
    state.pressedKey = plain && !isLetter(key) ? key : 0;
    state.pressedWithShift = (modifiers & KMOD_SHIFT) != 0;
}

void learnTypedText(const char* text) {
    auto& state = keyboard();
    BYTE key = state.pressedKey;
    state.pressedKey = 0;
    // One character of Latin-1 in UTF-8: one byte below 0x80, or two.
    auto bytes = reinterpret_cast<const unsigned char*>(text);
    int character = 0;
    if (bytes[0] >= 0x21 && bytes[0] < 0x7F && bytes[1] == 0) {
        character = bytes[0];
    } else if ((bytes[0] == 0xC2 || bytes[0] == 0xC3) && (bytes[1] & 0xC0) == 0x80 && bytes[2] == 0) {
        character = ((bytes[0] & 0x1F) << 6) | (bytes[1] & 0x3F);
    }
    if (key == 0 || character < 0x21 || (character >= 0x7F && character < 0xA0)) {
        return;
    }
    (state.pressedWithShift ? state.layoutShifted : state.layoutCharacter)[key] = static_cast<BYTE>(character);
}

void learnLayout() {
    keyboard().layoutCharacter.fill(0);
    keyboard().layoutShifted.fill(0);
    for (int scancode = SDL_SCANCODE_A; scancode <= SDL_SCANCODE_NONUSBACKSLASH; ++scancode) {
        SDL_Keysym key{};
        key.scancode = static_cast<SDL_Scancode>(scancode);
        key.sym = SDL_GetKeyFromScancode(key.scancode);
        key.mod = KMOD_NUM;
        virtualKeyOf(key);
    }
}

BYTE virtualKeyOf(const SDL_Keysym& key) {
    if (key.sym >= 'a' && key.sym <= 'z') {
        return static_cast<BYTE>('A' + (key.sym - 'a'));
    }
    if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z) {
        // A letter position that the layout gives punctuation (',' on the
        // US M key of a French layout): the key that makes it on a US one.
        if (BYTE us = usKeyMaking(key.sym)) {
            return us;
        }
    }
    BYTE code = keyAt(key.scancode, (key.mod & KMOD_NUM) != 0);
    if (code != 0) {
        learnLayoutCharacter(code, key.sym);
    }
    return code;
}

void noteKeyMessage(UINT message, WPARAM wParam) {
    auto& keys = keyboard().keys;
    BYTE key = static_cast<BYTE>(wParam & 0xFF);
    bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    // A left or right modifier also moves its generic key, and a generic
    // release releases both sides.
    BYTE generic = 0;
    if (key == VK_LSHIFT || key == VK_RSHIFT) {
        generic = VK_SHIFT;
    } else if (key == VK_LCONTROL || key == VK_RCONTROL) {
        generic = VK_CONTROL;
    } else if (key == VK_LMENU || key == VK_RMENU) {
        generic = VK_MENU;
    }
    if (down) {
        bool toggles = key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL;
        if (toggles && !(keys[key] & 0x80)) {
            keys[key] ^= 0x01;  // a new press, not an auto-repeat
        }
        keys[key] |= 0x80;
        if (generic != 0) {
            keys[generic] |= 0x80;
        }
        return;
    }
    keys[key] &= 0x7F;
    if (generic != 0) {
        keys[generic] &= 0x7F;
    }
    if (key == VK_SHIFT) {
        keys[VK_LSHIFT] &= 0x7F;
        keys[VK_RSHIFT] &= 0x7F;
    } else if (key == VK_CONTROL) {
        keys[VK_LCONTROL] &= 0x7F;
        keys[VK_RCONTROL] &= 0x7F;
    } else if (key == VK_MENU) {
        keys[VK_LMENU] &= 0x7F;
        keys[VK_RMENU] &= 0x7F;
    }
}

bool keyHeld(int virtualKey) { return (keyboard().keys[virtualKey & 0xFF] & 0x80) != 0; }

void syncToggles(SDL_Keymod modifiers) {
    auto& keys = keyboard().keys;
    keys[VK_CAPITAL] = static_cast<BYTE>((keys[VK_CAPITAL] & 0x80) | ((modifiers & KMOD_CAPS) ? 1 : 0));
    keys[VK_NUMLOCK] = static_cast<BYTE>((keys[VK_NUMLOCK] & 0x80) | ((modifiers & KMOD_NUM) ? 1 : 0));
}

}  // namespace platform::win32

BOOL GetKeyboardState(PBYTE keyState) {
    if (keyState == nullptr) {
        return FALSE;
    }
    std::memcpy(keyState, platform::win32::keyboard().keys.data(), 256);
    return TRUE;
}

BOOL SetKeyboardState(LPBYTE keyState) {
    if (keyState == nullptr) {
        return FALSE;
    }
    std::memcpy(platform::win32::keyboard().keys.data(), keyState, 256);
    return TRUE;
}

SHORT GetKeyState(int virtualKey) {
    BYTE state = platform::win32::keyboard().keys[virtualKey & 0xFF];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

int ToAscii(UINT virtualKey, UINT, const BYTE* keyState, LPWORD characters, UINT) {
    using namespace platform::win32;
    if (keyState == nullptr || characters == nullptr || virtualKey > 0xFF) {
        return 0;
    }
    bool shift = pressed(keyState, VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    bool control = pressed(keyState, VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    bool alt = pressed(keyState, VK_MENU, VK_LMENU, VK_RMENU);
    bool capsLock = (keyState[VK_CAPITAL] & 0x01) != 0;
    int character = 0;
    if (control && alt) {
        character = 0;  // AltGr: the third level of a layout is not known here
    } else if (control) {
        character = controlCharacter(virtualKey);
    } else {
        character = plainCharacter(virtualKey, shift, capsLock);
    }
    if (character == 0) {
        return 0;
    }
    *characters = static_cast<WORD>(character & 0xFF);
    return 1;
}
