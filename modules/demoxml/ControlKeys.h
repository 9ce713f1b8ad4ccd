// ControlKeys: the driver's own keys. Function and arrow keys make no
// trigger, so they never reach the key listeners or the key log; the driver
// looks at the keyboard state once a frame and acts on each key that went
// down since the last look.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace demoxml {

enum class ControlAction { Help, Overlay, Pause, StepBack, StepForward, Back1, Forward1, Back10, Forward10, Restart };

struct ControlKey {
    uint8_t virtualKey;
    const char* keyName;
    ControlAction action;
    const char* what;
};

// Every key of the driver, in the order the help lists them.
const std::vector<ControlKey>& controlKeys();

class ControlKeyWatch {
public:
    // The actions of the keys pressed since the last call.
    std::vector<ControlAction> pressed();

private:
    std::array<bool, 256> down{};
    bool first = true;   // keys already held when the show starts do nothing
};

}  // namespace demoxml
