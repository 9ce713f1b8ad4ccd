/*
 * Describes the buffer and finds the index extremes of a range by scanning the stored bytes.
 * Results are remembered per start and count, and are valid for one content version of the store.
 */
#include "d3d9/resources/IndexBuffer.h"

#include <algorithm>
#include <cstring>

namespace platform::d3d9 {

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *desc = D3DINDEXBUFFER_DESC{indexFormat, D3DRTYPE_INDEXBUFFER, store.usage(), store.pool(), store.length()};
    return D3D_OK;
}

namespace {

template <typename Index>
void scan(const BYTE* bytes, UINT count, uint32_t& smallest, uint32_t& largest) {
    // Starting from the opposite extremes lets the first index set both; the caller rules out a
    // count of zero.
    uint32_t low = UINT32_MAX, high = 0;
    for (UINT i = 0; i < count; ++i) {
        Index index;
        std::memcpy(&index, bytes + size_t(i) * sizeof(Index), sizeof(Index));
        low = std::min<uint32_t>(low, index);
        high = std::max<uint32_t>(high, index);
    }
    smallest = low;
    largest = high;
}

}  // namespace

bool IndexBuffer::indexRange(UINT start, UINT count, uint32_t& smallest, uint32_t& largest) {
    // The sum is 64-bit so it cannot wrap. With 12 bytes of 16-bit indices, start 4 and count 2
    // just fit; count 3 needs 14 bytes and fails.
    if (count == 0 || (uint64_t(start) + count) * indexSize() > store.length()) {
        return false;
    }
    if (rangesVersion != store.contentVersion()) {
        ranges.clear();
        rangesVersion = store.contentVersion();
    }
    // Start fills the high half and count the low, so distinct ranges cannot share a key.
    const uint64_t key = (uint64_t(start) << 32) | count;
    auto found = ranges.find(key);
    if (found == ranges.end()) {
        Range range{};
        const BYTE* first = store.data() + size_t(start) * indexSize();
        if (indexFormat == D3DFMT_INDEX32) {
            scan<uint32_t>(first, count, range.smallest, range.largest);
        } else {
            scan<uint16_t>(first, count, range.smallest, range.largest);
        }
        // Dynamic buffers refilled every frame would only grow the table.
        if (ranges.size() > 64) {
            ranges.clear();
        }
        found = ranges.emplace(key, range).first;
    }
    smallest = found->second.smallest;
    largest = found->second.largest;
    return true;
}

}  // namespace platform::d3d9
