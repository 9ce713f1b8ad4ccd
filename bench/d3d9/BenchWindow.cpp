#include "BenchWindow.h"

#include <cstdio>
#include <cstdlib>

namespace {

LRESULT CALLBACK passOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

BenchDevice::BenchDevice(int width, int height) {
    WNDCLASSEXA description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = passOn;
    description.lpszClassName = "d3d9_bench";
    RegisterClassExA(&description);
    window = CreateWindowExA(0, "d3d9_bench", "d3d9 bench", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                             nullptr);
    direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = UINT(width);
    parameters.BackBufferHeight = UINT(height);
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (direct3d == nullptr || FAILED(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window,
                                                             D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                                             &device))) {
        std::fprintf(stderr, "no device\n");
        std::exit(1);
    }
}

BenchDevice::~BenchDevice() {
    device->Release();
    direct3d->Release();
    DestroyWindow(window);
}
