/*
 * Finds the US key for a character by trying letters, digits, the two keypad signs, shifted digits
 * and punctuation in turn; the first match wins, and no match gives an empty result.
 */
#include "KeyMapping.h"

#include <cstring>

namespace demoxml {
namespace {

// The punctuation keys of a US layout: the key, its plain and its shifted character.
struct PunctuationKey {
    int32_t virtualKey;
    char plain;
    char shifted;
};

constexpr PunctuationKey punctuation[] = {
    {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'},
    {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'}, {0xDB, '[', '{'},
    {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};

// The position is the digit: '%' stands at 5, so it is Shift and 5.
constexpr char shiftedDigits[] = ")!@#$%^&*(";

}  // namespace

std::optional<KeyStroke> keyForCharacter(uint8_t character) {
    char c = static_cast<char>(character);
    if (c >= 'a' && c <= 'z') {
        // Letter keys have the code of the capital letter, so 'c' becomes 'C' without Shift.
        return KeyStroke{c - 'a' + 'A', false};
    }
    if (c >= 'A' && c <= 'Z') {
        return KeyStroke{c, true};
    }
    if (c >= '0' && c <= '9') {
        return KeyStroke{c, false};
    }
    // The keypad makes these two without Shift.
    if (c == '*') {
        return KeyStroke{0x6A, false};
    }
    if (c == '+') {
        return KeyStroke{0x6B, false};
    }
    // strchr also finds the closing zero, so without the test character 0 would come out as
    // position 10, which is no digit.
    if (const char* digit = c != '\0' ? std::strchr(shiftedDigits, c) : nullptr) {
        return KeyStroke{static_cast<int32_t>('0' + (digit - shiftedDigits)), true};
    }
    for (const PunctuationKey& key : punctuation) {
        if (c == key.plain) {
            return KeyStroke{key.virtualKey, false};
        }
        if (c == key.shifted) {
            return KeyStroke{key.virtualKey, true};
        }
    }
    return std::nullopt;
}

}  // namespace demoxml
