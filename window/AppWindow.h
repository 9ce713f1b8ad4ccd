// AppWindow: one Win32 top-level window and the event table shared by
// AppWindow, DeviceWindow and Kernel.
#pragma once

#include <cstdint>

#include "windows.h"

class AppWindow {
public:
    AppWindow();
    // Event 0 (onDestroy): clears the fields; the window itself is left to
    // destroyWindow, or detached here when it still exists.
    virtual ~AppWindow();
    virtual bool onFrame();                                // 1
    virtual void onResize(int32_t width, int32_t height);  // 2
    virtual void onPaint();                                // 3
    virtual void onKey(int32_t virtualKey, int32_t keyDown);  // 4
    virtual void onMouseMove(int32_t screenX, int32_t screenY);  // 5
    virtual void onButtonUp(int32_t button);               // 6: 0 left, 1 middle, 2 right
    virtual void onButtonDown(int32_t button);             // 7
    virtual void onWheel(int32_t delta);                   // 8
    virtual void onClose();                                // 9

    // 0 on success, -1 after a message box.
    int32_t createWindow(const char* title, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
    void destroyWindow();
    HWND getHandle() const { return windowHandle; }

    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    HWND windowHandle;
    bool quitOnDestroy;
    bool closed;
    bool active;
    bool draggable;
};
