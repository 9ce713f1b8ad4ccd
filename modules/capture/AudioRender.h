// AudioRender: the music of a capture, decoded offline for exactly the
// captured timeline (from the demo time of the first frame, padded with
// silence past the end of the music) so that picture and sound stay in step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvine::fx {

struct RenderedAudio {
    std::vector<int16_t> samples;   // interleaved
    uint32_t rate = 44100;
    uint32_t channels = 2;
};

// False (with the reason in `error`) when the file cannot be opened as music.
bool renderAudio(const std::string& path, double start, double seconds, RenderedAudio& out, std::string& error);

}  // namespace tarvine::fx
