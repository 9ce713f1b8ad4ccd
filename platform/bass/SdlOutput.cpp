// The default output: an SDL audio device whose callback runs the mixer.
#include <SDL.h>

#include "bass/Mixer.h"
#include "bass/Output.h"

namespace bass {
namespace {

class SdlOutput final : public Output {
public:
    SdlOutput(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlOutput() override {
        // Closing waits for a running callback, so the mixer outlives it.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    void pause(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

    static void SDLCALL fill(void* user, Uint8* stream, int length) {
        auto* mixer = static_cast<Mixer*>(user);
        mixer->mix(reinterpret_cast<float*>(stream), static_cast<size_t>(length) / (2 * sizeof(float)), Clock::now());
    }

private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<Output> openSdlOutput(Mixer& mixer, unsigned rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(rate);
    wanted.format = AUDIO_F32SYS;
    wanted.channels = 2;
    wanted.samples = kOutputBlockFrames;
    wanted.callback = &SdlOutput::fill;
    wanted.userdata = &mixer;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware wants, so the
    // mixer always works at the rate it was asked for.
    SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto output = std::make_unique<SdlOutput>(device);
    output->pause(false);
    return output;
}

}  // namespace bass
