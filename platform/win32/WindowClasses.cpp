// RegisterClassEx, UnregisterClass and LoadCursor: the process's window classes.
#include <strings.h>

#include <memory>

#include "common/WideText.h"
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

// The registry's place of a class by name or atom; unregistered classes
// leave an empty place, so that the atoms of the others stay.
std::unique_ptr<WindowClass>* slotOf(const char* name) {
    auto& registered = classes();
    auto number = reinterpret_cast<uintptr_t>(name);
    if (number < 0x10000) {
        // A class atom in the place of the name (MAKEINTATOM), or null.
        return number >= firstAtom && number - firstAtom < registered.size() && registered[number - firstAtom]
                   ? &registered[number - firstAtom]
                   : nullptr;
    }
    for (auto& entry : registered) {
        if (entry && strcasecmp(entry->name.c_str(), name) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace

const char* classNameOf(LPCWSTR className, std::string& utf8) {
    if (reinterpret_cast<uintptr_t>(className) < 0x10000) {
        return reinterpret_cast<const char*>(className);
    }
    utf8 = platform::utf8FromWide(className);
    return utf8.c_str();
}

const WindowClass* findClass(const char* name) {
    const auto* slot = slotOf(name);
    return slot != nullptr ? slot->get() : nullptr;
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

ATOM RegisterClassExW(const WNDCLASSEXW* windowClass) {
    if (windowClass == nullptr || windowClass->cbSize != sizeof(WNDCLASSEXW) ||
        reinterpret_cast<uintptr_t>(windowClass->lpszClassName) < 0x10000) {
        return 0;
    }
    const std::string name = platform::utf8FromWide(windowClass->lpszClassName);
    WNDCLASSEXA narrow{sizeof(WNDCLASSEXA),   windowClass->style,     windowClass->lpfnWndProc,
                       windowClass->cbClsExtra, windowClass->cbWndExtra, windowClass->hInstance,
                       windowClass->hIcon,     windowClass->hCursor,   windowClass->hbrBackground,
                       nullptr,                name.c_str(),           windowClass->hIconSm};
    return RegisterClassExA(&narrow);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    auto* slot = platform::win32::slotOf(className);
    if (slot == nullptr) {
        return FALSE;
    }
    for (HWND handle : platform::win32::allWindows()) {
        const platform::win32::Window* window = platform::win32::findWindow(handle);
        if (window != nullptr && strcasecmp(window->className.c_str(), (*slot)->name.c_str()) == 0) {
            return FALSE;  // a window of the class still exists
        }
    }
    slot->reset();
    return TRUE;
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance) {
    std::string utf8;
    return UnregisterClassA(platform::win32::classNameOf(className, utf8), instance);
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR cursorName) {
    // Only resource numbers name cursors here, and they are the same in both forms.
    return LoadCursorA(instance, reinterpret_cast<LPCSTR>(cursorName));
}
