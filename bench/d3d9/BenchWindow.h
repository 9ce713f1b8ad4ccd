// A window of the window stand-in with a device on it, for the benchmarks.
#pragma once

#include "d3d9.h"
#include "windows.h"

struct BenchDevice {
    HWND window = nullptr;
    IDirect3D9* direct3d = nullptr;
    IDirect3DDevice9* device = nullptr;

    BenchDevice(int width, int height);
    ~BenchDevice();
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;
};
