/*
 * Finds a key that makes a character by asking ToAscii about candidates, first under the present
 * keyboard state and then with Shift added. problem only tests this, while send also passes the
 * key to the kernel; both search in the same order.
 */
#include "KeyReplay.h"

#include <cstring>

#include "KeyMapping.h"
#include "windows.h"

namespace demoxml {
namespace {

// Exactly 1 is required: ToAscii gives 0 for no character, 2 for two and a negative count for a
// dead key.
bool makes(UINT virtualKey, const BYTE* state, uint8_t character) {
    WORD made = 0;
    return ToAscii(virtualKey, 0, state, &made, 0) == 1 && static_cast<uint8_t>(made & 0xFF) == character;
}

// The key that makes the character under this keyboard state: the US key
// first, then any key of the layout (Escape never).
int32_t keyMaking(const BYTE* state, uint8_t character) {
    // Only the virtual key is used; whether Shift is held comes from state.
    if (std::optional<KeyStroke> us = keyForCharacter(character); us && makes(static_cast<UINT>(us->virtualKey), state, character)) {
        return us->virtualKey;
    }
    for (UINT key = 1; key < 256; ++key) {
        if (key != VK_ESCAPE && makes(key, state, character)) {
            return static_cast<int32_t>(key);
        }
    }
    return -1;
}

}  // namespace

std::string KeyReplay::problem(uint8_t character) const {
    BYTE state[256];
    GetKeyboardState(state);
    if (keyMaking(state, character) >= 0) {
        return {};
    }
    state[VK_SHIFT] |= 0x80;
    if (keyMaking(state, character) >= 0) {
        return {};
    }
    return "no key of the keyboard layout makes it";
}

bool KeyReplay::send(KernelInterface& kernel, uint8_t character) const {
    BYTE saved[256];
    GetKeyboardState(saved);
    if (int32_t key = keyMaking(saved, character); key >= 0) {
        kernel.keyEvent(key, 1);
        return true;
    }
    BYTE shifted[256];
    std::memcpy(shifted, saved, sizeof shifted);
    shifted[VK_SHIFT] |= 0x80;
    int32_t key = keyMaking(shifted, character);
    if (key < 0) {
        return false;
    }
    // The shifted state has to be set before keyEvent and the saved one put back after it, or
    // Shift would stay down for later keys.
    SetKeyboardState(shifted);
    kernel.keyEvent(key, 1);
    SetKeyboardState(saved);
    return true;
}

}  // namespace demoxml
