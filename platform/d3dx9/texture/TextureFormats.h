// What the device takes (platform-internal): D3DX's size and format rounding.
#pragma once

#include "d3dx9.h"

namespace platform::d3dx9 {

// The format itself when the device takes it for that resource and usage, else
// the closest one it does: A8R8G8B8 or X8R8G8B8 by alpha, A16B16G16R16F for the float formats.
D3DFORMAT supportedFormat(IDirect3DDevice9* device, D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type);
// A fallback for a format the device refused at creation, or D3DFMT_UNKNOWN when there is none left.
D3DFORMAT fallbackFormat(D3DFORMAT format);
bool formatHasAlpha(D3DFORMAT format);

}  // namespace platform::d3dx9
