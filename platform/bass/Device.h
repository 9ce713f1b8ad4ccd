// The one sound device of the process. Every sound call holds the device for
// its length, so the device cannot be freed under it.
#pragma once

#include <mutex>

#include "bass/Mixer.h"

namespace bass {

class DeviceAccess {
public:
    DeviceAccess();
    // Null before BASS_Init and after BASS_Free.
    Mixer* mixer() const;
    // False while the output is stopped or paused.
    bool outputRunning() const;

private:
    std::unique_lock<std::mutex> lock_;
};

}  // namespace bass
