// ID3DXSprite (platform-internal): sprites queued as four corners each and
// drawn in runs of one texture through DrawPrimitiveUP.
#pragma once

#include <vector>

#include "d3dx9.h"
#include "d3dx9/sprite/DeviceStateGuard.h"

namespace platform::d3dx9 {

class Sprite final : public ID3DXSprite {
public:
    explicit Sprite(IDirect3DDevice9* device);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override;
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetTransform(D3DXMATRIX* transform) override;
    HRESULT SetTransform(const D3DXMATRIX* transform) override;
    HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) override;
    HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) override;
    HRESULT Begin(DWORD flags) override;
    HRESULT Draw(IDirect3DTexture9* texture, const RECT* srcRect, const D3DXVECTOR3* center,
                 const D3DXVECTOR3* position, D3DCOLOR color) override;
    HRESULT Flush() override;
    HRESULT End() override;
    HRESULT OnLostDevice() override { return D3D_OK; }
    HRESULT OnResetDevice() override { return D3D_OK; }

    // Sprites queued before Flush draws them all; past it they are drawn at once.
    static constexpr size_t kQueueLimit = 4096;

private:
    ~Sprite();

    struct Vertex {
        float x, y, z, rhw;
        D3DCOLOR color;
        float u, v;
    };
    struct Queued {
        IDirect3DTexture9* texture;
        float depth;
        Vertex corners[4];  // top-left, top-right, bottom-left, bottom-right
        uint32_t order;
    };

    void setStates();
    void drawRun(const Queued* const* first, size_t count);

    ULONG references = 1;
    IDirect3DDevice9* device;
    D3DXMATRIX transform;
    bool identity = true;  // the transform leaves points where they are
    // The last texture drawn and its size, asked of it once.
    IDirect3DTexture9* sizedTexture = nullptr;
    UINT textureWidth = 0, textureHeight = 0;
    DWORD flags = 0;
    bool begun = false;
    std::vector<Queued> queue;
    std::vector<Vertex> vertices;  // reused for every run
    DeviceStateGuard saved;
};

}  // namespace platform::d3dx9
