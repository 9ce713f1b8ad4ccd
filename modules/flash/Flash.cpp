// The trigger flash: the screen lights up in a colour when a key trigger
// arrives (a live key or an event the script replays) and fades out again.
// Parameters: "trigger", the characters that set it off (empty: every
// trigger); "decay", how much of the full flash fades per second;
// "colour", its colour as #RRGGBB like every effect of the library, or
// "red", "green", "blue", one part each from 0 to 1.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "Draw.h"
#include "KernelInterface.h"

namespace {

TextParameter triggerParameter("trigger", "characters that set the flash off; empty: any", "", 32);
FloatParameter decayParameter("decay", "share of the full flash that fades per second", 0.1f, 100.0f, 4.0f);
FloatParameter redParameter("red", "red part of the colour, 0 to 1", 0.0f, 1.0f, 1.0f);
FloatParameter greenParameter("green", "green part of the colour, 0 to 1", 0.0f, 1.0f, 1.0f);
FloatParameter blueParameter("blue", "blue part of the colour, 0 to 1", 0.0f, 1.0f, 1.0f);
TextParameter colourParameter("colour", "colour of the flash, #RRGGBB (sets red, green and blue)", "#FFFFFF", 9);
const Parameter* const parameters[] = {&triggerParameter, &decayParameter, &redParameter, &greenParameter,
                                       &blueParameter, &colourParameter};
enum { Trigger, Decay, Red, Green, Blue, Colour };
constexpr uint32_t parameterCount = sizeof parameters / sizeof parameters[0];

struct ScreenVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
};

class Flash;
std::vector<Flash*> liveFlashes;   // every flash that exists, told of each trigger

class Flash : public Effect {
public:
    Flash() { liveFlashes.push_back(this); }
    ~Flash() override { std::erase(liveFlashes, this); }

    void onTrigger(char character) {
        if (triggers[0] == '\0' || std::strchr(triggers, character) != nullptr) {
            intensity = 1.0f;
            fresh = true;   // the next frame shows it whole
        }
    }

    void update(float step) override {
        // step is in hundredths of a second and may be negative when seeking back.
        if (fresh) {
            fresh = false;
            return;
        }
        intensity = std::clamp(intensity - std::max(step, 0.0f) * 0.01f * decay, 0.0f, 1.0f);
    }

    void render() override {
        IDirect3DDevice9* device = kernel != nullptr ? kernel->getDevice() : nullptr;
        // Dark, it draws nothing, but once: its first render draws the quad
        // clear, so that the GL driver has made its code for these states
        // (during the driver's rehearsal while loading) before the first flash.
        if (device == nullptr || (intensity <= 0.0f && drawnOnce)) {
            return;
        }
        drawnOnce = true;
        float w = kernel->getWidth();
        float h = kernel->getHeight();
        auto part = [](float v) { return static_cast<DWORD>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        D3DCOLOR colour = D3DCOLOR_ARGB(part(intensity), part(colour3[0]), part(colour3[1]), part(colour3[2]));
        const ScreenVertex quad[4] = {
            {0.0f, 0.0f, 0.0f, 1.0f, colour}, {w, 0.0f, 0.0f, 1.0f, colour},
            {0.0f, h, 0.0f, 1.0f, colour},    {w, h, 0.0f, 1.0f, colour},
        };
        // The colour is the vertices' alone, whatever stages the effects
        // before it left set: one set of states, made once by the driver.
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex));
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

    int32_t setParameter(uint32_t index, const void* value) override {
        if (value == nullptr || index >= parameterCount) {
            return -1;
        }
        if (index == Trigger) {
            const char* text = static_cast<const char*>(value);
            if (std::strlen(text) >= sizeof triggers) {
                return -1;
            }
            std::strcpy(triggers, text);
            return 0;
        }
        if (index == Colour) {
            return setColour(static_cast<const char*>(value));
        }
        float v = *static_cast<const float*>(value);
        if (index == Decay) {
            decay = std::clamp(v, decayParameter.minimum, decayParameter.maximum);
        } else {
            colour3[index - 2] = std::clamp(v, 0.0f, 1.0f);
        }
        return 0;
    }

private:
    // "#RRGGBB" (an alpha part, "#AARRGGBB", is taken and ignored); anything else is refused.
    int32_t setColour(const char* text) {
        const std::optional<uint32_t> argb = tarvine::fx::colourOf(text);
        if (!argb) {
            return -1;
        }
        colour3[0] = static_cast<float>((*argb >> 16) & 0xFF) / 255.0f;
        colour3[1] = static_cast<float>((*argb >> 8) & 0xFF) / 255.0f;
        colour3[2] = static_cast<float>(*argb & 0xFF) / 255.0f;
        return 0;
    }

    char triggers[33] = "";
    float decay = decayParameter.defaultValue;
    float colour3[3] = {1.0f, 1.0f, 1.0f};
    float intensity = 0.0f;
    bool fresh = false;
    bool drawnOnce = false;
};

class FlashListener : public KeyListener {
public:
    int32_t onTrigger(int32_t character, int32_t keyDown) override {
        (void)keyDown;
        for (Flash* flash : liveFlashes) {
            flash->onTrigger(static_cast<char>(character));
        }
        return 0;
    }
};

class FlashClass : public EffectClass {
public:
    const char* getName() override { return "flash"; }
    uint32_t getParameterCount() override { return parameterCount; }
    const Parameter* getParameter(uint32_t index) override { return index < parameterCount ? parameters[index] : nullptr; }
    const char* getDescription() override { return "lights the screen up on a key trigger"; }
    Effect* create() override { return new Flash(); }
    void release(Effect* effect) override { delete effect; }
};

FlashClass flashClass;
FlashListener flashListener;

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    if (kernel != nullptr) {
        kernel->addEffectClass(&flashClass);
        kernel->addKeyListener(&flashListener);
    }
}

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface*) {}
