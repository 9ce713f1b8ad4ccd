// A source of decoded audio: interleaved float frames at a fixed rate and
// channel count, with an exact length and exact seeking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bass/DataSource.h"
#include "windef.h"

namespace bass {

class Decoder {
public:
    virtual ~Decoder() = default;

    virtual unsigned channels() const = 0;
    virtual unsigned rate() const = 0;
    // Frames from start to end, as far as the decoder can tell; the channel
    // pads or cuts the decoded data to exactly this many.
    virtual uint64_t length() const = 0;
    // Writes up to `frames` frames; fewer (0 at the end) when the data ends.
    virtual size_t read(float* out, size_t frames) = 0;
    // Moves to `frame` (at most length()); false when the data cannot seek.
    virtual bool seek(uint64_t frame) = 0;

    virtual DWORD channelType() const = 0;   // BASS_CTYPE_...
    virtual DWORD originalBits() const { return 0; }

    // Tracker modules only: orders and rows.
    virtual bool hasOrders() const { return false; }
    virtual DWORD orderCount() const { return 0; }
    virtual DWORD currentOrderRow() const { return 0; }  // LOWORD order, HIWORD row
    // Moves to the start of a row; `frame` receives where that is.
    virtual bool seekOrderRow(unsigned /*order*/, unsigned /*row*/, uint64_t& /*frame*/) { return false; }
};

// The opened decoder, or the BASS error code that says why not.
struct DecoderResult {
    std::unique_ptr<Decoder> decoder;
    int error = 0;
};

// Streams, from a file's bytes in memory or the file itself: RIFF WAVE, Ogg
// Vorbis, MPEG audio.
DecoderResult openWav(DataSource data);
DecoderResult openVorbis(DataSource data);
DecoderResult openMp3(DataSource data);
// Tracker modules through libopenmpt, rendered at `rate`, mono or stereo.
DecoderResult openModule(const Bytes& data, unsigned rate, bool mono, DWORD flags);

// Averages a decoder's channels into one.
std::unique_ptr<Decoder> downmixToMono(std::unique_ptr<Decoder> decoder);

}  // namespace bass
