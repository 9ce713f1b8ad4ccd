// AudioRender: the music of a capture, decoded offline for exactly the
// captured timeline (from the demo time of the first frame, padded with
// silence past the end of the music) so that picture and sound stay in
// step. It goes to the sound file block by block: however long the
// capture, only one block is held in memory.
#pragma once

#include <cstdint>
#include <string>

#include "Music.h"

namespace tarvine::fx {

class WavWriter;

class AudioRender {
public:
    // False (with the reason in `error`) when the file cannot be opened as music.
    bool open(const std::string& path, std::string& error);
    uint32_t rate() const { return sampleRate; }
    uint32_t channels() const { return channelCount; }
    // Bytes of 16-bit samples that `seconds` of it take.
    uint64_t bytesFor(double seconds) const;
    // Writes `seconds` of sound from `start` on; false when the writer failed.
    bool render(double start, double seconds, WavWriter& out);

private:
    DecodingChannel channel;
    uint32_t sampleRate = 44100;
    uint32_t channelCount = 2;
};

}  // namespace tarvine::fx
