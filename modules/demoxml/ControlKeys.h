// ControlKeys: the driver's own keys. Function and arrow keys make no
// trigger, so they never reach the key listeners or the key log; the driver
// watches the key events through the kernel's control interface, so every
// press counts, however short, even when it is let go within the frame.
// The host's --help lists the same table.
#pragma once

#include <cstdint>
#include <vector>

#include "KernelInterface.h"
#include "windows.h"

namespace demoxml {

enum class ControlAction { Help, Overlay, Pause, StepBack, StepForward, Back1, Forward1, Back10, Forward10, Restart };

struct ControlKey {
    uint8_t virtualKey;
    const char* keyName;
    ControlAction action;
    const char* what;
    bool repeats;   // held down, the key acts again with each repeat of its press
};

// Every key of the driver, in the order the help lists them.
inline constexpr ControlKey controlKeys[] = {
    {VK_F1, "F1", ControlAction::Help, "this help", false},
    {VK_F2, "F2", ControlAction::Overlay, "overlay: time, rate, banks, sync", false},
    {VK_F5, "F5", ControlAction::Pause, "pause / resume", false},
    {VK_F6, "F6", ControlAction::StepBack, "one frame back (pauses)", true},
    {VK_F7, "F7", ControlAction::StepForward, "one frame on (pauses)", true},
    {VK_LEFT, "Left", ControlAction::Back1, "1 s back", true},
    {VK_RIGHT, "Right", ControlAction::Forward1, "1 s on", true},
    {VK_DOWN, "Down", ControlAction::Back10, "10 s back", true},
    {VK_UP, "Up", ControlAction::Forward10, "10 s on", true},
    {VK_F8, "F8", ControlAction::Restart, "restart (at the loop's start)", false},
};

class ControlKeyWatch final : public KeyWatcher {
public:
    // A key event from the kernel: a press of a control key queues its action.
    void onKeyEvent(int32_t virtualKey, int32_t keyDown) override;
    // The actions of the keys pressed since the last call, in order.
    std::vector<ControlAction> pressed();
    // Forgets what was pressed (before the show starts).
    void clear() { queued.clear(); }

private:
    std::vector<ControlAction> queued;
    bool down[256] = {};
};

}  // namespace demoxml
