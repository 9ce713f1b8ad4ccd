// Reset: new presentation parameters for a device whose default-pool
// resources have all been released.
#include <cstdio>

#include "d3d9/device/Device.h"
#include "d3d9/device/Query.h"

namespace platform::d3d9 {

HRESULT Device::Reset(D3DPRESENT_PARAMETERS* parameters) {
    if (parameters == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // As in Direct3D 9, resources in the default pool must go first; the
    // device's own (back buffer, automatic depth-stencil) are remade here.
    size_t alive = link->defaultPoolBuffers;
    for (const TextureStorage* storage : storages) {
        alive += storage->pool() == D3DPOOL_DEFAULT && !storage->implicit() ? 1 : 0;
    }
    if (alive > 0) {
        std::fprintf(stderr,
                     "d3d9: Reset refused: %zu default-pool resources are still alive (a texture still set on the "
                     "device counts); release them, or create them managed, before Reset\n",
                     alive);
        return D3DERR_INVALIDCALL;
    }
    if (recording != nullptr || !makeCurrent()) {
        return recording != nullptr ? D3DERR_INVALIDCALL : D3DERR_DEVICELOST;
    }
    flush();
    if (!backBufferCountAllowed(*parameters)) {
        return D3DERR_INVALIDCALL;
    }
    D3DPRESENT_PARAMETERS next = *parameters;
    resolvePresentation(window, next);
    if (next.BackBufferWidth > maxTexture || next.BackBufferHeight > maxTexture) {
        return D3DERR_INVALIDCALL;
    }
    if (frontCopy != nullptr) {
        Surface::destroyImplicit(std::exchange(frontCopy, nullptr));
    }
    if (openOcclusion != nullptr) {
        openOcclusion->close();
    }
    state.reset(next);  // the targets and textures it holds go back first
    targets.releaseAll(true);
    presentation = next;
    *parameters = next;
    if (!createBackBuffer()) {
        return D3DERR_DEVICELOST;
    }
    resetStates();
    return D3D_OK;
}

}  // namespace platform::d3d9
