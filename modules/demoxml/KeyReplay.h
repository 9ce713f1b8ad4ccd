// KeyReplay: sends a trigger character through keyEvent, the path a live
// key takes. The key is the one the window system's ToAscii turns into that
// character under the present keyboard state (the US key first, then any
// key of the layout); where only a shifted key makes it, Shift is held in
// the keyboard state (SetKeyboardState) for the call.
#pragma once

#include <cstdint>
#include <string>

#include "KernelInterface.h"

namespace demoxml {

class KeyReplay {
public:
    // Empty when the character can be replayed, else why not.
    std::string problem(uint8_t character) const;
    // Sends the character's key press; false when it cannot be replayed.
    bool send(KernelInterface& kernel, uint8_t character) const;
};

}  // namespace demoxml
