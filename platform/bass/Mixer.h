// The mixer: the table of channels and the mix that the output thread pulls.
// One mutex guards the table; each channel has a mutex of its own for its
// state, taken after the table's (never the other way round).
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "windef.h"

namespace bass {

class Mixer {
public:
    explicit Mixer(unsigned rate) : rate_(rate) {}

    unsigned rate() const { return rate_; }

    // Output thread: writes `frames` interleaved stereo frames.
    void mix(float* out, size_t frames);

    void setMasterVolume(float volume) { master_.store(volume); }
    float masterVolume() const { return master_.load(); }

private:
    const unsigned rate_;
    std::atomic<float> master_{1.0f};
};

}  // namespace bass
