#include "bass/Mixer.h"

#include <algorithm>

namespace bass {

void Mixer::mix(float* out, size_t frames) { std::fill(out, out + frames * 2, 0.0f); }

}  // namespace bass
