// RegisterClassExA and LoadCursorA: the process's window classes.
#include <strings.h>

#include <memory>

#include "common/testing.h"
#include "win32/WindowSystem.h"

namespace platform::win32 {

namespace {

std::vector<std::unique_ptr<WindowClass>>& classes() {
    static std::vector<std::unique_ptr<WindowClass>> registered;
    return registered;
}

// Win32 hands out class atoms from 0xC000 upwards.
constexpr ATOM firstAtom = 0xC000;

}  // namespace

const WindowClass* findClass(const char* name) {
    auto number = reinterpret_cast<uintptr_t>(name);
    if (number < 0x10000) {
        // A class atom in the place of the name (MAKEINTATOM), or null.
        auto& registered = classes();
        return number >= firstAtom && number - firstAtom < registered.size() ? registered[number - firstAtom].get()
                                                                              : nullptr;
    }
    for (const auto& entry : classes()) {
        if (strcasecmp(entry->name.c_str(), name) == 0) {
            return entry.get();
        }
    }
    return nullptr;
}

}  // namespace platform::win32

using platform::win32::WindowClass;

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (platform::testing::consumeFailure("RegisterClassExA")) {
        return 0;
    }
    // A name that is no address (an atom, null) cannot name a new class.
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXA) || windowClass->lpfnWndProc == nullptr ||
        reinterpret_cast<uintptr_t>(windowClass->lpszClassName) < 0x10000 || windowClass->lpszClassName[0] == '\0' ||
        windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > 1024 ||
        platform::win32::findClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    auto& registered = platform::win32::classes();
    if (registered.size() >= 0x3FFF) {
        return 0;  // the atom range is used up
    }
    auto entry = std::make_unique<WindowClass>();
    entry->name = windowClass->lpszClassName;
    entry->style = windowClass->style;
    entry->procedure = windowClass->lpfnWndProc;
    entry->windowExtraBytes = windowClass->cbWndExtra;
    entry->instance = windowClass->hInstance;
    entry->cursor = windowClass->hCursor;
    registered.push_back(std::move(entry));
    return static_cast<ATOM>(platform::win32::firstAtom + registered.size() - 1);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR cursorName) {
    // Only the system cursors exist: their handle is their resource number.
    auto number = reinterpret_cast<uintptr_t>(cursorName);
    if (instance != nullptr || number < 32512 || number > 32651) {
        return nullptr;
    }
    return reinterpret_cast<HCURSOR>(number);
}
