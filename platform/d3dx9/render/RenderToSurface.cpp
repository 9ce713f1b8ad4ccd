// ID3DXRenderToSurface: a scene drawn into a surface, with the device's
// targets and viewport kept and put back.
#include "d3dx9.h"
#include "d3dx9/common/Counted.h"

namespace {

// Takes the pointer by reference so it can be nulled after Release. A second call on the same
// member then does nothing, which lets restore() and OnLostDevice() run over members that are
// already empty.
template <typename Interface>
void release(Interface*& object) {
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// BeginScene checks the surface, keeps the device's target, depth surface and viewport, and points
// the device at the surface itself or at an intermediate target. EndScene copies the intermediate
// back if one was used, restores the device and filters the mip levels. A non-null destination
// marks a scene under way: BeginScene refuses to nest and EndScene refuses to run without one.
class RenderToSurface final : public platform::d3dx9::Counted<ID3DXRenderToSurface> {
public:
    RenderToSurface(IDirect3DDevice9* owner, const D3DXRTS_DESC& description) : device(owner), desc(description) {
        // The reference keeps the device alive for as long as this object may call it; the
        // destructor gives it back.
        device->AddRef();
    }

    HRESULT GetDevice(IDirect3DDevice9** out) override {
        if (out == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        device->AddRef();
        *out = device;
        return D3D_OK;
    }
    HRESULT GetDesc(D3DXRTS_DESC* out) override {
        if (out == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        *out = desc;
        return D3D_OK;
    }
    HRESULT BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) override;
    HRESULT EndScene(DWORD mipFilter) override;
    // A scene under way is left: the targets and viewport go back, the
    // device's own scene stays open (as D3DX leaves it).
    HRESULT OnLostDevice() override {
        if (destination != nullptr) {
            restore();
            release(destination);
        }
        // Both surfaces live in the default pool, and a device cannot be reset while such surfaces
        // exist. The null pointers make the next BeginScene create them again, so OnResetDevice
        // has nothing to do.
        release(depth);
        release(intermediate);
        return D3D_OK;
    }
    HRESULT OnResetDevice() override { return D3D_OK; }

private:
    ~RenderToSurface() override {
        // Must come before the device's Release, since restoring an unfinished scene still calls
        // the device.
        OnLostDevice();
        device->Release();
    }

    // The surfaces of the object's own, made when first needed.
    HRESULT makeDepth();
    HRESULT makeIntermediate();
    // Puts back the targets and viewport BeginScene kept.
    void restore();

    IDirect3DDevice9* device;
    D3DXRTS_DESC desc;
    IDirect3DSurface9* depth = nullptr;
    IDirect3DSurface9* intermediate = nullptr;  // drawn into when the surface is no render target
    // Under way between BeginScene and EndScene:
    IDirect3DSurface9* destination = nullptr;
    IDirect3DSurface9* keptTarget = nullptr;
    IDirect3DSurface9* keptDepth = nullptr;
    D3DVIEWPORT9 keptViewport{};
};

HRESULT RenderToSurface::makeDepth() {
    if (!desc.DepthStencil || depth != nullptr) {
        return D3D_OK;
    }
    return device->CreateDepthStencilSurface(desc.Width, desc.Height, desc.DepthStencilFormat, D3DMULTISAMPLE_NONE, 0,
                                             TRUE, &depth, nullptr);
}

HRESULT RenderToSurface::makeIntermediate() {
    if (intermediate != nullptr) {
        return D3D_OK;
    }
    return device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                      &intermediate, nullptr);
}

HRESULT RenderToSurface::BeginScene(IDirect3DSurface9* surface, const D3DVIEWPORT9* viewport) {
    D3DSURFACE_DESC given{};
    // The exact match of size and format lets EndScene copy from the intermediate without scaling
    // or conversion: a 256x256 description refuses a 256x128 surface.
    if (surface == nullptr || destination != nullptr || FAILED(surface->GetDesc(&given)) ||
        given.Width != desc.Width || given.Height != desc.Height || given.Format != desc.Format) {
        return D3DERR_INVALIDCALL;
    }
    const bool direct = (given.Usage & D3DUSAGE_RENDERTARGET) != 0;
    HRESULT result = makeDepth();
    if (SUCCEEDED(result) && !direct) {
        result = makeIntermediate();
    }
    if (FAILED(result)) {
        return result;
    }
    // Each getter adds a reference, which restore() releases, so every path from here on has to
    // reach restore() once.
    device->GetRenderTarget(0, &keptTarget);
    device->GetDepthStencilSurface(&keptDepth);  // none is kept as null
    device->GetViewport(&keptViewport);
    result = device->SetRenderTarget(0, direct ? surface : intermediate);
    if (SUCCEEDED(result) && desc.DepthStencil) {
        result = device->SetDepthStencilSurface(depth);
    }
    const D3DVIEWPORT9 whole{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    if (SUCCEEDED(result)) {
        // Set after the target because SetRenderTarget resets the viewport to the whole of the new
        // target.
        result = device->SetViewport(viewport != nullptr ? viewport : &whole);
    }
    if (SUCCEEDED(result)) {
        result = device->BeginScene();
    }
    if (FAILED(result)) {
        // destination is still null here, so a failed start leaves the device as it was and a
        // following EndScene is refused.
        restore();
        return result;
    }
    surface->AddRef();
    destination = surface;
    return D3D_OK;
}

HRESULT RenderToSurface::EndScene(DWORD mipFilter) {
    if (destination == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = device->EndScene();
    D3DSURFACE_DESC given{};
    destination->GetDesc(&given);
    if (SUCCEEDED(result) && (given.Usage & D3DUSAGE_RENDERTARGET) == 0) {
        // GetRenderTargetData only writes to system memory; surfaces in other pools go through the
        // D3DX copy.
        result = given.Pool == D3DPOOL_SYSTEMMEM
                     ? device->GetRenderTargetData(intermediate, destination)
                     : D3DXLoadSurfaceFromSurface(destination, nullptr, nullptr, intermediate, nullptr, nullptr,
                                                  D3DX_FILTER_NONE, 0);
    }
    // Runs even when EndScene or the copy failed, so the device gets its own targets back in any
    // case.
    restore();
    IDirect3DBaseTexture9* texture = nullptr;
    // A surface that belongs to no texture fails GetContainer; that only skips the filtering and
    // leaves the result alone.
    if (SUCCEEDED(result) && mipFilter != D3DX_FILTER_NONE &&
        SUCCEEDED(destination->GetContainer(IID_IDirect3DBaseTexture9, reinterpret_cast<void**>(&texture)))) {
        if (texture->GetLevelCount() > 1) {
            // Levels 1 and up are rebuilt from level 0.
            result = D3DXFilterTexture(texture, nullptr, 0, mipFilter);
        }
        texture->Release();
    }
    release(destination);
    return result;
}

void RenderToSurface::restore() {
    if (keptTarget != nullptr) {
        device->SetRenderTarget(0, keptTarget);
    }
    // A null keptDepth unbinds the depth surface, which is how the device stood before.
    device->SetDepthStencilSurface(keptDepth);
    device->SetViewport(&keptViewport);
    release(keptTarget);
    release(keptDepth);
}

}  // namespace

TARVINE_PLATFORM_API HRESULT D3DXCreateRenderToSurface(IDirect3DDevice9* device, UINT width, UINT height,
                                                      D3DFORMAT format, BOOL depthStencil,
                                                      D3DFORMAT depthStencilFormat,
                                                      ID3DXRenderToSurface** renderToSurface) {
    if (renderToSurface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *renderToSurface = nullptr;
    if (device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *renderToSurface =
        new RenderToSurface(device, D3DXRTS_DESC{width, height, format, depthStencil, depthStencilFormat});
    return D3D_OK;
}
