// The loading bar: a framed bar across the middle of the screen that fills
// from left to right as the float parameter "progress" goes from 0 to 1.
// The script driver sets "progress" while the other effects load.
#include <algorithm>
#include <cstdint>

#include "KernelInterface.h"

namespace {

// Paints the bar with nothing but rectangle clears, so it needs no texture, vertices or blend
// state. setParameter() stores the clamped values and render() reads them on the next frame, while
// the class object describes the parameters and creates and frees the effects. Index 0 is the
// progress and 1 the brightness, in the array as in setParameter().
FloatParameter progressParameter("progress", "how much is loaded, 0 to 1", 0.0f, 1.0f, 0.0f);
FloatParameter brightnessParameter("brightness", "grey level of the bar, 0 to 1", 0.0f, 1.0f, 1.0f);
const Parameter* const parameters[] = {&progressParameter, &brightnessParameter};

D3DCOLOR grey(float level) {
    // Adding 0.5 before the cast rounds to nearest: level 0.5 gives 127.5 + 0.5 = 128.
    auto v = static_cast<DWORD>(std::clamp(level, 0.0f, 1.0f) * 255.0f + 0.5f);
    return D3DCOLOR_XRGB(v, v, v);
}

class LoadingBar : public Effect {
public:
    void render() override {
        IDirect3DDevice9* device = kernel != nullptr ? kernel->getDevice() : nullptr;
        if (device == nullptr) {
            return;
        }
        auto width = static_cast<LONG>(kernel->getWidth());
        auto height = static_cast<LONG>(kernel->getHeight());
        device->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
        LONG left = width / 8;
        LONG right = width - width / 8;
        // Half the bar's height, at least 2 pixels: 480 lines give 12, so the bar is 24 high.
        LONG top = height / 2 - std::max<LONG>(height / 40, 2);
        LONG bottom = height / 2 + std::max<LONG>(height / 40, 2);
        D3DRECT frame = {left - 2, top - 2, right + 2, bottom + 2};
        D3DRECT inside = {left, top, right, bottom};
        // With a width of 640 the bar runs from 80 to 560, and progress 0.25 fills it up to 80 +
        // 120 = 200.
        D3DRECT filled = {left, top, left + static_cast<LONG>(static_cast<float>(right - left) * progress), bottom};
        // The order makes the border: the larger rectangle is painted grey, then the inside black,
        // which leaves 2 pixels all round, and the filled part goes on last.
        device->Clear(1, &frame, D3DCLEAR_TARGET, grey(brightness * 0.5f), 1.0f, 0);
        device->Clear(1, &inside, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
        // At progress 0 the rectangle has no width, so the clear is left out.
        if (filled.x2 > filled.x1) {
            device->Clear(1, &filled, D3DCLEAR_TARGET, grey(brightness), 1.0f, 0);
        }
    }

    int32_t setParameter(uint32_t index, const void* value) override {
        if (value == nullptr || index > 1) {
            return -1;
        }
        // Both parameters are floats, so one read serves either index; the clamp keeps the filled
        // part inside the frame.
        float v = std::clamp(*static_cast<const float*>(value), 0.0f, 1.0f);
        (index == 0 ? progress : brightness) = v;
        return 0;
    }

private:
    // Taken from the declared defaults, so an effect that is never set shows an empty bar at full
    // brightness.
    float progress = progressParameter.defaultValue;
    float brightness = brightnessParameter.defaultValue;
};

class LoadingBarClass : public EffectClass {
public:
    const char* getName() override { return "loadingbar"; }
    uint32_t getParameterCount() override { return 2; }
    const Parameter* getParameter(uint32_t index) override { return index < 2 ? parameters[index] : nullptr; }
    const char* getDescription() override { return "a bar that fills as loading goes on"; }
    Effect* create() override { return new LoadingBar(); }
    // Pairs with the new in create(), so the module that allocated an effect also frees it.
    void release(Effect* effect) override { delete effect; }
};

LoadingBarClass loadingBarClass;

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    if (kernel != nullptr) {
        kernel->addEffectClass(&loadingBarClass);
    }
}

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface*) {}
