/*
 * Turns key events into queued control actions: a fresh press queues its action at once, a held
 * key's repeats do so only where the table allows it, and pressed hands over the queue, leaving it
 * empty.
 */
#include "ControlKeys.h"

namespace demoxml {

void ControlKeyWatch::onKeyEvent(int32_t virtualKey, int32_t keyDown) {
    uint8_t key = static_cast<uint8_t>(virtualKey & 0xFF);
    if (virtualKey < 0 || virtualKey > 0xFF) {
        return;
    }
    bool press = (keyDown & 0xFF) != 0;
    bool repeat = press && down[key];
    down[key] = press;
    for (const ControlKey& control : controlKeys) {
        if (press && control.virtualKey == key && (!repeat || control.repeats)) {
            queued.push_back(control.action);
        }
    }
}

std::vector<ControlAction> ControlKeyWatch::pressed() {
    std::vector<ControlAction> actions;
    actions.swap(queued);
    return actions;
}

}  // namespace demoxml
