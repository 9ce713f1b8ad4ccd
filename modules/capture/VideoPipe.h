// VideoPipe: Debian's ffmpeg as a child process that takes raw BGRA frames
// on its standard input and writes a video file, with a WAV file muxed in.
// The child is started with posix_spawn and an argument vector, never
// through a shell, and every file name is passed with ffmpeg's "file:"
// prefix, so no name (one starting with '-', one that looks like a URL) is
// read as anything but a file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EncoderQuality.h"

namespace tarvine::fx {

// The full path of an executable found on PATH, or empty.
std::string findOnPath(const std::string& program);

struct VideoSettings {
    std::string encoder;    // path of the ffmpeg executable
    std::string output;     // the video file
    std::string audio;      // a WAV file to mux in, or empty
    uint32_t width = 0;
    uint32_t height = 0;
    float rate = 25.0f;     // frames a second
    EncoderQuality quality = normalQuality;
};

// The argument vector the encoder is started with (without the program name).
std::vector<std::string> encoderArguments(const VideoSettings& settings);

class VideoPipe {
public:
    VideoPipe() = default;
    VideoPipe(const VideoPipe&) = delete;
    VideoPipe& operator=(const VideoPipe&) = delete;
    ~VideoPipe() { finish(); }

    bool start(const VideoSettings& settings);
    // One frame of width x height x 4 bytes; false once the encoder stopped taking them.
    bool write(const uint8_t* frame, size_t size);
    // Closes the pipe and waits for the encoder; true when it exited with status 0.
    bool finish();
    bool running() const { return child > 0; }

private:
    pid_t child = -1;
    int input = -1;
    bool failed = false;
};

}  // namespace tarvine::fx
