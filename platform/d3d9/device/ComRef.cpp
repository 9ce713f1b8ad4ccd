/*
 * Finds the ReferenceCounts of an object known only by its Direct3D interface pointer. Overload
 * resolution picks the concrete class for most interfaces; base textures are told apart at run
 * time.
 */
#include "d3d9/device/ComRef.h"

#include "d3d9/resources/CubeTexture.h"
#include "d3d9/resources/IndexBuffer.h"
#include "d3d9/resources/Texture.h"
#include "d3d9/resources/VertexBuffer.h"
#include "d3d9/resources/VertexDeclaration.h"
#include "d3d9/resources/VolumeTexture.h"
#include "d3d9/shaders/ShaderObject.h"

namespace platform::d3d9 {

ReferenceCounts& countsOf(IDirect3DVertexBuffer9* object) { return *vertexBufferOf(object); }
ReferenceCounts& countsOf(IDirect3DIndexBuffer9* object) { return *indexBufferOf(object); }
ReferenceCounts& countsOf(IDirect3DVertexDeclaration9* object) { return *static_cast<VertexDeclaration*>(object); }
ReferenceCounts& countsOf(IDirect3DVertexShader9* object) { return *static_cast<shaders::VertexShader*>(object); }
ReferenceCounts& countsOf(IDirect3DPixelShader9* object) { return *static_cast<shaders::PixelShader*>(object); }

// The static type does not say which texture this is, so GetType decides. The casts are unchecked
// and go down in two steps, first to the specific interface, then to the class implementing it;
// any type other than cube or volume is taken as a Texture.
ReferenceCounts& countsOf(IDirect3DBaseTexture9* object) {
    switch (object->GetType()) {
        case D3DRTYPE_CUBETEXTURE: return *static_cast<CubeTexture*>(static_cast<IDirect3DCubeTexture9*>(object));
        case D3DRTYPE_VOLUMETEXTURE:
            return *static_cast<VolumeTexture*>(static_cast<IDirect3DVolumeTexture9*>(object));
        default: return *static_cast<Texture*>(static_cast<IDirect3DTexture9*>(object));
    }
}

}  // namespace platform::d3d9
