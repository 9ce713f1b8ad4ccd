// fx/feedback.dll, effect class "feedback": a post effect with a render
// target. Each frame it lays the previous finished frame, zoomed, turned and
// darkened a little, over the picture drawn so far (by default keeping the
// brighter of the two, so the new picture stays whole), then copies the
// result into its render target for the next frame: moving things leave
// trails that spiral.
// Bank it after the effects whose picture it should carry.
#include "Draw.h"
#include "EffectKit.h"

namespace {

using namespace tarvine::fx;

FloatParameter amount("amount", "strength of the previous frame, 0 off to 1 never fading", 0.0f, 1.0f, 0.85f);
FloatParameter zoom("zoom", "growth of the previous frame per frame", 0.5f, 2.0f, 1.02f);
FloatParameter turn("turn", "degrees the previous frame turns per frame", -45.0f, 45.0f, 0.6f);
TextParameter tint("tint", "colour the trail is multiplied with", "#FFFFFF", 9);
TextParameter blend("blend", "lighten, alpha, add, multiply or opaque", "lighten", 16);
const ParameterList parameters = {&amount, &zoom, &turn, &tint, &blend};
enum { Amount, Zoom, Turn, Tint, BlendMode };

class Feedback : public KitEffect {
public:
    using KitEffect::KitEffect;

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr || !ready()) return;
        if (filled) drawPrevious(device);
        filled = capture(device);
    }

    void deinit() override {
        own.release();
        target = nullptr;
        width = height = 0;
    }

private:
    // A render target of the client's size, made again when the size changes.
    bool ready() {
        int w = static_cast<int>(kernel->getWidth());
        int h = static_cast<int>(kernel->getHeight());
        if (w == width && h == height) return target != nullptr;   // one try a size
        width = w;
        height = h;
        filled = false;
        target = nullptr;
        if (w <= 0 || h <= 0) return false;
        target = own.make(kernel->getDevice(), w, h, true);
        if (target == nullptr) kernel->log("feedback: no render target of %d x %d", w, h);
        return target != nullptr;
    }

    void drawPrevious(IDirect3DDevice9* device) {
        float w = kernel->getWidth();
        float h = kernel->getHeight();
        begin2D(device, target);
        // The back buffer's alpha is whatever the effects left there: take opacity from the vertices alone.
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
        Blend mode = parseBlend(values.text(BlendMode));
        setBlend(device, mode);
        // A maximum takes no blend factors: the strength darkens the colour instead.
        uint32_t tinted = parseColour(values.text(Tint), 0xFFFFFFFFu);
        uint32_t colour = mode == Blend::Lighten ? mix(tinted & 0xFF000000u, tinted, values.number(Amount))
                                                 : withAlpha(tinted, values.number(Amount));
        float z = values.number(Zoom) * 0.5f;
        drawTurnedQuad(device, w * 0.5f, h * 0.5f, w * z, h * z, values.number(Turn) * degrees, colour);
    }

    // Copies the back buffer as it stands into the render target.
    bool capture(IDirect3DDevice9* device) {
        IDirect3DSurface9* back = nullptr;
        IDirect3DSurface9* level = nullptr;
        bool copied = false;
        if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back)) &&
            SUCCEEDED(target->GetSurfaceLevel(0, &level))) {
            copied = SUCCEEDED(device->StretchRect(back, nullptr, level, nullptr, D3DTEXF_LINEAR));
        }
        if (level != nullptr) level->Release();
        if (back != nullptr) back->Release();
        return copied;
    }

    int width = 0;
    int height = 0;
    OwnTexture own;
    IDirect3DTexture9* target = nullptr;
    bool filled = false;
};

KitClass<Feedback> feedbackClass("feedback", "previous frame fed back zoomed and turned through a render target",
                                 parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&feedbackClass); }
