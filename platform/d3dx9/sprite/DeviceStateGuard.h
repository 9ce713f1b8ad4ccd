// The device states a sprite (or a font drawing through one) sets, captured
// before and put back after (platform-internal): only those, through the
// device's own Get and Set calls.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "d3d9.h"

namespace platform::d3dx9 {

class DeviceStateGuard {
public:
    void capture(IDirect3DDevice9* device);
    void restore();  // and forget
    bool holding() const { return device != nullptr; }

private:
    IDirect3DDevice9* device = nullptr;
    std::vector<std::pair<D3DRENDERSTATETYPE, DWORD>> renderStates;
    std::vector<std::pair<D3DTEXTURESTAGESTATETYPE, DWORD>> stage0, stage1;
    std::vector<std::pair<D3DSAMPLERSTATETYPE, DWORD>> sampler0;
    DWORD fvf = 0;
    IDirect3DBaseTexture9* texture = nullptr;
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    IDirect3DVertexDeclaration9* declaration = nullptr;
};

// The render states a sprite sets, in the order they are set.
extern const D3DRENDERSTATETYPE kSpriteRenderStates[];
extern const size_t kSpriteRenderStateCount;

}  // namespace platform::d3dx9
