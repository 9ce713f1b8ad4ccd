// A vertex declaration: the checked elements of CreateVertexDeclaration, or
// those of an FVF code (platform-internal).
#pragma once

#include <array>
#include <vector>

#include "d3d9.h"
#include "d3d9/device/DeviceLink.h"
#include "d3d9/resources/ReferenceCounts.h"

namespace platform::d3d9 {

class VertexDeclaration final : public IDirect3DVertexDeclaration9, public ReferenceCounts {
public:
    // elements as readDeclaration or fvfElements gave them; fvf their FVF code or 0.
    VertexDeclaration(SharedDeviceLink link, std::vector<D3DVERTEXELEMENT9> elements, DWORD fvf);
    VertexDeclaration(const VertexDeclaration&) = delete;
    VertexDeclaration& operator=(const VertexDeclaration&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return addReference(); }
    ULONG Release() override { return releaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* numElements) override;

    // The elements ended by D3DDECL_END.
    const D3DVERTEXELEMENT9* terminated() const { return list.data(); }
    UINT count() const { return UINT(list.size() - 1); }
    DWORD fvf() const { return fvfCode; }
    // Whether the position is already on the screen (D3DDECLUSAGE_POSITIONT).
    bool pretransformed() const { return screenPosition; }
    // The element of that usage and index, or null.
    const D3DVERTEXELEMENT9* find(BYTE usage, BYTE usageIndex) const;
    // Bytes of a vertex on each stream that the elements reach (0: no element there).
    UINT streamSpan(UINT stream) const { return spans[stream]; }
    // Never reused while the declaration lives, unlike its address.
    uint64_t id() const { return serial; }

private:
    ~VertexDeclaration() override = default;

    SharedDeviceLink link;
    std::vector<D3DVERTEXELEMENT9> list;  // with the D3DDECL_END
    DWORD fvfCode;
    std::array<UINT, 16> spans{};
    bool screenPosition = false;
    uint64_t serial;
};

// The declaration behind an interface the device made (null for null).
inline VertexDeclaration* declarationOf(IDirect3DVertexDeclaration9* decl) {
    return static_cast<VertexDeclaration*>(decl);
}

}  // namespace platform::d3d9
