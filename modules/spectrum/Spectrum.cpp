// fx/spectrum.dll, effect class "spectrum": bars that dance to the music. The
// effect opens the music file as a decoding channel of its own and, every
// frame, takes the FFT (BASS_ChannelGetData) of the samples at the demo
// time: the bars follow the demo clock exactly, also when it is scrubbed
// with the mouse or stepped at a fixed frame rate for a capture.
#include <cmath>
#include <vector>

#include "Draw.h"
#include "EffectKit.h"
#include "Music.h"

namespace {

using namespace tarvine::fx;

TextParameter music("music", "music file; a bare name is taken from data/music/", "", 255);
FloatParameter bars("bars", "number of bars", 2.0f, 128.0f, 32.0f);
FloatParameter x("x", "left edge, screen widths", -1.0f, 2.0f, 0.1f);
FloatParameter y("y", "bottom edge, screen heights", -1.0f, 2.0f, 0.9f);
FloatParameter width("width", "screen widths", 0.0f, 2.0f, 0.8f);
FloatParameter height("height", "tallest bar, screen heights", 0.0f, 2.0f, 0.3f);
FloatParameter gain("gain", "loudness that fills a bar", 0.0f, 100.0f, 4.0f);
FloatParameter fall("fall", "how fast a bar sinks, heights a second", 0.0f, 100.0f, 2.5f);
TextParameter low("low", "colour at the foot of a bar", "#FF2060C0", 9);
TextParameter high("high", "colour at the top of a full bar", "#FFFFE040", 9);
TextParameter blend("blend", "alpha, add, multiply, lighten or opaque", "add", 16);
const ParameterList parameters = {&music, &bars, &x, &y, &width, &height, &gain, &fall, &low, &high, &blend};
enum { Music, Bars, X, Y, Width, Height, Gain, Fall, Low, High, BlendMode };

// 512 samples give 256 magnitudes; at 44.1 kHz they span 11.6 ms, less than
// a frame, so the channel only ever moves forward between two frames.
constexpr DWORD fftFlag = BASS_DATA_FFT512;
constexpr size_t binCount = 256;

class Spectrum : public KitEffect {
public:
    using KitEffect::KitEffect;

    void init() override { openMusic(); }

    void openMusic() {
        musicSettings = values.changes(Music);
        channel.close();
        if (values.text(Music).empty()) return;
        std::string path = musicPath(values.text(Music));
        if (!channel.open(path)) kernel->log("spectrum: cannot open %s (error %d)", path.c_str(), BASS_ErrorGetCode());
    }

    void deinit() override { channel.close(); }

    void update(float step) override {
        if (values.changes(Music) != musicSettings) openMusic();   // another file between frames
        size_t count = static_cast<size_t>(values.number(Bars));
        levels.resize(count, 0.0f);
        float sink = values.number(Fall) * std::fabs(step) * 0.01f;
        std::vector<float> fresh = measure(count);
        for (size_t i = 0; i < count; ++i) levels[i] = std::max(fresh[i], levels[i] - sink);
    }

    void render() override {
        IDirect3DDevice9* device = kernel->getDevice();
        if (device == nullptr || levels.empty()) return;
        float w = kernel->getWidth(), h = kernel->getHeight();
        float left = values.number(X) * w, bottom = values.number(Y) * h;
        float slot = values.number(Width) * w / static_cast<float>(levels.size());
        float tallest = values.number(Height) * h;
        uint32_t foot = parseColour(values.text(Low), 0xFF2060C0u);
        uint32_t peak = parseColour(values.text(High), 0xFFFFE040u);
        begin2D(device, nullptr);
        setBlend(device, parseBlend(values.text(BlendMode)));
        for (size_t i = 0; i < levels.size(); ++i) {
            float level = std::clamp(levels[i], 0.0f, 1.0f);
            if (level <= 0.0f) continue;
            float x0 = left + slot * static_cast<float>(i) + slot * 0.1f;
            uint32_t top = mix(foot, peak, level);
            drawQuad(device, std::floor(x0), std::floor(bottom - tallest * level), std::floor(x0 + slot * 0.8f),
                     std::floor(bottom), top, top, foot, foot);
        }
    }

private:
    // Bar heights 0..1 from the FFT at the demo time; zeros without music.
    std::vector<float> measure(size_t count) {
        std::vector<float> result(count, 0.0f);
        if (!channel || !seekTo(kernel->getTime())) return result;
        float bins[binCount] = {};
        if (BASS_ChannelGetData(channel.get(), bins, fftFlag) == static_cast<DWORD>(-1)) return result;
        // Bars cover the bins on a logarithmic scale, from the second bin up.
        for (size_t i = 0; i < count; ++i) {
            size_t from = static_cast<size_t>(std::pow(static_cast<float>(binCount - 1), static_cast<float>(i) / count));
            size_t to = static_cast<size_t>(std::pow(static_cast<float>(binCount - 1), static_cast<float>(i + 1) / count));
            from = std::clamp<size_t>(from, 1, binCount - 1);
            to = std::clamp<size_t>(to, from + 1, binCount);
            float loudest = 0.0f;
            for (size_t b = from; b < to; ++b) loudest = std::max(loudest, bins[b]);
            result[i] = std::sqrt(loudest) * values.number(Gain) * 0.25f;
        }
        return result;
    }

    // Puts the decoding channel at the demo time: a short way forward is
    // decoded and dropped (cheap for a tracker module), anything else seeks.
    bool seekTo(float seconds) {
        DWORD handle = channel.get();
        QWORD target = BASS_ChannelSeconds2Bytes(handle, std::max(seconds, 0.0f));
        QWORD current = BASS_ChannelGetPosition(handle, BASS_POS_BYTE);
        if (target == current) return true;
        QWORD halfSecond = BASS_ChannelSeconds2Bytes(handle, 0.5);
        if (current != static_cast<QWORD>(-1) && target > current && target - current < halfSecond) {
            scratch.resize(static_cast<size_t>(target - current));
            return BASS_ChannelGetData(handle, scratch.data(), static_cast<DWORD>(scratch.size())) != static_cast<DWORD>(-1);
        }
        return BASS_ChannelSetPosition(handle, target, BASS_POS_BYTE) != FALSE;
    }

    DecodingChannel channel;
    uint32_t musicSettings = 0;   // values.changes(Music) when the channel was opened
    std::vector<float> levels;
    std::vector<uint8_t> scratch;
};

KitClass<Spectrum> spectrumClass("spectrum", "bars driven by the music's FFT at the demo time", parameters);

}  // namespace

TARVINE_EXPORT void loadModule(KernelInterface* kernel) { kernel->addEffectClass(&spectrumClass); }
