// Queries: events and occlusion counts.
#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"

namespace platform::d3d9 {

HRESULT Device::CreateQuery(D3DQUERYTYPE, IDirect3DQuery9** query) {
    if (query != nullptr) {
        *query = nullptr;
    }
    return notImplemented("IDirect3DDevice9::CreateQuery", D3DERR_NOTAVAILABLE);
}

}  // namespace platform::d3d9
