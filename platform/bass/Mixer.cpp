/*
 * Keeps the channels by handle and sums the played ones into one stereo block for the output.
 * Adding or finding a channel first sweeps out those due to be freed, so no separate cleanup pass
 * is needed. The table's mutex guards the map, and a channel's own mutex is taken inside it for
 * the sweep and the mix. The master volume is applied after the sum, outside both locks.
 */
#include "bass/Mixer.h"

#include <algorithm>

#include "bass/SampleLoops.h"

namespace bass {
namespace {

// Handles count on across devices, so one kept from before a BASS_Free never
// names a channel of the next device.
std::atomic<DWORD> lastHandle{0};

}  // namespace

DWORD Mixer::add(std::shared_ptr<Channel> channel) {
    // Declared before the lock, so it is destroyed after it: channels whose last reference is here
    // are torn down without holding up the mix. find relies on the same order.
    std::vector<std::shared_ptr<Channel>> freed;
    std::lock_guard lock(mutex_);
    sweep(freed);
    DWORD handle;
    do {
        // The counter can wrap to 0 or to a handle still in the table; both are skipped.
        handle = ++lastHandle;
    } while (handle == 0 || channels_.count(handle) != 0);
    channels_.emplace(handle, std::move(channel));
    return handle;
}

std::shared_ptr<Channel> Mixer::find(DWORD handle) {
    std::vector<std::shared_ptr<Channel>> freed;
    std::lock_guard lock(mutex_);
    sweep(freed);
    auto found = channels_.find(handle);
    return found == channels_.end() ? nullptr : found->second;
}

std::shared_ptr<Channel> Mixer::remove(DWORD handle) {
    std::lock_guard lock(mutex_);
    auto found = channels_.find(handle);
    if (found == channels_.end()) {
        return nullptr;
    }
    // The reference is moved out to the caller, so a channel's destruction does not happen under
    // the table's lock.
    auto channel = std::move(found->second);
    channels_.erase(found);
    return channel;
}

std::vector<std::shared_ptr<Channel>> Mixer::channels() {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<Channel>> all;
    for (auto& entry : channels_) {
        all.push_back(entry.second);
    }
    return all;
}

void Mixer::sweep(std::vector<std::shared_ptr<Channel>>& freed) {
    for (auto it = channels_.begin(); it != channels_.end();) {
        bool due;
        {
            // This inner scope ends before the erase, so the channel's mutex is unlocked before
            // the channel can be let go.
            std::lock_guard channelLock(it->second->mutex);
            due = it->second->dueForFree();
        }
        if (due) {
            freed.push_back(std::move(it->second));
            it = channels_.erase(it);
        } else {
            ++it;
        }
    }
}

void Mixer::mix(float* out, size_t frames, Clock::time_point due) {
    // Also keeps the ramp's division below from dividing by zero.
    if (frames == 0) {
        return;
    }
    std::fill(out, out + frames * 2, 0.0f);
    {
        std::lock_guard lock(mutex_);
        for (auto& entry : channels_) {
            Channel& channel = *entry.second;
            if (channel.decoding()) {
                continue;
            }
            std::lock_guard channelLock(channel.mutex);
            channel.mixInto(out, frames, due);
        }
    }
    // The master volume is ramped from the last block's like a channel's;
    // one that holds takes a loop the compiler vectorises.
    const float master = master_.load();
    // Exact comparison works because the ramp ends by storing the target itself, not the summed
    // gain.
    if (master == appliedMaster_) {
        scaleAndClamp(out, frames * 2, master);
        return;
    }
    // Going from 1.0 to 0.5 over 4 frames gives a step of -0.125 and gains of 1.0, 0.875, 0.75 and
    // 0.625; the next block starts at 0.5, so the volume has no jump.
    const float step = (master - appliedMaster_) / float(frames);
    float gain = appliedMaster_;
    for (size_t i = 0; i < frames; ++i, gain += step) {
        // Clamped after the gain, so a sum of 1.5 at gain 0.5 comes out as 0.75, not cut to 1.0
        // first.
        out[i * 2] = std::clamp(out[i * 2] * gain, -1.0f, 1.0f);
        out[i * 2 + 1] = std::clamp(out[i * 2 + 1] * gain, -1.0f, 1.0f);
    }
    appliedMaster_ = master;
}

}  // namespace bass
