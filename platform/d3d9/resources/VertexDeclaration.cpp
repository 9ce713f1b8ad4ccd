/*
 * Keeps a checked element list in its terminated form and answers lookups and COM queries from it.
 * The constructor works out what is derived from the list (stream spans, the pretransformed flag)
 * once, and no method here changes it later. The device is reached through the shared link, whose
 * pointer may be null.
 */
#include "d3d9/resources/VertexDeclaration.h"

#include <algorithm>
#include <atomic>

#include "d3d9/device/Device.h"
#include "d3d9/resources/VertexFormat.h"

namespace platform::d3d9 {

namespace {

uint64_t nextSerial() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

}  // namespace

VertexDeclaration::VertexDeclaration(SharedDeviceLink deviceLink, std::vector<D3DVERTEXELEMENT9> elements, DWORD fvf)
    : link(std::move(deviceLink)), list(std::move(elements)), fvfCode(fvf), serial(nextSerial()) {
    for (const D3DVERTEXELEMENT9& e : list) {
        // A span is the furthest end of the stream's elements, not their sum: FLOAT3 at 0 and
        // D3DCOLOR at 12 give 16. The stream must be below 16, the size of spans.
        spans[e.Stream] = std::max<UINT>(spans[e.Stream], e.Offset + declTypeSize(e.Type));
        screenPosition = screenPosition || e.Usage == D3DDECLUSAGE_POSITIONT;
    }
    // Added after the loop, since its stream 0xff would index past spans.
    list.push_back(D3DDECL_END());
}

const D3DVERTEXELEMENT9* VertexDeclaration::find(BYTE usage, BYTE usageIndex) const {
    // Stops before D3DDECL_END, whose zero usage and index would otherwise match a search for
    // POSITION 0.
    for (size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].Usage == usage && list[i].UsageIndex == usageIndex) {
            return &list[i];
        }
    }
    return nullptr;
}

HRESULT VertexDeclaration::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IDirect3DVertexDeclaration9) {
        AddRef();
        *object = static_cast<IDirect3DVertexDeclaration9*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT VertexDeclaration::GetDevice(IDirect3DDevice9** device) {
    if (device == nullptr || link->device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    link->device->AddRef();
    *device = link->device;
    return D3D_OK;
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* numElements) {
    if (numElements == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The count includes the D3DDECL_END, as Direct3D answers it.
    *numElements = UINT(list.size());
    if (elements != nullptr) {
        std::copy(list.begin(), list.end(), elements);
    }
    return D3D_OK;
}

}  // namespace platform::d3d9
