// DeviceWindow: the application window with the one Direct3D 9 device.
#pragma once

#include "KernelInterface.h"
#include "window/AppWindow.h"

class DeviceWindow : public AppWindow {
public:
    DeviceWindow();
    ~DeviceWindow() override;                               // releases, never destroys the window
    bool onFrame() override;                                // clear and present
    void onResize(int32_t width, int32_t height) override;  // clear, then the base
    void onClose() override;                                // release, then destroy the window

    // 1 on success, -1 on failure; writes x, y and flags back for full screen.
    int32_t createDevice(DisplaySettings* settings);

    bool fullScreen;
    IDirect3D9* direct3d;

protected:
    void clear();
    void releaseDevice();
};

// The process-wide device; null before createDevice and after onClose.
IDirect3DDevice9* getDevice();
