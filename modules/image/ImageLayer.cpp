// fx/image.dll, effect class "image": one texture drawn as a layer, placed
// by its centre, scaled, turned, faded and blended as the script says.
#include "Draw.h"
#include "EffectKit.h"

namespace {

using namespace tarvine::fx;

// Draws one textured quad a frame and carries nothing over between frames: render() reads the
// parameters anew and derives the beat and the turn from the kernel's time, so a jump in time
// needs no catching up. The parameter list gives each value its index, the enum names those
// indices, and loadModule passes the class object to the kernel.
TextParameter texture("texture", "image file; a bare name is taken from data/textures/", "", 255);
FloatParameter x("x", "centre, 0 left edge to 1 right edge", -10.0f, 10.0f, 0.5f);
FloatParameter y("y", "centre, 0 top edge to 1 bottom edge", -10.0f, 10.0f, 0.5f);
FloatParameter scale("scale", "1: the image's own pixels on a 480-line screen, in step with other sizes", 0.0f, 100.0f, 1.0f);
FloatParameter rotation("rotation", "angle in degrees, clockwise", -36000.0f, 36000.0f, 0.0f);
FloatParameter spin("spin", "degrees per second added to the angle", -36000.0f, 36000.0f, 0.0f);
FloatParameter pulse("pulse", "size swing on every beat, 0 none", 0.0f, 1.0f, 0.0f);
FloatParameter tempo("tempo", "beats a minute of the pulse", 1.0f, 1000.0f, 125.0f);
FloatParameter alpha("alpha", "opacity", 0.0f, 1.0f, 1.0f);
TextParameter blend("blend", "alpha, add, multiply, lighten or opaque", "alpha", 16);
TextParameter tint("tint", "colour the image is multiplied with", "#FFFFFF", 9);
const ParameterList parameters = {&texture, &x, &y, &scale, &rotation, &spin, &pulse, &tempo, &alpha, &blend, &tint};
// Same order as the parameter list above: a parameter added to one must be added at the same place
// in the other.
enum { Texture_, X, Y, Scale, Rotation, Spin, Pulse, Tempo, Alpha, BlendMode, Tint };

class ImageLayer : public KitEffect {
public:
    using KitEffect::KitEffect;

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        IDirect3DTexture9* image = loadTexture(kernel, values.text(Texture_));
        // Leaves before any device state is touched; the next frame asks for the texture again.
        if (device == nullptr || image == nullptr) return;
        float width, height;
        textureSize(image, width, height);
        float t = kernel->getTime();
        // Each beat the image swells at once and shrinks back.
        float beat = t * values.number(Tempo) / 60.0f;
        // At tempo 125 and t = 0.24 the beat is 0.5, so pulse 1 gives 1 + 0.5^3 = 1.125, against 2
        // on the beat itself.
        float swell = 1.0f + values.number(Pulse) * std::pow(1.0f - (beat - std::floor(beat)), 3.0f);
        // Sizes follow the screen, so a layout holds at any resolution.
        float size = values.number(Scale) * swell * 0.5f * kernel->getHeight() / 480.0f;
        float angle = (values.number(Rotation) + values.number(Spin) * t) * degrees;
        uint32_t colour = withAlpha(parseColour(values.text(Tint), 0xFFFFFFFFu), values.number(Alpha));
        begin2D(device, image);
        setBlend(device, parseBlend(values.text(BlendMode)));
        // size holds the factor 0.5, so these are half extents: at scale 1 on 960 lines a
        // 256-pixel image reaches 256 pixels either side of its centre.
        drawTurnedQuad(device, values.number(X) * kernel->getWidth(), values.number(Y) * kernel->getHeight(),
                       width * size, height * size, angle, colour);
    }
};

KitClass<ImageLayer> imageClass("image", "a texture with position, scale, rotation, alpha and blend mode", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&imageClass); }
