#include "AudioRender.h"

#include <algorithm>

#include "Music.h"

namespace tarvine::fx {

bool renderAudio(const std::string& path, double start, double seconds, RenderedAudio& out, std::string& error) {
    DecodingChannel channel;
    if (!channel.open(path)) {
        error = "cannot open " + path + " (error " + std::to_string(BASS_ErrorGetCode()) + ")";
        return false;
    }
    BASS_CHANNELINFO info{};
    if (BASS_ChannelGetInfo(channel.get(), &info) && info.freq > 0 && info.chans > 0) {
        out.rate = info.freq;
        out.channels = info.chans;
    }
    size_t total = static_cast<size_t>(seconds * out.rate + 0.5) * out.channels;
    out.samples.assign(total, 0);
    size_t filled = 0;
    if (start > 0.0 && !BASS_ChannelSetPosition(channel.get(), BASS_ChannelSeconds2Bytes(channel.get(), start), BASS_POS_BYTE)) {
        return true;   // the music ends before the capture starts: silence
    }
    while (filled < total) {
        DWORD want = static_cast<DWORD>(std::min<size_t>(total - filled, 32768) * sizeof(int16_t));
        DWORD got = BASS_ChannelGetData(channel.get(), out.samples.data() + filled, want);
        if (got == static_cast<DWORD>(-1) || got == 0) break;   // the music ended: the rest stays silent
        filled += got / sizeof(int16_t);
    }
    return true;
}

}  // namespace tarvine::fx
