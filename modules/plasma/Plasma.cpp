// fx/plasma.dll, effect class "plasma": a classic sine plasma computed on the
// CPU every frame into a dynamic texture (LockRect / UnlockRect) and drawn
// over the whole screen. The texture has the largest resolution's size and
// the plasma fills its top-left corner, so the resolution may change between
// frames (a track) without a new texture.
#include <cmath>
#include <cstring>

#include "Draw.h"
#include "EffectKit.h"

namespace {

using namespace tarvine::fx;

FloatParameter resolution("resolution", "texture side in pixels", 16.0f, 512.0f, 128.0f);
FloatParameter speed("speed", "how fast the pattern moves", -10.0f, 10.0f, 1.0f);
FloatParameter zoom("zoom", "size of the waves", 0.1f, 10.0f, 1.0f);
FloatParameter hue("hue", "shift of the palette, 0 to 1", 0.0f, 1.0f, 0.0f);
FloatParameter alpha("alpha", "opacity", 0.0f, 1.0f, 1.0f);
TextParameter blend("blend", "alpha, add, multiply, lighten or opaque", "opaque", 16);
const ParameterList parameters = {&resolution, &speed, &zoom, &hue, &alpha, &blend};
// Indices into parameters, so the two lists must keep the same order or a value is read from the
// wrong setting.
enum { Resolution, Speed, Zoom, Hue, Alpha, BlendMode };

class Plasma : public KitEffect {
public:
    using KitEffect::KitEffect;

    void init() override {
        target = texture.make(kernel->getDevice(), largest, largest, false);
        if (target == nullptr) kernel->log("plasma: no dynamic texture of %d x %d", largest, largest);
    }

    void deinit() override {
        texture.release();
        target = nullptr;
    }

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        // Cuts off the fraction (100.7 gives 100 texels) and must come before fill, which takes
        // its loop bounds and wave scale from side.
        side = static_cast<int>(values.number(Resolution));
        if (device == nullptr || target == nullptr || !fill(kernel->getTime())) return;
        begin2D(device, target);
        setBlend(device, parseBlend(values.text(BlendMode)));
        uint32_t colour = withAlpha(0xFFFFFFFFu, values.number(Alpha));
        // The quad samples just the filled corner: 128 of 512 texels gives texture coordinates
        // from 0 to 0.25.
        float used = static_cast<float>(side) / static_cast<float>(largest);
        drawQuad(device, 0, 0, kernel->getWidth(), kernel->getHeight(), colour, colour, colour, colour, 0, 0, used, used);
    }

private:
    bool fill(float time) {
        D3DLOCKED_RECT locked;
        // Discard drops the old contents, so the loops below have to write the whole corner that
        // render samples.
        if (FAILED(target->LockRect(0, &locked, nullptr, D3DLOCK_DISCARD))) return false;
        float t = time * values.number(Speed);
        // Dividing by side keeps the wave count independent of the resolution: at 128 and zoom 1,
        // k is about 0.098 and x * k runs to about 4 pi, two waves. Zoom 2 leaves one.
        float k = 6.2831853f / static_cast<float>(side) * 2.0f / values.number(Zoom);
        float shift = values.number(Hue) * 6.2831853f;
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            for (int x = 0; x < side; ++x) {
                float fx = static_cast<float>(x) * k;
                float fy = static_cast<float>(y) * k;
                float v = std::sin(fx + t) + std::sin(fy * 0.8f - t * 1.3f) +
                          std::sin((fx + fy) * 0.6f + t * 0.7f) +
                          std::sin(std::sqrt(fx * fx * 0.3f + fy * fy * 0.5f) - t * 1.7f);
                // Four sines keep v within -4 to 4, so v * 0.785 spans about one full turn. The
                // channels sit a third of a turn apart (2.094), and a hue of 1 adds a whole turn,
                // giving the same colours as 0.
                float p = v * 0.785f + shift;
                row[x] = argb(255, toChannel(0.5f + 0.5f * std::sin(p)), toChannel(0.5f + 0.5f * std::sin(p + 2.094f)),
                              toChannel(0.5f + 0.5f * std::sin(p + 4.188f)));
            }
        }
        target->UnlockRect(0);
        return true;
    }

    // Keep equal to the maximum declared for resolution, since side counts the rows and columns
    // written into a texture of this size.
    static constexpr int largest = 512;   // the resolution's maximum
    int side = 0;
    OwnTexture texture;
    IDirect3DTexture9* target = nullptr;
};

KitClass<Plasma> plasmaClass("plasma", "sine plasma computed on the CPU into a dynamic texture", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&plasmaClass); }
