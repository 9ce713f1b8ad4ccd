/*
 * Draws through a single Direct3D 9 device held in a file-level pointer, which getDevice hands to
 * other code. createDevice has to run first: it drops any earlier device, opens the window,
 * creates the device on that window's handle and ends with a resize call. From then on a frame is
 * a clear followed by a present. Both are skipped while the pointer is null, as it is before
 * creation and after closing.
 */
#include "window/DeviceWindow.h"

#include <cstdio>
#include <cstring>

namespace {

// The one device of the process, owned by the one DeviceWindow.
IDirect3DDevice9* processDevice = nullptr;

constexpr DWORD kClearTargetAndDepth = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
constexpr D3DCOLOR kOpaqueBlack = 0xff000000;
constexpr uint32_t kFullScreenFlags = WINDOW_KEEP_POSITION | WINDOW_FILL_SCREEN;  // 0x0201

D3DPRESENT_PARAMETERS presentParameters(const DisplaySettings& settings, bool fullScreen) {
    D3DPRESENT_PARAMETERS parameters;
    std::memset(&parameters, 0, sizeof parameters);
    parameters.BackBufferWidth = UINT(settings.width);
    parameters.BackBufferHeight = UINT(settings.height);
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    parameters.MultiSampleQuality = 0;
    // Discard leaves the back buffer undefined after Present, so onFrame has to clear it each
    // time.
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.hDeviceWindow = nullptr;  // the focus window is used
    parameters.Windowed = fullScreen ? FALSE : TRUE;
    // The device creates and binds this depth surface itself; without one, a Clear that includes
    // D3DCLEAR_ZBUFFER fails.
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.Flags = 0;
    // Direct3D rejects a nonzero refresh rate in windowed mode.
    parameters.FullScreen_RefreshRateInHz = fullScreen ? 60 : 0;
    parameters.PresentationInterval = settings.verticalSync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    return parameters;
}

void printLine(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

IDirect3DDevice9* getDevice() { return processDevice; }

DeviceWindow::DeviceWindow() : fullScreen(false), direct3d(nullptr) { processDevice = nullptr; }

DeviceWindow::~DeviceWindow() { releaseDevice(); }

bool DeviceWindow::onFrame() {
    clear();
    if (processDevice != nullptr) {
        processDevice->Present(nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

void DeviceWindow::onResize(int32_t newWidth, int32_t newHeight) {
    clear();
    AppWindow::onResize(newWidth, newHeight);
}

void DeviceWindow::onClose() {
    // The device goes while its window still exists. The pointers are null afterwards, so the
    // destructor's later call releases nothing twice.
    releaseDevice();
    destroyWindow();
}

void DeviceWindow::clear() {
    if (processDevice != nullptr) {
        // Zero rectangles means the whole viewport, and 1.0 is the farthest depth. The stencil
        // value is ignored because the flags omit D3DCLEAR_STENCIL.
        processDevice->Clear(0, nullptr, kClearTargetAndDepth, kOpaqueBlack, 1.0f, 0);
    }
}

// The Direct3D object goes first, then the device.
void DeviceWindow::releaseDevice() {
    // This order works because the device holds its own reference to the Direct3D object.
    if (direct3d != nullptr) {
        direct3d->Release();
        direct3d = nullptr;
    }
    if (processDevice != nullptr) {
        processDevice->Release();
        processDevice = nullptr;
    }
}

int32_t DeviceWindow::createDevice(DisplaySettings* settings) {
    if (settings == nullptr) {
        return -1;
    }
    releaseDevice();
    fullScreen = settings->fullScreen != 0;
    if (fullScreen) {
        settings->x = 0;
        settings->y = 0;
        // OR keeps the caller's other bits: 0x0004 becomes 0x0205.
        settings->flags |= kFullScreenFlags;
    }
    // The title is read within its 64 bytes even when the module left it unterminated.
    char title[sizeof settings->title + 1];
    std::memcpy(title, settings->title, sizeof settings->title);
    title[sizeof settings->title] = '\0';
    // Must precede CreateDevice, which takes getHandle() as its focus window.
    createWindow(title, settings->x, settings->y, settings->width, settings->height, settings->flags);

    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (direct3d == nullptr) {
        printLine("can't init d3d\n");
        return -1;
    }
    D3DPRESENT_PARAMETERS parameters = presentParameters(*settings, fullScreen);
    HRESULT result = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, getHandle(),
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters, &processDevice);
    if (FAILED(result)) {
        // Second try for adapters that can't process vertices in hardware.
        result = direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, getHandle(),
                                        D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters, &processDevice);
    }
    if (FAILED(result)) {
        // direct3d stays set here and is freed by the next releaseDevice.
        processDevice = nullptr;
        printLine("can't init d3ddevice\n");
        return -1;
    }
    D3DCAPS9 caps;
    std::memset(&caps, 0, sizeof caps);
    processDevice->GetDeviceCaps(&caps);
    char line[32];
    // The major version is in the second-lowest byte and the minor in the lowest, so 0xFFFE0300
    // prints VS3.0.
    std::snprintf(line, sizeof line, "VS%i.%i\n", int(D3DSHADER_VERSION_MAJOR(caps.VertexShaderVersion)),
                  int(D3DSHADER_VERSION_MINOR(caps.VertexShaderVersion)));
    printLine(line);
    std::snprintf(line, sizeof line, "PS%i.%i\n", int(D3DSHADER_VERSION_MAJOR(caps.PixelShaderVersion)),
                  int(D3DSHADER_VERSION_MINOR(caps.PixelShaderVersion)));
    printLine(line);
    // Gives the new back buffer its first clear and passes the size to the base class.
    onResize(settings->width, settings->height);
    return 1;
}
