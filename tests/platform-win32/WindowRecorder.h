// A window class whose procedure records every message it gets, for tests
// of the window system.
#pragma once

#include <string>
#include <vector>

#include "windows.h"

namespace win32test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received>& received() {
    static std::vector<Received> messages;
    return messages;
}

inline LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    received().push_back({window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

inline const char* recordingClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = recordingProcedure;
        windowClass.cbWndExtra = 16;
        windowClass.lpszClassName = "win32test";
        registered = RegisterClassExA(&windowClass) != 0;
    }
    return "win32test";
}

// A window with the given style whose outer rectangle is (x, y, w, h).
inline HWND makeWindow(DWORD style = WS_OVERLAPPEDWINDOW, int x = 100, int y = 50, int w = 320, int h = 240,
                       DWORD exStyle = 0) {
    return CreateWindowExA(exStyle, recordingClass(), "win32 test", style, x, y, w, h, nullptr, nullptr, nullptr,
                           nullptr);
}

// The message numbers received, in order, optionally of one kind only.
inline std::vector<UINT> messagesReceived() {
    std::vector<UINT> numbers;
    for (const auto& entry : received()) {
        numbers.push_back(entry.message);
    }
    return numbers;
}

inline int countReceived(UINT message) {
    int count = 0;
    for (const auto& entry : received()) {
        count += entry.message == message ? 1 : 0;
    }
    return count;
}

// Takes and dispatches every queued message; answers what was taken.
inline std::vector<MSG> pump() {
    std::vector<MSG> taken;
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        taken.push_back(message);
    }
    for (const MSG& entry : taken) {
        TranslateMessage(&entry);
        DispatchMessageA(&entry);
    }
    return taken;
}

}  // namespace win32test
