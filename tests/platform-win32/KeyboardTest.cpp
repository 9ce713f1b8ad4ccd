// Keys: SDL key events as WM_KEYDOWN / WM_SYSKEYDOWN with virtual-key codes,
// the keyboard state the dispatched messages leave, and ToAscii.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform-win32/WindowRecorder.h"
#include "win32/WindowBridge.h"

using namespace win32test;

namespace {

// Key handling is tested along two routes. Events pushed into SDL's queue are delivered by pump()
// and read back from the recorder as window messages, while this helper asks ToAscii directly with
// a key state it builds itself, returning -1 when there is no character. The routes meet in the
// layout tests, where earlier key and text events change what ToAscii answers for the same key. A
// press is recorded in one pump and its translated character only in the next, so tests pump twice
// to see both and clear the recorder to tell them apart.
int character(UINT key, std::initializer_list<int> held = {}, bool capsLock = false) {
    BYTE state[256] = {};
    for (int down : held) {
        // The high bit of a state byte means the key is down; the low bit, used for Caps Lock
        // below, means it is toggled on.
        state[down] = 0x80;
    }
    if (capsLock) {
        state[VK_CAPITAL] = 0x01;
    }
    // The filler shows up as 0xFF if ToAscii reports a character without storing one, and no case
    // expects that value.
    WORD buffer = 0xFFFF;
    int count = ToAscii(key, 0, state, &buffer, 0);
    return count == 0 ? -1 : (buffer & 0xFF);
}

// Queues one key event for the given window; nothing is delivered until pump() runs. The modifiers
// travel inside the event, so a test can have Alt or Shift held without pushing a press of that
// key. A failed assertion here leaves only this helper, not the test that called it.
void pushKey(HWND window, bool down, SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers = KMOD_NONE,
             bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = SDL_GetWindowID(platform::win32::sdlWindowOf(window));
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = keycode;
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

// Queues the text SDL reports after a press, as UTF-8. It carries no key, so only its place in the
// queue ties it to a press.
void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
}

std::vector<Received> keyMessages() {
    std::vector<Received> keys;
    for (const auto& entry : received()) {
        // This range also covers WM_CHAR and WM_SYSCHAR, so the exact counts in the tests hold
        // only while the characters are still waiting for the next pump.
        if (entry.message >= WM_KEYFIRST && entry.message <= WM_KEYLAST) {
            keys.push_back(entry);
        }
    }
    return keys;
}

}  // namespace

TEST(Win32Keyboard, ToAsciiFollowsShiftCapsLockAndControl) {
    // Shift and Caps Lock cancel each other on letters, while Caps Lock leaves digits alone: 'A'
    // with both gives 'a', and '7' under Caps Lock stays '7'. Control turns a letter into its
    // place in the alphabet, so C gives 3, but Control with Alt gives nothing.
    struct Case {
        UINT key;
        std::initializer_list<int> held;
        bool capsLock;
        int expected;  // -1: no character
    } cases[] = {
        {'A', {}, false, 'a'},
        {'A', {VK_SHIFT}, false, 'A'},
        {'Q', {VK_LSHIFT}, false, 'Q'},
        {'A', {}, true, 'A'},
        {'A', {VK_SHIFT}, true, 'a'},
        {'7', {}, false, '7'},
        {'7', {VK_SHIFT}, false, '&'},
        {'7', {}, true, '7'},
        {'0', {VK_SHIFT}, false, ')'},
        {VK_NUMPAD5, {}, false, '5'},
        {VK_SPACE, {}, false, ' '},
        {VK_RETURN, {}, false, '\r'},
        {VK_ESCAPE, {}, false, 0x1B},
        {VK_OEM_1, {}, false, ';'},
        {VK_OEM_1, {VK_SHIFT}, false, ':'},
        {VK_OEM_2, {VK_SHIFT}, false, '?'},
        {VK_OEM_3, {}, false, '`'},
        {'C', {VK_CONTROL}, false, 0x03},
        {'C', {VK_CONTROL, VK_MENU}, false, -1},
        {'X', {VK_MENU}, false, 'x'},
        {VK_F1, {}, false, -1},
        {VK_LEFT, {}, false, -1},
        {VK_UP, {VK_SHIFT}, false, -1},
        {VK_SHIFT, {VK_SHIFT}, false, -1},
        {0x1234, {}, false, -1},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(character(entry.key, entry.held, entry.capsLock), entry.expected) << "key " << entry.key;
    }
    WORD buffer = 0;
    // Without a key state there is nothing to translate from, and the call reports no character.
    EXPECT_EQ(ToAscii('A', 0, nullptr, &buffer, 0), 0);
}

TEST(Win32Keyboard, SdlKeysBecomeVirtualKeys) {
    HWND window = makeWindow();
    pump();
    // Drops whatever creating the window recorded, so that the indexes below count from the first
    // pushed key.
    received().clear();
    struct Case {
        // Letters follow the keycode, digits the scancode: the Q position producing 'a' becomes
        // 'A', yet the 1 position producing '&' stays '1'.
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        WPARAM expected;
    } cases[] = {
        {SDL_SCANCODE_A, SDLK_a, 'A'},
        {SDL_SCANCODE_Q, SDLK_a, 'A'},  // a layout with A where US has Q
        {SDL_SCANCODE_1, SDLK_AMPERSAND, '1'},  // digits by their place
        {SDL_SCANCODE_0, SDLK_0, '0'},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, VK_SPACE},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, VK_RETURN},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, VK_ESCAPE},
        {SDL_SCANCODE_F1, SDLK_F1, VK_F1},
        {SDL_SCANCODE_F12, SDLK_F12, VK_F12},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, VK_LEFT},
        {SDL_SCANCODE_UP, SDLK_UP, VK_UP},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, VK_RIGHT},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, VK_DOWN},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, VK_SHIFT},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, VK_CONTROL},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, VK_OEM_2},
        {SDL_SCANCODE_M, SDLK_COMMA, VK_OEM_COMMA},  // punctuation on a letter position
        {SDL_SCANCODE_KP_7, SDLK_KP_7, VK_HOME},  // no Num Lock
    };
    // Each row gives a press and a release, so row i is found at 2i and 2i + 1. Releasing at once
    // also keeps Shift and Control from staying down for later rows.
    for (const Case& entry : cases) {
        pushKey(window, true, entry.scancode, entry.keycode);
        pushKey(window, false, entry.scancode, entry.keycode);
    }
    // The same keypad key as in the last row, now with Num Lock in the event, gives the digit
    // instead of Home. It has no release, hence the odd count: 2 * 18 + 1 = 37.
    pushKey(window, true, SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM);
    pump();
    std::vector<Received> keys = keyMessages();
    ASSERT_EQ(keys.size(), 2 * std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(keys[2 * i].message, static_cast<UINT>(WM_KEYDOWN)) << i;
        EXPECT_EQ(keys[2 * i].wParam, cases[i].expected) << i;
        EXPECT_EQ(keys[2 * i + 1].message, static_cast<UINT>(WM_KEYUP)) << i;
        EXPECT_EQ(keys[2 * i + 1].wParam, cases[i].expected) << i;
        EXPECT_NE(keys[2 * i + 1].lParam & (1u << 31), 0) << "transition bit of a release";
    }
    EXPECT_EQ(keys.back().wParam, static_cast<WPARAM>(VK_NUMPAD7));
}

TEST(Win32Keyboard, AltAndF10GoToTheSystemAndRepeatsArePresses) {
    HWND window = makeWindow();
    pump();
    received().clear();
    pushKey(window, true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    pushKey(window, false, SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    // F10 is a system key even without Alt.
    pushKey(window, true, SDL_SCANCODE_F10, SDLK_F10);
    // Alt together with Control does not count as a system key, so this press must arrive as a
    // plain WM_KEYDOWN.
    pushKey(window, true, SDL_SCANCODE_X, SDLK_x, KMOD_LALT | KMOD_LCTRL);  // AltGr
    pushKey(window, true, SDL_SCANCODE_B, SDLK_b);
    pushKey(window, true, SDL_SCANCODE_B, SDLK_b, KMOD_NONE, true);
    pushKey(window, true, SDL_SCANCODE_B, SDLK_b, KMOD_NONE, true);
    pump();
    std::vector<Received> keys = keyMessages();
    // The characters of the translated presses follow in the next pump.
    ASSERT_EQ(keys.size(), 7u);
    EXPECT_EQ(keys[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_NE(keys[0].lParam & (1 << 29), 0) << "context bit: Alt held";
    EXPECT_EQ(keys[1].message, static_cast<UINT>(WM_SYSKEYUP));
    EXPECT_EQ(keys[2].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>(VK_F10));
    EXPECT_EQ(keys[3].message, static_cast<UINT>(WM_KEYDOWN));
    for (int i = 4; i < 7; ++i) {
        EXPECT_EQ(keys[i].message, static_cast<UINT>(WM_KEYDOWN)) << i;
        EXPECT_EQ(keys[i].wParam, static_cast<WPARAM>('B')) << i;
    }
    // Bit 30 of lParam tells whether the key was already down before this message.
    EXPECT_EQ(keys[4].lParam & (1 << 30), 0) << "a first press";
    EXPECT_NE(keys[5].lParam & (1 << 30), 0) << "a repeat: the key was down";
    // With the key messages gone, the next pump leaves just the translated characters to count.
    received().clear();
    pump();
    ASSERT_EQ(countReceived(WM_SYSCHAR), 1);
    EXPECT_EQ(received()[0].wParam, static_cast<WPARAM>('x'));
    EXPECT_EQ(countReceived(WM_CHAR), 4);  // the X under AltGr and the three B
}

TEST(Win32Keyboard, StateFollowsDispatchedKeysPostedOrFromSdl) {
    HWND window = makeWindow();
    pump();
    // Posted messages have no SDL event behind them, so the state can only come from dispatching
    // them.
    PostMessageA(window, WM_KEYDOWN, VK_SHIFT, 0);
    PostMessageA(window, WM_KEYDOWN, 'K', 0);
    pump();
    BYTE state[256] = {};
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_NE(state[VK_SHIFT] & 0x80, 0);
    EXPECT_NE(state[0x4B] & 0x80, 0);
    // GetKeyState returns a signed short whose high bit means down, so a held key reads as
    // negative.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    WORD buffer = 0;
    ASSERT_EQ(ToAscii('K', 0, state, &buffer, 0), 1);
    EXPECT_EQ(buffer, 'K');

    // Shift went down by a posted message and comes up by an SDL event; both must act on the same
    // state.
    pushKey(window, false, SDL_SCANCODE_LSHIFT, SDLK_LSHIFT);
    pump();
    GetKeyboardState(state);
    EXPECT_EQ(state[VK_SHIFT] & 0x80, 0);
    ASSERT_EQ(ToAscii('K', 0, state, &buffer, 0), 1);
    EXPECT_EQ(buffer, 'k');

    // Caps Lock toggles on a press, not on its repeats.
    bool capsBefore = (state[VK_CAPITAL] & 1) != 0;
    pushKey(window, true, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK);
    // If the repeat toggled as well, the two flips would cancel and the state would equal
    // capsBefore again.
    pushKey(window, true, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, true);
    pushKey(window, false, SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK);
    pump();
    GetKeyboardState(state);
    EXPECT_NE((state[VK_CAPITAL] & 1) != 0, capsBefore);
    // An lParam of 0 has bit 30 clear, so this counts as a new press and flips the toggle back to
    // where the test found it.
    PostMessageA(window, WM_KEYDOWN, VK_CAPITAL, 0);
    PostMessageA(window, WM_KEYUP, VK_CAPITAL, 0);
    pump();
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, capsBefore ? 1 : 0);
    EXPECT_FALSE(GetKeyboardState(nullptr));
}

TEST(Win32Keyboard, LayoutKeysMakeTheirLatin1Characters) {
    HWND window = makeWindow();
    pump();
    received().clear();
    // A German layout: 'ä' where US has the apostrophe, 'ß' where US has
    // the minus, and 'é' on the 2 key of a French one.
    pushKey(window, true, SDL_SCANCODE_APOSTROPHE, 0xE4);
    pushKey(window, true, SDL_SCANCODE_MINUS, 0xDF);
    pushKey(window, true, SDL_SCANCODE_2, 0xE9);
    pump();
    std::vector<Received> keys = keyMessages();
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>(VK_OEM_7));
    EXPECT_EQ(keys[1].wParam, static_cast<WPARAM>(VK_OEM_MINUS));
    EXPECT_EQ(keys[2].wParam, static_cast<WPARAM>('2'));

    // The helper passes a fresh key state, so this character can only come from what the press
    // above told about the layout.
    EXPECT_EQ(character(VK_OEM_7), 0xE4);
    // The capital lies 0x20 below the small letter: 0xE4 - 0x20 = 0xC4.
    EXPECT_EQ(character(VK_OEM_7, {VK_SHIFT}), 0xC4);
    EXPECT_EQ(character(VK_OEM_7, {}, true), 0xC4);
    EXPECT_EQ(character(VK_OEM_MINUS), 0xDF);
    EXPECT_EQ(character(VK_OEM_MINUS, {VK_SHIFT}), 0xDF) << "no capital in Latin-1";
    EXPECT_EQ(character('2'), 0xE9);
    // On a digit key whose plain character is not the digit, Shift gives the digit itself, not the
    // '@' of a US keyboard.
    EXPECT_EQ(character('2', {VK_SHIFT}), '2');
    // The pump translated the presses into WM_CHAR with the same characters.
    pump();
    std::vector<WPARAM> chars;
    for (const auto& entry : received()) {
        if (entry.message == WM_CHAR) {
            chars.push_back(entry.wParam);
        }
    }
    std::vector<WPARAM> expected{0xE4, 0xDF, 0xE9};
    EXPECT_EQ(chars, expected);
}

TEST(Win32Keyboard, TypedTextTeachesWhatLayoutKeysMakeWithShift) {
    HWND window = makeWindow();
    pump();
    // German: Shift+7 makes '/', Shift+ß makes '?', Shift+' (the ä key) makes 'Ä'.
    pushKey(window, true, SDL_SCANCODE_7, SDLK_7, KMOD_LSHIFT);
    pushText("/");
    pushKey(window, true, SDL_SCANCODE_MINUS, 0xDF, KMOD_LSHIFT);
    pushText("?");
    // Text that is no single Latin-1 character, or follows no press, teaches nothing.
    pushKey(window, true, SDL_SCANCODE_E, SDLK_e, KMOD_LSHIFT);
    pushKey(window, true, SDL_SCANCODE_8, SDLK_8, KMOD_LSHIFT);
    pushText("\xE2\x82\xAC");  // the euro sign
    // The euro sign has already answered the press of 8, so this text belongs to no press. Were it
    // still credited to 8, Shift+8 would give ';' below.
    pushText(";");
    // With Control held the text is not learned either, so Shift+9 keeps its US character.
    pushKey(window, true, SDL_SCANCODE_9, SDLK_9, KMOD_LSHIFT | KMOD_LCTRL);
    pushText("x");
    pump();
    // Without the lesson this would be '&', as in the US table of the first test.
    EXPECT_EQ(character('7', {VK_SHIFT}), '/');
    // What was learned with Shift leaves the plain character of the key as it was.
    EXPECT_EQ(character('7'), '7');
    EXPECT_EQ(character(VK_OEM_MINUS, {VK_SHIFT}), '?');
    EXPECT_EQ(character(VK_OEM_MINUS), 0xDF);
    EXPECT_EQ(character('8', {VK_SHIFT}), '*');
    EXPECT_EQ(character('9', {VK_SHIFT}), '(');
    EXPECT_EQ(character('E', {VK_SHIFT}), 'E');
}
