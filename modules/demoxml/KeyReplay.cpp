#include "KeyReplay.h"

#include <cstring>

#include "KeyMapping.h"
#include "windows.h"

namespace demoxml {

KeyReplay::KeyReplay() : setKeyboardState(nullptr) {
    // Looked up at run time: the call is not part of every window system the driver runs on.
    if (HMODULE platform = GetModuleHandleA("libtarvine_platform.so")) {
        FARPROC found = GetProcAddress(platform, "SetKeyboardState");
        setKeyboardState = reinterpret_cast<SetKeyboardStateFunction>(reinterpret_cast<void*>(found));
        FreeLibrary(platform);   // the host keeps the library loaded
    }
}

std::string KeyReplay::problem(uint8_t character) const {
    std::optional<KeyStroke> stroke = keyForCharacter(character);
    if (!stroke) {
        return "no key of the US layout makes it";
    }
    if (stroke->shift && setKeyboardState == nullptr) {
        return "it needs Shift, which this window system cannot hold for a replayed key";
    }
    return {};
}

bool KeyReplay::send(KernelInterface& kernel, uint8_t character) const {
    std::optional<KeyStroke> stroke = keyForCharacter(character);
    if (!stroke || (stroke->shift && setKeyboardState == nullptr)) {
        return false;
    }
    if (!stroke->shift) {
        kernel.keyEvent(stroke->virtualKey, 1);
        return true;
    }
    BYTE saved[256];
    BYTE shifted[256];
    GetKeyboardState(saved);
    std::memcpy(shifted, saved, sizeof shifted);
    shifted[VK_SHIFT] |= 0x80;
    shifted[VK_LSHIFT] |= 0x80;
    setKeyboardState(shifted);
    kernel.keyEvent(stroke->virtualKey, 1);
    setKeyboardState(saved);
    return true;
}

}  // namespace demoxml
