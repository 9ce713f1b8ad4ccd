// d3d9.h: the Direct3D 9 subset Tarvine's host and modules use, declared with
// Direct3D 9's names and implemented over OpenGL by the platform library
// (platform/d3d9).
#pragma once

#include "windows.h"

struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DTexture9;
struct IDirect3DSurface9;
