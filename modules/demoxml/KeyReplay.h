// KeyReplay: sends a trigger character through keyEvent, the path a live
// key takes, holding Shift in the keyboard state where the character needs
// it (when the window system offers SetKeyboardState).
#pragma once

#include <cstdint>
#include <string>

#include "KernelInterface.h"

namespace demoxml {

class KeyReplay {
public:
    KeyReplay();

    // Empty when the character can be replayed, else why not.
    std::string problem(uint8_t character) const;
    // Sends the character's key press; false when it cannot be replayed.
    bool send(KernelInterface& kernel, uint8_t character) const;

private:
    using SetKeyboardStateFunction = int (*)(unsigned char*);
    SetKeyboardStateFunction setKeyboardState;
};

}  // namespace demoxml
