// Input routing. Placeholder: events reach nothing yet.
#include "kernel/Kernel.h"

void Kernel::onResize(int32_t newWidth, int32_t newHeight) { DeviceWindow::onResize(newWidth, newHeight); }
void Kernel::onKey(int32_t, int32_t) {}
void Kernel::onMouseMove(int32_t screenX, int32_t screenY) { AppWindow::onMouseMove(screenX, screenY); }
void Kernel::onButtonUp(int32_t button) { AppWindow::onButtonUp(button); }
void Kernel::onButtonDown(int32_t button) { AppWindow::onButtonDown(button); }
void Kernel::onWheel(int32_t) {}
void Kernel::keyEvent(int32_t virtualKey, int32_t keyDown) { onKey(virtualKey, keyDown); }
int32_t Kernel::addKeyListener(KeyListener* listener) {
    keyListeners.push_back(listener);
    return 0;
}
