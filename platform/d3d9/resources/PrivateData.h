// The private data a module attaches to a resource by GUID: bytes, or an
// interface pointer that is held (D3DSPD_IUNKNOWN) and released when the
// entry is replaced, freed or the resource goes (platform-internal).
#pragma once

#include <vector>

#include "d3d9.h"

namespace platform::d3d9 {

class PrivateData {
public:
    PrivateData() = default;
    PrivateData(const PrivateData&) = delete;
    PrivateData& operator=(const PrivateData&) = delete;
    ~PrivateData();

    HRESULT set(REFGUID guid, const void* data, DWORD size, DWORD flags);
    HRESULT get(REFGUID guid, void* data, DWORD* size) const;
    HRESULT free(REFGUID guid);

private:
    struct Entry {
        GUID guid;
        std::vector<BYTE> bytes;
        IUnknown* object = nullptr;
    };
    Entry* find(REFGUID guid);
    const Entry* find(REFGUID guid) const;
    std::vector<Entry> entries;
};

}  // namespace platform::d3d9
