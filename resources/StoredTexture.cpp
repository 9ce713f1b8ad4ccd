#include "resources/StoredTexture.h"

// The device's texture calls arrive with the Direct3D 9 stand-in; until then
// no texture is made, as when the device refuses.
TextureHolder::~TextureHolder() { texture = nullptr; }

void StoredTexture::loadFromFile(IDirect3DDevice9*, const char*) {}

void StoredTexture::createBlank(IDirect3DDevice9*, int32_t, int32_t, bool) {}
