// FFT magnitudes of sample frames, as BASS_ChannelGetData answers them.
#pragma once

#include <cstddef>

#include "windef.h"

namespace bass {

// Floats `spectrum` writes for `size` frames of `channels` with the
// BASS_DATA_FFT_... options.
size_t spectrumValues(size_t size, unsigned channels, DWORD options);

// `frames` holds `size` interleaved frames (size a power of two). Writes the
// magnitudes of bins 0 to size/2-1 (a full-scale sine on a bin gives 1), of
// the channels' average or, with BASS_DATA_FFT_INDIVIDUAL, of each channel
// interleaved; with BASS_DATA_FFT_COMPLEX all `size` bins as real and
// imaginary pairs on the same scale.
void spectrum(const float* frames, size_t size, unsigned channels, DWORD options, float* out);

}  // namespace bass
