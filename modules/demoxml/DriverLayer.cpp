/*
 * Lets the driver draw its own layer as an ordinary effect, and copies the back buffer into
 * memory. The effect class hands its current painter to each effect it creates, and rendering that
 * effect calls the painter back. Reading the back buffer first tries a direct lock, then falls
 * back to a copy in system memory.
 */
#include "DriverLayer.h"

#include <cstring>
#include <new>

namespace demoxml {
namespace {

class DriverLayer : public Effect {
public:
    explicit DriverLayer(LayerPainter* painter) : painter(painter) {}
    void render() override {
        if (painter != nullptr) {
            painter->paintLayer();
        }
    }

private:
    // Borrowed, not owned: a painter that is set must outlive the effect.
    LayerPainter* painter;
};

}  // namespace

// The painter is taken at creation, so nextPainter must be set before this runs; running out of
// memory gives null, not an exception.
Effect* DriverLayerClass::create() { return new (std::nothrow) DriverLayer(nextPainter); }

void DriverLayerClass::release(Effect* effect) { delete effect; }

DriverLayerClass& driverLayerClass() {
    static DriverLayerClass instance;
    return instance;
}

namespace {

// The surface's pixels, 32-bit rows top down, when it can be locked.
bool readSurface(IDirect3DSurface9* surface, const D3DSURFACE_DESC& desc, std::vector<uint8_t>& pixels) {
    D3DLOCKED_RECT locked;
    if (FAILED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        return false;
    }
    size_t row = static_cast<size_t>(desc.Width) * 4;
    pixels.resize(row * desc.Height);
    for (uint32_t y = 0; y < desc.Height; ++y) {
        // Pitch may exceed the packed row, so rows are copied singly: at width 100 and pitch 512,
        // 400 bytes are kept and 112 skipped.
        std::memcpy(pixels.data() + row * y, static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, row);
    }
    surface->UnlockRect();
    return true;
}

// A copy of the render target in system memory: the system's Direct3D 9
// locks no back buffer made without D3DPRESENTFLAG_LOCKABLE_BACKBUFFER.
bool readThroughCopy(IDirect3DDevice9* device, IDirect3DSurface9* back, const D3DSURFACE_DESC& desc,
                     std::vector<uint8_t>& pixels) {
    IDirect3DSurface9* copy = nullptr;
    if (FAILED(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy,
                                                   nullptr))) {
        return false;
    }
    // GetRenderTargetData needs a system-memory surface of the same size and format, hence the
    // values from desc.
    bool read = SUCCEEDED(device->GetRenderTargetData(back, copy)) && readSurface(copy, desc, pixels);
    copy->Release();
    return read;
}

}  // namespace

bool readBackBuffer(IDirect3DDevice9* device, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height) {
    IDirect3DSurface9* back = nullptr;
    if (device == nullptr || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        return false;
    }
    D3DSURFACE_DESC desc;
    bool read = SUCCEEDED(back->GetDesc(&desc)) &&
                (readSurface(back, desc, pixels) || readThroughCopy(device, back, desc, pixels));
    if (read) {
        width = desc.Width;
        height = desc.Height;
    }
    // GetBackBuffer added a reference, given back whether or not the read succeeded.
    back->Release();
    return read;
}

}  // namespace demoxml
