/*
 * Keeps a small list of entries keyed by GUID, each holding either copied bytes or one counted
 * interface pointer. Setting removes an entry with the same GUID before adding the new one, so a
 * GUID appears at most once and a linear search finds it. Entry has no destructor of its own, so
 * references are given up explicitly in free and in the destructor.
 */
#include "d3d9/resources/PrivateData.h"

#include <cstring>

namespace platform::d3d9 {

PrivateData::~PrivateData() {
    for (Entry& entry : entries) {
        if (entry.object != nullptr) {
            entry.object->Release();
        }
    }
}

PrivateData::Entry* PrivateData::find(REFGUID guid) {
    for (Entry& entry : entries) {
        if (IsEqualGUID(entry.guid, guid)) {
            return &entry;
        }
    }
    return nullptr;
}

// Shares the loop of the other overload; that loop changes nothing, so dropping const here has no
// effect on the list.
const PrivateData::Entry* PrivateData::find(REFGUID guid) const { return const_cast<PrivateData*>(this)->find(guid); }

HRESULT PrivateData::set(REFGUID guid, const void* data, DWORD size, DWORD flags) {
    const bool object = (flags & D3DSPD_IUNKNOWN) != 0;
    // Checked before the old entry is freed, so a refused call leaves it untouched. Null data with
    // size 0 is allowed for bytes and stores an empty entry.
    if ((data == nullptr && size != 0) || (object && (data == nullptr || size != sizeof(IUnknown*)))) {
        return D3DERR_INVALIDCALL;
    }
    free(guid);
    Entry entry{guid, {}, nullptr};
    if (object) {
        std::memcpy(&entry.object, data, sizeof entry.object);
        if (entry.object != nullptr) {
            entry.object->AddRef();
        }
    } else {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        entry.bytes.assign(bytes, bytes + size);
    }
    // Moving an Entry copies the raw pointer without changing its count, so the one reference
    // passes to the list.
    entries.push_back(std::move(entry));
    return D3D_OK;
}

HRESULT PrivateData::get(REFGUID guid, void* data, DWORD* size) const {
    const Entry* entry = find(guid);
    if (size == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (entry == nullptr) {
        return D3DERR_NOTFOUND;
    }
    const DWORD needed = entry->object != nullptr ? DWORD(sizeof(IUnknown*)) : DWORD(entry->bytes.size());
    // Null data asks only for the size and succeeds. With 16 bytes stored and room for 8, *size
    // becomes 16, nothing is copied and the result is D3DERR_MOREDATA.
    if (data == nullptr || *size < needed) {
        *size = needed;
        return data == nullptr ? D3D_OK : D3DERR_MOREDATA;
    }
    *size = needed;
    if (entry->object != nullptr) {
        // The caller gets a reference of its own, to be released by the caller; the entry keeps
        // its own.
        entry->object->AddRef();
        std::memcpy(data, &entry->object, sizeof entry->object);
    } else if (needed > 0) {
        std::memcpy(data, entry->bytes.data(), needed);
    }
    return D3D_OK;
}

HRESULT PrivateData::free(REFGUID guid) {
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (IsEqualGUID(it->guid, guid)) {
            if (it->object != nullptr) {
                it->object->Release();
            }
            // Erasing invalidates the iterator, so the loop has to end here.
            entries.erase(it);
            return D3D_OK;
        }
    }
    return D3DERR_NOTFOUND;
}

}  // namespace platform::d3d9
