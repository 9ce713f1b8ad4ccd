// State blocks: captured groups of the recorded state, applied later.
#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"

namespace platform::d3d9 {

HRESULT Device::CreateStateBlock(D3DSTATEBLOCKTYPE, IDirect3DStateBlock9** stateBlock) {
    if (stateBlock != nullptr) {
        *stateBlock = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateStateBlock");
}

HRESULT Device::BeginStateBlock() { return notImplemented("IDirect3DDevice9::BeginStateBlock"); }

HRESULT Device::EndStateBlock(IDirect3DStateBlock9** stateBlock) {
    if (stateBlock != nullptr) {
        *stateBlock = nullptr;
    }
    return notImplemented("IDirect3DDevice9::EndStateBlock");
}

}  // namespace platform::d3d9
