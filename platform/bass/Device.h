// The one sound device of the process.
#pragma once

#include "bass/Mixer.h"

namespace bass {

// The mixer of the started device; null before BASS_Init and after BASS_Free.
Mixer* currentMixer();

}  // namespace bass
