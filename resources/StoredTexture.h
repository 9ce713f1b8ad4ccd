// StoredTexture: a texture as the resource store keeps it. Modules see only
// the Texture record; the store adds the whole name it finds it by.
#pragma once

#include "KernelInterface.h"
#include "resources/ObjectName.h"

class StoredTexture : public Texture {
public:
    // A texture without a Direct3D texture yet; `name` may be null.
    explicit StoredTexture(const char* name) { lookupName.assign(*this, name); }

    bool matches(const char* name) const { return lookupName.matches(name); }

    // Loads an image file (its path as given) through D3DX with the size,
    // format and mip chain of the file. bitsPerPixel becomes 32 for an image
    // with alpha (A8R8G8B8), 24 otherwise, and stays 0 when nothing loaded.
    void loadFromFile(IDirect3DDevice9* device, const char* fileName);
    // A blank A8R8G8B8 texture: a render target with one level, or a dynamic
    // texture with a full mip chain. Non-positive sizes make no texture.
    void createBlank(IDirect3DDevice9* device, int32_t width, int32_t height, bool renderTarget);

private:
    ObjectName lookupName;
};
