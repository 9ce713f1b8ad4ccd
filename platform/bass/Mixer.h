// The mixer: the table of channels and the mix that the output thread pulls.
// The table's mutex is held for the whole mix and only briefly by callers;
// each channel's own mutex is taken after it, never the other way round.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "bass/Channel.h"

namespace bass {

class Mixer {
public:
    explicit Mixer(unsigned rate) : rate_(rate) {}

    unsigned rate() const { return rate_; }

    // The new channel's handle: never 0, never one given before in this process
    // (until the count wraps, and then none in use).
    DWORD add(std::shared_ptr<Channel> channel);
    std::shared_ptr<Channel> find(DWORD handle);
    std::shared_ptr<Channel> remove(DWORD handle);
    std::vector<std::shared_ptr<Channel>> channels();

    // Output thread: writes `frames` interleaved stereo frames, due to be
    // played at `due` (now, or the time a late block should have been made).
    void mix(float* out, size_t frames, Clock::time_point due);

    void setMasterVolume(float volume) { master_.store(volume); }
    float masterVolume() const { return master_.load(); }

private:
    // Takes auto-freed channels that have stopped out of the table; the
    // caller lets them go once the lock is released.
    void sweep(std::vector<std::shared_ptr<Channel>>& freed);

    const unsigned rate_;
    std::atomic<float> master_{1.0f};
    float appliedMaster_ = 1.0f;  // output thread only
    std::mutex mutex_;
    std::map<DWORD, std::shared_ptr<Channel>> channels_;
};

}  // namespace bass
