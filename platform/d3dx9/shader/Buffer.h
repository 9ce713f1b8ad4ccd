// ID3DXBuffer: a reference-counted block of bytes handed to modules.
#pragma once

#include <atomic>
#include <string_view>
#include <vector>

#include "d3dx9shader.h"

namespace platform::d3dx9 {

class Buffer final : public ID3DXBuffer {
public:
    explicit Buffer(size_t bytes) : bytes_(bytes) {}
    Buffer(const void* data, size_t bytes);

    HRESULT QueryInterface(REFIID, void** object) override;
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override;
    LPVOID GetBufferPointer() override { return bytes_.data(); }
    DWORD GetBufferSize() override { return DWORD(bytes_.size()); }

private:
    std::vector<unsigned char> bytes_;
    std::atomic<ULONG> references_{1};
};

// A buffer of text with its terminating NUL counted in its size, as D3DX
// hands back error messages. Null when text is empty.
ID3DXBuffer* textBuffer(std::string_view text);

// Stores a new buffer at *out when out is not null.
void handBack(ID3DXBuffer** out, ID3DXBuffer* buffer);

}  // namespace platform::d3dx9
