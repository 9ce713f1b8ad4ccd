/*
 * Finds the TextureStorage behind a base texture pointer by asking for its resource type and
 * casting down to the matching class; null and other types give null.
 */
#include "d3d9/resources/BaseTexture.h"

#include "d3d9/resources/CubeTexture.h"
#include "d3d9/resources/Texture.h"
#include "d3d9/resources/VolumeTexture.h"

namespace platform::d3d9 {

TextureStorage* storageOf(IDirect3DBaseTexture9* texture) {
    if (texture == nullptr) {
        return nullptr;
    }
    switch (texture->GetType()) {
        // static_cast checks nothing at run time, so the object must really be of this Texture
        // class.
        case D3DRTYPE_TEXTURE: return &static_cast<Texture*>(static_cast<IDirect3DTexture9*>(texture))->storage();
        case D3DRTYPE_CUBETEXTURE:
            return &static_cast<CubeTexture*>(static_cast<IDirect3DCubeTexture9*>(texture))->storage();
        case D3DRTYPE_VOLUMETEXTURE:
            return &static_cast<VolumeTexture*>(static_cast<IDirect3DVolumeTexture9*>(texture))->storage();
        default: return nullptr;
    }
}

}  // namespace platform::d3d9
