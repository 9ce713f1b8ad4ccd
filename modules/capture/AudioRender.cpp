/*
 * Decodes music into exactly as many 16-bit samples as a stretch of time takes. open comes first,
 * since it sets the rate and channel count that bytesFor calculates with; render then pulls blocks
 * from the channel into the writer and goes on with zeros once decoding gives nothing more.
 */
#include "AudioRender.h"

#include <algorithm>
#include <vector>

#include "StillFiles.h"

namespace tarvine::fx {

bool AudioRender::open(const std::string& path, std::string& error) {
    if (!channel.open(path)) {
        error = "cannot open " + path + " (error " + std::to_string(BASS_ErrorGetCode()) + ")";
        return false;
    }
    BASS_CHANNELINFO info{};
    if (BASS_ChannelGetInfo(channel.get(), &info) && info.freq > 0 && info.chans > 0) {
        sampleRate = info.freq;
        channelCount = info.chans;
    }
    return true;
}

// Rounds to whole sample frames before multiplying by the channels, so no frame is split: 0.5 s at
// 44100 Hz stereo is 22050 frames, 88200 bytes.
uint64_t AudioRender::bytesFor(double seconds) const {
    return static_cast<uint64_t>(seconds * sampleRate + 0.5) * channelCount * sizeof(int16_t);
}

bool AudioRender::render(double start, double seconds, WavWriter& out) {
    uint64_t total = bytesFor(seconds) / sizeof(int16_t);
    std::vector<int16_t> block(32768);
    bool playing = start <= 0.0 ||
                   BASS_ChannelSetPosition(channel.get(), BASS_ChannelSeconds2Bytes(channel.get(), start), BASS_POS_BYTE);
    // The music ending (or starting after the capture's start) leaves silence.
    for (uint64_t done = 0; done < total;) {
        size_t want = static_cast<size_t>(std::min<uint64_t>(total - done, block.size()));
        size_t got = 0;
        if (playing) {
            DWORD bytes = BASS_ChannelGetData(channel.get(), block.data(), static_cast<DWORD>(want * sizeof(int16_t)));
            // BASS returns -1 on an error, the end of the music included.
            if (bytes == static_cast<DWORD>(-1) || bytes == 0) {
                playing = false;
            } else {
                got = std::min<size_t>(bytes / sizeof(int16_t), want);
            }
        }
        // Silence counts as progress, or the loop would not reach total.
        if (got == 0) {
            std::fill(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(want), int16_t{0});
            got = want;
        }
        if (!out.write(block.data(), got)) return false;
        done += got;
    }
    return true;
}

}  // namespace tarvine::fx
