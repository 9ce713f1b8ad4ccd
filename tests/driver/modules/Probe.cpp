// A test module for the driver's runs: effect class "probe" logs what reaches
// it (its parameters, the client size, each render with the demo time, the
// frame step and the music position) and a key listener logs every trigger.
// Parameter "stall" makes one update sleep, as a slow frame would; "pixel"
// on logs the colour at the middle of what was drawn before it; "scene"
// loads a scene file at init and again when "reloaded" names its file;
// "front" names a PNG file that each frame replaces with the frame shown
// before it (the driver's overlay included).
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KernelInterface.h"
#include "KeyReplay.h"
#include "bass.h"
#include "d3dx9.h"
#include "windows.h"

namespace {

FloatParameter valueParameter("value", "a number to report", 0.0f, 10.0f, 1.0f);
SwitchParameter onParameter("on", "a switch to report", 0);
TextParameter labelParameter("label", "a text to report", "", 16);
TextParameter channelParameter("musicchannel", "the music channel, set by the driver", "0", 16);
FloatParameter stallParameter("stall", "demo time of one slow frame; negative: none", -1.0f, 100.0f, -1.0f);
FloatParameter progressParameter("progress", "loading progress, set by the driver", 0.0f, 1.0f, 0.0f);
FloatParameter seekParameter("seek", "demo time at which the left button is held for two frames", -1.0f, 100.0f, -1.0f);
TextParameter pressParameter("press", "keys tapped within one frame: 'frame:virtualkey ...', frames counted from 0 (27 closes)", "", 255);
SwitchParameter pixelParameter("pixel", "log the colour at the middle of the frame drawn so far", 0);
TextParameter typeParameter("type", "characters typed as live keys: 'frame:character ...', frames counted from 0", "", 255);
TextParameter sceneParameter("scene", "a scene file loaded at init, logged with its first values", "", 255);
TextParameter reloadedParameter("reloaded", "a file the driver saw saved", "", 255);
TextParameter frontParameter("front", "a PNG file each frame writes the frame shown before it to", "", 255);
const Parameter* const parameters[] = {&valueParameter,   &onParameter,       &labelParameter, &channelParameter,
                                       &stallParameter,   &progressParameter, &seekParameter,  &pressParameter,
                                       &typeParameter,    &pixelParameter,    &sceneParameter, &reloadedParameter,
                                       &frontParameter};
constexpr uint32_t parameterCount = 13;

class Probe : public Effect {
public:
    void init() override {
        float volume = -1.0f;
        if (channel != 0) {
            BASS_ChannelGetAttribute(channel, BASS_ATTRIB_VOL, &volume);
        }
        kernel->log("probe init %s value=%g on=%u label=%s width=%g height=%g volume=%g", instanceName,
                    static_cast<double>(value), on, label.c_str(), static_cast<double>(kernel->getWidth()),
                    static_cast<double>(kernel->getHeight()), static_cast<double>(volume));
        if (!sceneName.empty()) loadScene();
    }
    void update(float step) override {
        lastStep = step;
        showing = showing || !rehearsing();
        if (showing && stallAt >= 0.0f && kernel->getTime() >= stallAt) {
            stallAt = -1.0f;
            timespec pause{0, 300 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
    }
    void render() override {
        if (showing) {
            holdForSeek();
            pressKeys();
        }
        if (!front.empty()) saveFront();
        double music = channel != 0 ? BASS_ChannelBytes2Seconds(channel, BASS_ChannelGetPosition(channel, BASS_POS_BYTE))
                                    : -1.0;
        kernel->log("probe render %s %.3f step %.2f music %.3f value %.3f on %u", instanceName,
                    static_cast<double>(kernel->getTime()), static_cast<double>(lastStep), music,
                    static_cast<double>(value), on);
        if (pixel != 0) logPixel();
    }
    int32_t setParameter(uint32_t index, const void* v) override {
        switch (index) {
            case 0: value = *static_cast<const float*>(v); return 0;
            case 1: on = *static_cast<const uint32_t*>(v); return 0;
            case 2: label = static_cast<const char*>(v); return 0;
            case 3: channel = static_cast<DWORD>(std::strtoul(static_cast<const char*>(v), nullptr, 10)); return 0;
            case 4: stallAt = *static_cast<const float*>(v); return 0;
            case 6: seekAt = *static_cast<const float*>(v); return 0;
            case 7: presses = static_cast<const char*>(v); return 0;
            case 8: typed = static_cast<const char*>(v); return 0;
            case 9: pixel = *static_cast<const uint32_t*>(v); return 0;
            case 10: sceneName = static_cast<const char*>(v); return 0;
            case 11: reloaded(static_cast<const char*>(v)); return 0;
            case 12: front = static_cast<const char*>(v); return 0;
            case 5:
                kernel->log("probe progress %s %.3f", instanceName, static_cast<double>(*static_cast<const float*>(v)));
                return 0;
            default: return -1;
        }
    }

private:
    // Holds the left button for two frames from the seek time (mouse seeking runs at speed 100).
    void holdForSeek() {
        if (seekAt >= 0.0f && kernel->getTime() >= seekAt) {
            seekAt = -1.0f;
            seekFrames = 2;
            PostMessageA(GetFocus(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
        } else if (seekFrames > 0 && --seekFrames == 0) {
            PostMessageA(GetFocus(), WM_LBUTTONUP, 0, 0);
        }
    }

    // A scene file is read again as a module should: the new scene is loaded
    // first, and the old one released only when the new one loaded, so a
    // broken save leaves the last good scene in use.
    void loadScene() {
        Scene* fresh = nullptr;
        if (kernel->loadScene(sceneName.c_str(), 0, &fresh) != 0) {
            kernel->log("probe scene %s kept %d", instanceName, scene != nullptr ? static_cast<int>(scene->value0) : -1);
            return;
        }
        if (scene != nullptr) kernel->releaseScene(scene);
        scene = fresh;
        kernel->log("probe scene %s value0 %d records %u", instanceName, static_cast<int>(scene->value0),
                    scene->recordCount);
    }
    void reloaded(const std::string& path) {
        if (!sceneName.empty() && path.size() >= sceneName.size() &&
            path.compare(path.size() - sceneName.size(), sceneName.size(), sceneName) == 0) {
            loadScene();
        }
    }

    // Taps each key of `presses` in its frame: the press and the release are
    // both posted to the window, so the next frame's pump takes them together.
    void pressKeys() {
        const char* p = presses.c_str();
        int frame = 0;
        int key = 0;
        int used = 0;
        while (std::sscanf(p, "%d:%i%n", &frame, &key, &used) == 2) {
            if (frame == renderCount && key == VK_ESCAPE) {
                kernel->keyEvent(VK_ESCAPE, 1);   // closes, as the window's Escape does
            } else if (frame == renderCount) {
                PostMessageA(GetFocus(), WM_KEYDOWN, static_cast<WPARAM>(key), 0);
                PostMessageA(GetFocus(), WM_KEYUP, static_cast<WPARAM>(key), 0);
            }
            p += used;
        }
        for (p = typed.c_str(); std::sscanf(p, "%d:%n", &frame, &used) == 1 && p[used] != '\0'; p += used + 1) {
            if (frame == renderCount) {
                typeLive(static_cast<uint8_t>(p[used]));
            }
        }
        ++renderCount;
    }

    // The driver's rehearsal draws the show's moments paused while it loads:
    // the probe's frames, stall and seek count from the first update with
    // the clock running.
    bool rehearsing() {
        KernelControl* control = findKernelControl(kernel);
        return control != nullptr && control->isPaused();
    }

    // A live key press of the character, through the path a key from the window takes.
    void typeLive(uint8_t character) {
        if (!demoxml::KeyReplay().send(*kernel, character)) {
            kernel->log("probe cannot type %c", static_cast<char>(character));
        }
    }

    std::string presses;
    std::string typed;
    int renderCount = 0;
    bool showing = false;
    float value = 1.0f;
    uint32_t on = 0;
    std::string label;
    DWORD channel = 0;
    float stallAt = -1.0f;
    float seekAt = -1.0f;
    int seekFrames = 0;
    float lastStep = 0.0f;
    uint32_t pixel = 0;
    std::string front;
    std::string sceneName;
    Scene* scene = nullptr;

    // Written beside and renamed over, so a reader never sees half a picture.
    void saveFront() {
        IDirect3DDevice9* device = kernel->getDevice();
        IDirect3DSurface9* copy = nullptr;
        UINT width = static_cast<UINT>(kernel->getWidth()), height = static_cast<UINT>(kernel->getHeight());
        if (FAILED(device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr))) {
            return;
        }
        const std::string fresh = front + ".new";
        if (SUCCEEDED(device->GetFrontBufferData(0, copy)) &&
            SUCCEEDED(D3DXSaveSurfaceToFileA(fresh.c_str(), D3DXIFF_PNG, copy, nullptr, nullptr))) {
            std::rename(fresh.c_str(), front.c_str());
        }
        copy->Release();
    }

    void logPixel() {
        IDirect3DSurface9* back = nullptr;
        if (FAILED(kernel->getDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) return;
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT locked;
        back->GetDesc(&desc);
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            const auto* row = static_cast<const uint8_t*>(locked.pBits) + static_cast<size_t>(desc.Height / 2) * locked.Pitch;
            uint32_t argb = reinterpret_cast<const uint32_t*>(row)[desc.Width / 2];
            kernel->log("probe pixel %s %.3f %06x", instanceName, static_cast<double>(kernel->getTime()), argb & 0xFFFFFFu);
            back->UnlockRect();
        }
        back->Release();
    }
};

// Describes the effect to the kernel and makes its instances. What create allocates, release
// deletes, so both happen inside this module. An index past the end gets a null parameter.
class ProbeClass : public EffectClass {
public:
    const char* getName() override { return "probe"; }
    uint32_t getParameterCount() override { return parameterCount; }
    const Parameter* getParameter(uint32_t index) override { return index < parameterCount ? parameters[index] : nullptr; }
    Effect* create() override { return new Probe(); }
    void release(Effect* effect) override { delete effect; }
};

class ProbeListener : public KeyListener {
public:
    int32_t onTrigger(int32_t character, int32_t) override {
        kernel->log("probe trigger %c bank %d time %.3f", static_cast<char>(character), kernel->getCurrentBank(),
                    static_cast<double>(kernel->getTime()));
        return 0;
    }
    // Set by loadModule before the listener is registered, because onTrigger uses it without a
    // check.
    KernelInterface* kernel = nullptr;
};

// Stands in for fx/capture.dll: the driver loads that module only when no
// loaded module registered the class "capture".
TextParameter captureFile("file", "", "", 255);
TextParameter captureMusic("music", "", "", 255);
FloatParameter captureRate("rate", "", 1.0f, 240.0f, 25.0f);
FloatParameter captureDuration("duration", "", 0.0f, 36000.0f, 0.0f);
// The order gives the indices used in CaptureProbe::setParameter. The count is written out as 4 in
// CaptureProbeClass and has to follow any change here.
const Parameter* const captureParameters[] = {&captureFile, &captureMusic, &captureRate, &captureDuration};

// Records what it is given and reports it in the log, without writing any video or sound.
class CaptureProbe : public Effect {
public:
    void init() override {
        kernel->log("capture init file=%s music=%s rate=%g duration=%g", file.c_str(), music.c_str(),
                    static_cast<double>(rate), static_cast<double>(duration));
    }
    void update(float step) override { lastStep = step; }
    void render() override {
        // Has the same fields in the same order as Probe's render line, with fixed values for the
        // music, value and switch that this effect lacks.
        kernel->log("probe render capture %.3f step %.2f music -1 value 0 on 0", static_cast<double>(kernel->getTime()),
                    static_cast<double>(lastStep));
    }
    int32_t setParameter(uint32_t index, const void* v) override {
        switch (index) {
            case 0: file = static_cast<const char*>(v); return 0;
            case 1: music = static_cast<const char*>(v); return 0;
            case 2: rate = *static_cast<const float*>(v); return 0;
            case 3: duration = *static_cast<const float*>(v); return 0;
            default: return -1;
        }
    }

private:
    std::string file, music;
    float rate = 0.0f, duration = 0.0f, lastStep = 0.0f;
};

class CaptureProbeClass : public EffectClass {
public:
    const char* getName() override { return "capture"; }
    uint32_t getParameterCount() override { return 4; }
    const Parameter* getParameter(uint32_t index) override { return index < 4 ? captureParameters[index] : nullptr; }
    Effect* create() override { return new CaptureProbe(); }
    void release(Effect* effect) override { delete effect; }
};

// Effect class "pixel": logs the back buffer's colour at (x, y), 0 to 1,
// as drawn by the effects before it.
FloatParameter pixelX("x", "", 0.0f, 1.0f, 0.5f);
FloatParameter pixelY("y", "", 0.0f, 1.0f, 0.5f);
const Parameter* const pixelParameters[] = {&pixelX, &pixelY};

// Reads the back buffer while rendering, so its place among the effects decides what it sees. If
// any Direct3D call fails, the frame gets no log line.
class PixelProbe : public Effect {
public:
    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        IDirect3DSurface9* surface = nullptr;
        // A successful GetBackBuffer adds a reference to the surface, which the Release at the end
        // gives back even when the lock fails.
        if (device == nullptr || device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) != D3D_OK) {
            return;
        }
        D3DSURFACE_DESC desc{};
        D3DLOCKED_RECT locked{};
        if (surface->GetDesc(&desc) == D3D_OK && surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
            // Scaling by the width less one keeps x = 1 on the last column. At a width of 640, x =
            // 0.5 gives 319.5, which is cut to column 319.
            auto column = static_cast<UINT>(x * static_cast<float>(desc.Width - 1));
            auto row = static_cast<UINT>(y * static_cast<float>(desc.Height - 1));
            // Rows are stepped by the pitch, since a locked surface may have padding after the
            // pixels of each row.
            const auto* bytes = static_cast<const unsigned char*>(locked.pBits) + row * static_cast<UINT>(locked.Pitch);
            DWORD colour = 0;
            // Pixels are taken as four bytes each. Copying them avoids reading the byte buffer
            // through a pointer of another type.
            std::memcpy(&colour, bytes + column * 4, 4);
            // The top byte is masked off, so the log shows six hexadecimal digits whatever the
            // alpha or unused byte holds.
            kernel->log("pixel %s %.3f %06X", instanceName, static_cast<double>(kernel->getTime()),
                        static_cast<unsigned>(colour & 0xFFFFFF));
            surface->UnlockRect();
        }
        surface->Release();
    }
    int32_t setParameter(uint32_t index, const void* v) override {
        if (index > 1) {
            return -1;
        }
        (index == 0 ? x : y) = *static_cast<const float*>(v);
        return 0;
    }

private:
    float x = 0.5f, y = 0.5f;
};

class PixelProbeClass : public EffectClass {
public:
    const char* getName() override { return "pixel"; }
    uint32_t getParameterCount() override { return 2; }
    const Parameter* getParameter(uint32_t index) override { return index < 2 ? pixelParameters[index] : nullptr; }
    Effect* create() override { return new PixelProbe(); }
    void release(Effect* effect) override { delete effect; }
};

// These objects are static because the kernel is handed their addresses in loadModule; they have
// to outlive that call.
ProbeClass probeClass;
CaptureProbeClass captureProbeClass;
PixelProbeClass pixelProbeClass;
ProbeListener probeListener;

}  // namespace

// C linkage and default visibility keep the name plain and exported, so it can be found by name in
// the built module.
extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    // Set before registration, so the listener has its kernel by the time a trigger can reach it.
    probeListener.kernel = kernel;
    kernel->addEffectClass(&probeClass);
    kernel->addEffectClass(&captureProbeClass);
    kernel->addEffectClass(&pixelProbeClass);
    kernel->addKeyListener(&probeListener);
}
