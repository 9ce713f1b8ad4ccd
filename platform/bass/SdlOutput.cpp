// The default output: an SDL audio device whose callback runs the mixer.
#include <SDL.h>
#include "OpenFlags.h"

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

// Sends standard error to /dev/null while it lives. The sound libraries
// under SDL (ALSA above all) print their own lines while they look for a
// device; the host says in one line of its own what became of the sound.
class QuietStandardError {
public:
    QuietStandardError() : saved_(dup(STDERR_FILENO)) {
        int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            close(null);
        }
    }
    ~QuietStandardError() {
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_;
};

}  // namespace

std::unique_ptr<Output> openSdlOutput(Mixer& mixer, unsigned rate) {
    QuietStandardError quiet;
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
