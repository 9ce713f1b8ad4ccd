// Placeholder until the device lands: no device can be created.
#include "window/DeviceWindow.h"

namespace {
IDirect3DDevice9* processDevice = nullptr;
}

IDirect3DDevice9* getDevice() { return processDevice; }

DeviceWindow::DeviceWindow() : fullScreen(false), direct3d(nullptr) { processDevice = nullptr; }
DeviceWindow::~DeviceWindow() { releaseDevice(); }
bool DeviceWindow::onFrame() { return true; }
void DeviceWindow::onResize(int32_t newWidth, int32_t newHeight) { AppWindow::onResize(newWidth, newHeight); }
void DeviceWindow::onClose() {
    releaseDevice();
    destroyWindow();
}
int32_t DeviceWindow::createDevice(DisplaySettings*) { return -1; }
void DeviceWindow::clear() {}
void DeviceWindow::releaseDevice() {}
