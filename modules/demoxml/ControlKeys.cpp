/*
 * Holds the table of the driver's keys and turns the keyboard's state into actions. pressed
 * compares each table key with its state at the previous call, so it has to be called regularly,
 * and a press that begins and ends between two calls goes unseen.
 */
#include "ControlKeys.h"

#include "windows.h"

namespace demoxml {

const std::vector<ControlKey>& controlKeys() {
    static const std::vector<ControlKey> keys = {
        {VK_F1, "F1", ControlAction::Help, "this help"},
        {VK_F2, "F2", ControlAction::Overlay, "overlay: time, rate, banks, sync"},
        {VK_F5, "F5", ControlAction::Pause, "pause / resume"},
        {VK_F6, "F6", ControlAction::StepBack, "one frame back (pauses)"},
        {VK_F7, "F7", ControlAction::StepForward, "one frame on (pauses)"},
        {VK_LEFT, "Left", ControlAction::Back1, "1 s back"},
        {VK_RIGHT, "Right", ControlAction::Forward1, "1 s on"},
        {VK_DOWN, "Down", ControlAction::Back10, "10 s back"},
        {VK_UP, "Up", ControlAction::Forward10, "10 s on"},
        {VK_F8, "F8", ControlAction::Restart, "restart (at the loop's start)"},
    };
    return keys;
}

std::vector<ControlAction> ControlKeyWatch::pressed() {
    BYTE state[256] = {};
    GetKeyboardState(state);
    std::vector<ControlAction> actions;
    for (const ControlKey& key : controlKeys()) {
        bool isDown = (state[key.virtualKey] & 0x80) != 0;
        // A key held over five calls gives its action once, at the first. The very first call only
        // records what is down.
        if (isDown && !down[key.virtualKey] && !first) {
            actions.push_back(key.action);
        }
        down[key.virtualKey] = isDown;
    }
    first = false;
    return actions;
}

}  // namespace demoxml
