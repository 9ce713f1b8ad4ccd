/*
 * Plays one music file through BASS and steers it by the demo clock. open picks the loader by file
 * extension and works out the length and byte rate; follow then compares the sound's position with
 * the clock on each call and seeks, plays or pauses.
 */
#include "MusicPlayer.h"

#include <cmath>

#include "Values.h"

namespace demoxml {
namespace {

bool isTrackerModule(const std::string& path) {
    size_t dot = path.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : path.substr(dot);
    for (const char* known : {".xm", ".it", ".s3m", ".mod", ".mo3", ".mtm"}) {
        if (equalsIgnoringCase(extension, known)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool MusicPlayer::open(const std::string& path, float volume) {
    // Frees any earlier music first, while isMusic still tells which kind it is.
    close();
    isMusic = isTrackerModule(path);
    if (isMusic) {
        handle = BASS_MusicLoad(FALSE, path.c_str(), 0, 0, BASS_MUSIC_PRESCAN, 0);
    } else {
        handle = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_PRESCAN);
    }
    if (handle == 0) {
        error = BASS_ErrorGetCode();
        return false;
    }
    length = BASS_ChannelBytes2Seconds(handle, BASS_ChannelGetLength(handle, BASS_POS_BYTE));
    // Byte positions convert linearly; one position query a frame is all the following costs.
    bytesPerSecond = static_cast<double>(BASS_ChannelSeconds2Bytes(handle, 1000.0)) / 1000.0;
    playing = false;
    BASS_ChannelSetAttribute(handle, BASS_ATTRIB_VOL, volume);
    return true;
}

void MusicPlayer::close() {
    if (handle != 0) {
        BASS_ChannelStop(handle);
        // A music handle and a stream handle each have their own free call.
        if (isMusic) {
            BASS_MusicFree(handle);
        } else {
            BASS_StreamFree(handle);
        }
        handle = 0;
    }
}

void MusicPlayer::follow(float clock, bool running) {
    // The byte rate is a divisor below, so it must be above zero.
    if (handle == 0 || bytesPerSecond <= 0.0) {
        return;
    }
    if (!running || clock < 0.0f || clock >= length) {
        if (playing) {
            BASS_ChannelPause(handle);
            playing = false;
        }
        return;
    }
    double position = static_cast<double>(BASS_ChannelGetPosition(handle, BASS_POS_BYTE)) / bytesPerSecond;
    // A start or resume always seeks. While playing, 10.015 s against a clock of 10.000 is let be,
    // and 10.030 is moved.
    if (!playing || std::fabs(position - clock) > tolerance) {
        BASS_ChannelSetPosition(handle, BASS_ChannelSeconds2Bytes(handle, clock), BASS_POS_BYTE);
    }
    if (!playing) {
        BASS_ChannelPlay(handle, FALSE);
        playing = true;
    }
}

}  // namespace demoxml
