// A vertex buffer (platform-internal).
#pragma once

#include "d3d9/resources/BufferResource.h"

namespace platform::d3d9 {

// Adds to the common buffer resource what is particular to vertices: the FVF code given at
// creation and the description that reports it. Usage, pool and length are read from the base's
// store at each GetDesc, so they are not kept twice.
class VertexBuffer final : public BufferResource<IDirect3DVertexBuffer9, IID_IDirect3DVertexBuffer9> {
public:
    VertexBuffer(SharedDeviceLink link, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
        : BufferResource(std::move(link), length, usage, pool), fvfCode(fvf) {}

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_VERTEXBUFFER; }
    HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) override {
        if (desc == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *desc = D3DVERTEXBUFFER_DESC{D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, store.usage(), store.pool(),
                                     store.length(), fvfCode};
        return D3D_OK;
    }

private:
    // Carried for GetDesc alone; nothing in this class interprets it.
    DWORD fvfCode;
};

// The buffer behind an interface the device made (null for null).
inline VertexBuffer* vertexBufferOf(IDirect3DVertexBuffer9* buffer) { return static_cast<VertexBuffer*>(buffer); }

}  // namespace platform::d3d9
