// Input routing: typed characters become triggers for the key listeners and
// the key log, Escape closes, the mouse state is kept normalised and handed
// to every effect, the buttons may drive the demo clock, and a resize is
// told to every effect before the window classes handle it.
#include "OpenFlags.h"

#include <cstdio>
#include <string>

#include "kernel/Kernel.h"
#include "windows.h"

namespace {

constexpr int32_t escapeKey = 27;

// The client coordinate clamped to 0..extent and scaled to 0..1; 0 for an
// empty extent (a minimised window), where the scale has no meaning.
float normalised(int64_t offset, int32_t extent) {
    if (extent <= 0 || offset <= 0) {
        return 0.0f;
    }
    if (offset > extent) {
        offset = extent;
    }
    return static_cast<float>(offset) / static_cast<float>(extent);
}

// The trigger as the text of an XML attribute: the three characters that
// would end or break the attribute as references, every other byte as it is,
// so that a logged line pastes into a script's timeline and replays.
std::string attributeText(char trigger) {
    switch (trigger) {
        case '"':
            return "&quot;";
        case '&':
            return "&amp;";
        case '<':
            return "&lt;";
        default:
            return std::string(1, trigger);
    }
}

uint32_t buttonBit(int32_t button) { return (button >= 0 && button < 32) ? 1u << button : 0u; }

}  // namespace

void Kernel::onKey(int32_t virtualKey, int32_t keyDown) {
    tellKeyWatchers(virtualKey, keyDown);
    if ((keyDown & 0xFF) != 0) {
        BYTE keyState[256] = {};
        GetKeyboardState(keyState);
        WORD characters[2] = {};
        int produced = ToAscii(static_cast<UINT>(virtualKey), 0, keyState, characters, 0);
        char trigger = static_cast<char>(characters[0] & 0xFF);
        unsigned char code = static_cast<unsigned char>(trigger);
        if (produced != 0 && code > 32) {
            if (keyLog) {
                writeKeyLog(trigger);
            }
            // The length is read again before each call: a listener added
            // during the round is told in it too.
            for (size_t i = 0; i < keyListeners.size(); ++i) {
                KeyListener* listener = keyListeners[i];
                if (isFaulty(listener)) {
                    continue;
                }
                if (!moduleGuard.guard({ModuleGuard::tableOf(listener), "onTrigger", "a key listener", nullptr,
                                        "the listener is skipped from now on"},
                                       [&] { listener->onTrigger(static_cast<int32_t>(trigger), keyDown); })) {
                    moduleGuard.markFaulty(listener);
                }
            }
        }
    }
    if (virtualKey == escapeKey) {
        onClose();
    }
}

void Kernel::tellKeyWatchers(int32_t virtualKey, int32_t keyDown) {
    for (size_t i = 0; i < keyWatchers.size(); ++i) {
        KeyWatcher* watcher = keyWatchers[i];
        if (!isFaulty(watcher) &&
            !moduleGuard.guard({ModuleGuard::tableOf(watcher), "onKeyEvent", "a key watcher", nullptr,
                                "the watcher is skipped from now on"},
                               [&] { watcher->onKeyEvent(virtualKey, keyDown); })) {
            moduleGuard.markFaulty(watcher);
        }
    }
}

void Kernel::writeKeyLog(char trigger) {
    // Opened, appended to and closed per line, so every line is on disk at
    // once; a symbolic link planted in its place is not followed.
    int descriptor = open("keylog.txt", O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    FILE* file = descriptor >= 0 ? fdopen(descriptor, "a") : nullptr;
    if (file == nullptr) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        return;
    }
    std::fprintf(file, "\t<event time=\"%.1f\" bank=\"%u\" trigger=\"%s\"/>\n", static_cast<double>(frameStartTime),
                 static_cast<unsigned>(currentBank), attributeText(trigger).c_str());
    std::fclose(file);
}

void Kernel::keyEvent(int32_t virtualKey, int32_t keyDown) { onKey(virtualKey, keyDown); }

int32_t Kernel::addKeyListener(KeyListener* listener) {
    keyListeners.push_back(listener);
    return 0;
}

void Kernel::onMouseMove(int32_t screenX, int32_t screenY) {
    AppWindow::onMouseMove(screenX, screenY);
    previousMouse.x = mouse.x;
    previousMouse.y = mouse.y;
    mouse.x = normalised(static_cast<int64_t>(screenX) - x, width);
    mouse.y = normalised(static_cast<int64_t>(screenY) - y, height);
    tellEffectsOfMouse(0);
}

void Kernel::onWheel(int32_t delta) {
    previousMouse.wheel = mouse.wheel;
    mouse.wheel = mouse.wheel + static_cast<float>(delta);
    tellEffectsOfMouse(0);
}

void Kernel::onButtonDown(int32_t button) {
    AppWindow::onButtonDown(button);
    if (!mouseSeek) {
        speed = 1.0f;
    } else if (button == 0) {
        speed = 100.0f;
    } else if (button == 2) {
        speed = -100.0f;
    }
    buttons |= buttonBit(button);
}

void Kernel::onButtonUp(int32_t button) {
    AppWindow::onButtonUp(button);
    uint32_t changed = buttonBit(button);
    buttons &= ~changed;
    speed = 1.0f;
    tellEffectsOfMouse(changed);
}

void Kernel::onResize(int32_t newWidth, int32_t newHeight) {
    for (uint32_t i = 0; i < effectCount; ++i) {
        Effect* effect = effects[i];
        if (effect != nullptr && !isFaulty(effect)) {
            callEffect(effect, "resize", [&] { effect->resize(newWidth, newHeight); });
        }
    }
    DeviceWindow::onResize(newWidth, newHeight);
}

void Kernel::tellEffectsOfMouse(uint32_t changed) {
    // Every effect of the table, banked or not, active or not; the count and
    // each entry are read again, since an effect may create or release.
    for (uint32_t i = 0; i < effectCount; ++i) {
        Effect* effect = effects[i];
        if (effect != nullptr && !isFaulty(effect)) {
            callEffect(effect, "mouseChanged", [&] { effect->mouseChanged(buttons, changed, &mouse, &previousMouse); });
        }
    }
}
