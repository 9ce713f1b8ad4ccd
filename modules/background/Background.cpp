// fx/background.dll, effect class "background": fills the screen with one
// colour, or with a vertical gradient from the top colour to the bottom one.
// Draw it first: it clears the back buffer, which the frame never does.
#include "Draw.h"
#include "EffectKit.h"

namespace {

using namespace tarvine::fx;

TextParameter top("top", "colour at the top (#RRGGBB or #AARRGGBB)", "#000000", 9);
TextParameter bottom("bottom", "colour at the bottom", "#000000", 9);
SwitchParameter gradient("gradient", "on: blend from top to bottom; off: the top colour alone", 1);
FloatParameter brightness("brightness", "multiplies both colours (a fade from or to black)", 0.0f, 1.0f, 1.0f);
const ParameterList parameters = {&top, &bottom, &gradient, &brightness};
enum { Top, Bottom, Gradient, Brightness };

uint32_t dim(uint32_t colour, float factor) { return mix(colour & 0xFF000000u, colour, factor); }

class Background : public KitEffect {
public:
    using KitEffect::KitEffect;

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr) return;
        float fade = values.number(Brightness);
        uint32_t upper = dim(parseColour(values.text(Top), 0xFF000000u), fade);
        uint32_t lower = dim(parseColour(values.text(Bottom), 0xFF000000u), fade);
        device->Clear(0, nullptr, D3DCLEAR_TARGET, upper, 1.0f, 0);
        if (!values.flag(Gradient)) return;
        begin2D(device, nullptr);
        setBlend(device, Blend::Opaque);
        drawQuad(device, 0, 0, kernel->getWidth(), kernel->getHeight(), upper, upper, lower, lower);
    }
};

KitClass<Background> backgroundClass("background", "solid colour or vertical gradient", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&backgroundClass); }
