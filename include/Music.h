// Music: opens a music file as a decoding channel (not played: its samples
// are pulled with BASS_ChannelGetData), for effects that look at the music
// and for offline rendering. Tracker modules and streams both work.
#pragma once

#include <string>

#include "bass.h"

namespace tarvine::fx {

// A bare name (demo.mod) is looked up in data/music/; a name with a folder
// in it is taken from the run folder as it stands.
inline std::string musicPath(const std::string& name) {
    return name.find('/') == std::string::npos ? "data/music/" + name : name;
}

class DecodingChannel {
public:
    DecodingChannel() = default;
    DecodingChannel(const DecodingChannel&) = delete;
    DecodingChannel& operator=(const DecodingChannel&) = delete;
    ~DecodingChannel() { close(); }

    // At 44.1 kHz, 16-bit stereo for a tracker module; a stream keeps its own rate.
    bool open(const std::string& path) {
        close();
        handle = BASS_MusicLoad(FALSE, path.c_str(), 0, 0, BASS_MUSIC_DECODE | BASS_MUSIC_PRESCAN, 44100);
        tracker = handle != 0;
        if (handle == 0) handle = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE);
        return handle != 0;
    }

    void close() {
        if (handle == 0) return;
        if (tracker) {
            BASS_MusicFree(handle);
        } else {
            BASS_StreamFree(handle);
        }
        handle = 0;
    }

    DWORD get() const { return handle; }
    explicit operator bool() const { return handle != 0; }

private:
    DWORD handle = 0;
    bool tracker = false;
};

}  // namespace tarvine::fx
