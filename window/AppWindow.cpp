// Placeholder until the window system lands: no window can be created.
#include "window/AppWindow.h"

AppWindow::AppWindow()
    : x(0), y(0), width(0), height(0), windowHandle(nullptr), quitOnDestroy(true), closed(true), active(false),
      draggable(false) {}

AppWindow::~AppWindow() {
    x = y = width = height = 0;
    windowHandle = nullptr;
}

bool AppWindow::onFrame() { return false; }
void AppWindow::onResize(int32_t newWidth, int32_t newHeight) {
    width = newWidth;
    height = newHeight;
    onFrame();
}
void AppWindow::onPaint() {}
void AppWindow::onKey(int32_t, int32_t) {}
void AppWindow::onMouseMove(int32_t, int32_t) {}
void AppWindow::onButtonUp(int32_t) {}
void AppWindow::onButtonDown(int32_t) {}
void AppWindow::onWheel(int32_t) {}
void AppWindow::onClose() { destroyWindow(); }

int32_t AppWindow::createWindow(const char*, int32_t, int32_t, int32_t, int32_t, uint32_t) { return -1; }
void AppWindow::destroyWindow() { closed = true; }
LRESULT AppWindow::windowProcedure(HWND, UINT, WPARAM, LPARAM) { return 0; }
