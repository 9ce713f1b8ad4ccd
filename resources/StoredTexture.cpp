/*
 * Fills the record's texture pointer through Direct3D, from an image file or as a blank surface.
 * Neither function returns a result, so callers learn of a failed creation from the null pointer.
 */
#include "resources/StoredTexture.h"

#include "d3dx9.h"

void StoredTexture::loadFromFile(IDirect3DDevice9* device, const char* fileName) {
    if (device == nullptr) {
        return;
    }
    D3DXIMAGE_INFO source{};
    HRESULT result = D3DXCreateTextureFromFileExA(device, fileName, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  &source, nullptr, &texture);
    if (result < 0 || texture == nullptr) {
        texture = nullptr;
        return;   // the image record was never filled: bitsPerPixel stays 0
    }
    // source describes the image in the file, not the texture made from it.
    bitsPerPixel = source.Format == D3DFMT_A8R8G8B8 ? 32 : 24;
}

void StoredTexture::createBlank(IDirect3DDevice9* device, int32_t width, int32_t height, bool renderTarget) {
    if (device == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // Zero levels asks Direct3D for the whole mip chain, down to 1×1.
    UINT levels = renderTarget ? 1 : 0;
    DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : D3DUSAGE_DYNAMIC;
    HRESULT result = device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), levels, usage,
                                           D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
    if (result < 0) {
        texture = nullptr;
    }
}
