/*
 * Lets the driver draw through an ordinary effect, whose render calls back into a painter, and
 * separately copies the Direct3D 9 back buffer into memory.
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
    LayerPainter* painter;
};

}  // namespace

// The painter is fixed at creation, so a later change of nextPainter reaches only effects created
// after it; a failed allocation gives null.
Effect* DriverLayerClass::create() { return new (std::nothrow) DriverLayer(nextPainter); }

void DriverLayerClass::release(Effect* effect) { delete effect; }

DriverLayerClass& driverLayerClass() {
    static DriverLayerClass instance;
    return instance;
}

// On false, pixels, width and height keep their old values.
bool readBackBuffer(IDirect3DDevice9* device, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height) {
    IDirect3DSurface9* back = nullptr;
    if (device == nullptr || FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        return false;
    }
    D3DSURFACE_DESC desc;
    D3DLOCKED_RECT locked;
    // LockRect fails unless the device was created with a lockable back buffer.
    bool read = SUCCEEDED(back->GetDesc(&desc)) && SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY));
    if (read) {
        width = desc.Width;
        height = desc.Height;
        size_t row = static_cast<size_t>(width) * 4;
        pixels.resize(row * height);
        for (uint32_t y = 0; y < height; ++y) {
            // Pitch can exceed the packed row: at width 100 and pitch 512, row 2 is read from byte
            // 1024 and stored at 800.
            std::memcpy(pixels.data() + row * y, static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch, row);
        }
        back->UnlockRect();
    }
    // GetBackBuffer added a reference, so it is given back even when the lock failed.
    back->Release();
    return read;
}

}  // namespace demoxml
