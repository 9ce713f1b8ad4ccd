#include "resources/StoredTexture.h"

TextureHolder::~TextureHolder() {
    if (texture != nullptr) {
        texture->Release();
        texture = nullptr;
    }
}

// D3DX's file loading arrives with the image decoders of the Direct3D 9
// stand-in; until then no file texture is made, as when a file does not load.
void StoredTexture::loadFromFile(IDirect3DDevice9*, const char*) {}

void StoredTexture::createBlank(IDirect3DDevice9* device, int32_t width, int32_t height, bool renderTarget) {
    if (device == nullptr || width <= 0 || height <= 0) {
        return;
    }
    UINT levels = renderTarget ? 1 : 0;
    DWORD usage = renderTarget ? D3DUSAGE_RENDERTARGET : D3DUSAGE_DYNAMIC;
    HRESULT result = device->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), levels, usage,
                                           D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr);
    if (result < 0) {
        texture = nullptr;
    }
}
