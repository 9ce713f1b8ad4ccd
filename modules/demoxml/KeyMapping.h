// KeyMapping: the virtual key (and whether Shift is held) that makes a
// trigger character on a US keyboard, so a replayed event takes the path of
// a live key (keyEvent, then ToAscii). Characters no US key makes (codes 128
// to 255) have no key.
#pragma once

#include <cstdint>
#include <optional>

namespace demoxml {

struct KeyStroke {
    int32_t virtualKey;
    bool shift;
};

std::optional<KeyStroke> keyForCharacter(uint8_t character);

}  // namespace demoxml
