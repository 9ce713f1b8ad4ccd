// MusicPlayer: the script's music, kept in step with the demo clock. The
// music starts at time 0; whenever its position and the clock differ by
// more than 20 ms (after a mouse seek, after a stall) it is moved to the
// clock, so scrubbing the picture scrubs the sound with it. Before time 0
// and after the music's end it is paused.
#pragma once

#include <string>

#include "bass.h"

namespace demoxml {

class MusicPlayer {
public:
    static constexpr double tolerance = 0.020;   // seconds

    MusicPlayer() = default;
    ~MusicPlayer() { close(); }
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // Opens a tracker module or a stream; false (with the sound library's error code) when it cannot.
    bool open(const std::string& path, float volume);
    void close();
    DWORD channel() const { return handle; }
    int lastError() const { return error; }

    // Follows the demo clock (seconds). Called once per frame; while the show
    // is paused (`running` false) the music is paused too.
    void follow(float clock, bool running = true);

private:
    DWORD handle = 0;
    bool isMusic = false;
    double length = 0.0;   // seconds
    double bytesPerSecond = 0.0;
    bool playing = false;  // as this player left it: played, or paused before 0 and past the end
    int error = 0;
};

}  // namespace demoxml
