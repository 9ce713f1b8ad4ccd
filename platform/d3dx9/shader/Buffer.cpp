/*
 * Implements the reference-counted byte block behind ID3DXBuffer and the helpers that create one
 * and pass it out. A new buffer starts with one reference, which belongs to whoever receives the
 * pointer.
 */
#include "d3dx9/shader/Buffer.h"

#include <cstring>
#include <new>
#include <string>

namespace platform::d3dx9 {

Buffer::Buffer(const void* data, size_t bytes) : bytes_(bytes) {
    if (bytes > 0) {
        // Skipped for zero bytes, when data may be null.
        std::memcpy(bytes_.data(), data, bytes);
    }
}

HRESULT Buffer::QueryInterface(REFIID, void** object) {
    if (object) {
        *object = nullptr;
    }
    return E_NOINTERFACE;
}

ULONG Buffer::Release() {
    // The count is kept in a local because the object may be gone by the return.
    ULONG left = --references_;
    if (left == 0) {
        delete this;
    }
    return left;
}

ID3DXBuffer* textBuffer(std::string_view text) {
    if (text.empty()) {
        return nullptr;
    }
    // A string_view need not end in NUL, so the text is copied first; "abc" gives a buffer of 4
    // bytes.
    std::string terminated(text);
    return new Buffer(terminated.c_str(), terminated.size() + 1);
}

void handBack(ID3DXBuffer** out, ID3DXBuffer* buffer) {
    if (out) {
        *out = buffer;
    } else if (buffer) {
        // With nowhere to store it, the reference is dropped here, so callers hand over ownership
        // either way.
        buffer->Release();
    }
}

}  // namespace platform::d3dx9

HRESULT D3DXCreateBuffer(DWORD numBytes, ID3DXBuffer** buffer) {
    if (!buffer) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // Covers both the object and its byte vector; *buffer is already null if either allocation
    // fails.
    try {
        *buffer = new platform::d3dx9::Buffer(numBytes);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return D3D_OK;
}
