// An index buffer of 16- or 32-bit indices, which also answers the smallest
// and largest index of a range so that draws are checked before GL reads
// vertices (platform-internal).
#pragma once

#include <cstdint>
#include <unordered_map>

#include "d3d9/resources/BufferResource.h"

namespace platform::d3d9 {

class IndexBuffer final : public BufferResource<IDirect3DIndexBuffer9, IID_IDirect3DIndexBuffer9> {
public:
    IndexBuffer(SharedDeviceLink link, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
        : BufferResource(std::move(link), length, usage, pool), indexFormat(format) {}

    D3DRESOURCETYPE GetType() override { return D3DRTYPE_INDEXBUFFER; }
    HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) override;

    D3DFORMAT format() const { return indexFormat; }
    UINT indexSize() const { return indexFormat == D3DFMT_INDEX32 ? 4 : 2; }
    // The smallest and largest of count indices from start; false when they
    // reach past the buffer. Kept per range until the contents change, so a
    // static mesh drawn every frame is scanned once.
    bool indexRange(UINT start, UINT count, uint32_t& smallest, uint32_t& largest);

private:
    struct Range {
        uint32_t smallest;
        uint32_t largest;
    };
    D3DFORMAT indexFormat;
    std::unordered_map<uint64_t, Range> ranges;
    uint64_t rangesVersion = 0;
};

inline IndexBuffer* indexBufferOf(IDirect3DIndexBuffer9* buffer) { return static_cast<IndexBuffer*>(buffer); }

}  // namespace platform::d3d9
