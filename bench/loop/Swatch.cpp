// fx/swatch.dll for the change-and-look figure: effect class "swatch"
// fills a square in the middle of the screen, red in one build and green in
// the other, so that swapping the builds changes the picture.
#include "KernelInterface.h"

namespace {

#ifdef SWATCH_RED
constexpr D3DCOLOR colour = D3DCOLOR_XRGB(255, 0, 0);
#else
constexpr D3DCOLOR colour = D3DCOLOR_XRGB(0, 255, 0);
#endif

class Swatch : public Effect {
public:
    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr) return;
        LONG w = static_cast<LONG>(kernel->getWidth());
        LONG h = static_cast<LONG>(kernel->getHeight());
        D3DRECT square = {w / 4, h / 4, w - w / 4, h - h / 4};
        device->Clear(1, &square, D3DCLEAR_TARGET, colour, 1.0f, 0);
    }
};

class SwatchClass : public EffectClass {
public:
    const char* getName() override { return "swatch"; }
    Effect* create() override { return new Swatch(); }
    void release(Effect* effect) override { delete effect; }
};

SwatchClass swatchClass;

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    kernel->addEffectClass(&swatchClass);
}
