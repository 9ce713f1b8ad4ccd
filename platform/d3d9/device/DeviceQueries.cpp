// Queries: events, occlusion counts and the GPU's clock.
#include "d3d9/device/Device.h"
#include "d3d9/device/Query.h"

namespace platform::d3d9 {

// A null query asks only whether the type is offered.
HRESULT Device::CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) {
    if (query != nullptr) {
        *query = nullptr;
    }
    if (!Query::supported(type)) {
        return D3DERR_NOTAVAILABLE;
    }
    if (query == nullptr) {
        return D3D_OK;
    }
    if (!makeCurrent()) {
        return D3DERR_DEVICELOST;
    }
    *query = new Query(this, type);
    return D3D_OK;
}

}  // namespace platform::d3d9
