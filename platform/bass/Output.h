// Where the mix goes: the default output through SDL audio, or nowhere at
// real-time rate (the no-sound device). Either calls the mixer from a thread
// of its own with blocks of interleaved stereo floats.
#pragma once

#include <memory>

namespace bass {

class Mixer;

class Output {
public:
    virtual ~Output() = default;
    virtual void pause(bool paused) = 0;
};

// Null when no output device can be opened.
std::unique_ptr<Output> openSdlOutput(Mixer& mixer, unsigned rate);
std::unique_ptr<Output> openSilentOutput(Mixer& mixer, unsigned rate);

// Frames per block the outputs ask the mixer for.
constexpr unsigned kOutputBlockFrames = 1024;

}  // namespace bass
