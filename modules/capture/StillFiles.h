// StillFiles: the picture and sound files a capture writes where no video
// encoder is at hand, and the still of --shot: PNG frames (RGB, rows
// filtered and deflated by zlib) and 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tarvine::fx {

// Writes pixels given as B, G, R, A bytes (rows top-down) as an RGB PNG.
bool writePng(const std::string& path, const uint8_t* bgra, uint32_t width, uint32_t height);

// Writes interleaved 16-bit samples as a WAV file block by block, straight
// to the file: the header goes first with the sizes left open and is
// completed by finish. A WAV file holds at most maximumDataBytes of samples.
class WavWriter {
public:
    static constexpr uint64_t maximumDataBytes = 0xFFFFFFFFull - 36;

    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    // Takes over an open, empty file (its descriptor), and writes the header.
    bool begin(int descriptor, uint32_t rate, uint32_t channels);
    bool write(const int16_t* samples, size_t count);
    // Completes the header and closes the file; false when any write failed.
    bool finish();
    // What failed (the system's words), once something did.
    const std::string& error() const { return problem; }

private:
    bool fail();

    FILE* file = nullptr;
    uint64_t dataBytes = 0;
    std::string problem;
};

}  // namespace tarvine::fx
