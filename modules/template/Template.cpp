// fx/template.dll, effect class "template": the smallest complete effect.
// Copy this folder to start a new one (see README.md): it declares its
// parameters, reads them while drawing, and draws one coloured square that
// pulses with the demo clock.
#include "Draw.h"
#include "EffectKit.h"

namespace {

using namespace tarvine::fx;

// 1. The parameters: a descriptor each, listed in index order.
TextParameter colour("colour", "colour of the square", "#FF8020", 9);
FloatParameter size("size", "side of the square, screen heights", 0.0f, 2.0f, 0.3f);
FloatParameter pulse("pulse", "how much the size swings, 0 none", 0.0f, 1.0f, 0.2f);
const ParameterList parameters = {&colour, &size, &pulse};
enum { Colour, Size, Pulse };   // the same order, to read the values by name

// 2. The effect: values.text(i), values.number(i) and values.flag(i) read the
//    current settings; kernel is set from init on.
class Template : public KitEffect {
public:
    using KitEffect::KitEffect;

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr) return;
        float swing = 1.0f + values.number(Pulse) * std::sin(kernel->getTime() * 6.2831853f);
        float half = values.number(Size) * swing * kernel->getHeight() * 0.5f;
        float cx = kernel->getWidth() * 0.5f, cy = kernel->getHeight() * 0.5f;
        begin2D(device, nullptr);
        setBlend(device, Blend::Alpha);
        drawQuad(device, cx - half, cy - half, cx + half, cy + half, parseColour(values.text(Colour), 0xFFFFFFFFu));
    }
};

// 3. The class: its name in scripts, a line for people, the parameters.
KitClass<Template> templateClass("template", "a pulsing square: the starting point of a new effect", parameters);

}  // namespace

// 4. The entry point: register the class when the module is loaded.
TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&templateClass); }
