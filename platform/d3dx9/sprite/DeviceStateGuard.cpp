/*
 * Copies a fixed set of device states into memory and later sets them back, so that drawing in
 * between can change them. capture fills one list of key and value pairs for each group of states
 * and fetches the bound texture, shaders and vertex format; restore walks the lists, rebinds the
 * objects and drops the references held since capture. The device pointer doubles as the mark that
 * a snapshot is held, so a second restore in a row does nothing.
 */
#include "d3dx9/sprite/DeviceStateGuard.h"

namespace platform::d3dx9 {

const D3DRENDERSTATETYPE kSpriteRenderStates[] = {
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND,  D3DRS_DESTBLEND, D3DRS_BLENDOP,   D3DRS_ALPHATESTENABLE,
    D3DRS_ALPHAFUNC,        D3DRS_ALPHAREF,  D3DRS_CULLMODE,  D3DRS_FILLMODE,  D3DRS_LIGHTING,
    D3DRS_FOGENABLE,        D3DRS_CLIPPING,  D3DRS_ZWRITEENABLE, D3DRS_SEPARATEALPHABLENDENABLE,
};
const size_t kSpriteRenderStateCount = sizeof kSpriteRenderStates / sizeof kSpriteRenderStates[0];

namespace {

constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP,       D3DTSS_COLORARG1, D3DTSS_COLORARG2,     D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,     D3DTSS_ALPHAARG2, D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS,
};
constexpr D3DSAMPLERSTATETYPE kSamplerStates[] = {D3DSAMP_ADDRESSU,  D3DSAMP_ADDRESSV,  D3DSAMP_MAGFILTER,
                                                  D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_SRGBTEXTURE};

// Clears the list first, so a new capture replaces the old values instead of adding to them. A Get
// that writes nothing leaves 0 recorded for its key.
template <typename Key, typename Get>
void read(std::vector<std::pair<Key, DWORD>>& into, const Key* keys, size_t count, Get get) {
    into.clear();
    for (size_t i = 0; i < count; ++i) {
        DWORD value = 0;
        get(keys[i], &value);
        into.emplace_back(keys[i], value);
    }
}

void release(IUnknown*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

}  // namespace

// The Get calls for the texture, shaders and declaration each hand over a reference, which the
// guard owns until restore. The pointers are overwritten here without a release, so each capture
// needs its restore before the next one.
void DeviceStateGuard::capture(IDirect3DDevice9* d) {
    device = d;
    read(renderStates, kSpriteRenderStates, kSpriteRenderStateCount,
         [&](D3DRENDERSTATETYPE s, DWORD* v) { device->GetRenderState(s, v); });
    read(stage0, kStageStates, std::size(kStageStates),
         [&](D3DTEXTURESTAGESTATETYPE s, DWORD* v) { device->GetTextureStageState(0, s, v); });
    read(stage1, kStageStates, 2, [&](D3DTEXTURESTAGESTATETYPE s, DWORD* v) { device->GetTextureStageState(1, s, v); });
    read(sampler0, kSamplerStates, std::size(kSamplerStates),
         [&](D3DSAMPLERSTATETYPE s, DWORD* v) { device->GetSamplerState(0, s, v); });
    device->GetFVF(&fvf);
    device->GetTexture(0, &texture);
    device->GetVertexShader(&vertexShader);
    device->GetPixelShader(&pixelShader);
    device->GetVertexDeclaration(&declaration);
}

void DeviceStateGuard::restore() {
    // Sprite::End calls this even when Begin saved nothing; the null device makes that harmless.
    if (device == nullptr) {
        return;
    }
    for (const auto& [state, value] : renderStates) {
        device->SetRenderState(state, value);
    }
    for (const auto& [state, value] : stage0) {
        device->SetTextureStageState(0, state, value);
    }
    for (const auto& [state, value] : stage1) {
        device->SetTextureStageState(1, state, value);
    }
    for (const auto& [state, value] : sampler0) {
        device->SetSamplerState(0, state, value);
    }
    // An FVF the caller set comes back as an FVF, a declaration of its own as that declaration.
    if (fvf != 0 || declaration == nullptr) {
        device->SetFVF(fvf);
    } else {
        device->SetVertexDeclaration(declaration);
    }
    device->SetTexture(0, texture);
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    // The array holds copies of the pointers, so release nulls the copies and the members are
    // cleared separately below.
    IUnknown* objects[] = {texture, vertexShader, pixelShader, declaration};
    for (IUnknown*& object : objects) {
        release(object);
    }
    texture = nullptr, vertexShader = nullptr, pixelShader = nullptr, declaration = nullptr;
    device = nullptr;
}

}  // namespace platform::d3dx9
