// StillFiles: the picture and sound files a capture writes where no video
// encoder is at hand: PNG frames (RGB, stored without compression, so no
// library beyond the SDK is needed) and 16-bit PCM WAV files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvine::fx {

// Writes pixels given as B, G, R, A bytes (rows top-down) as an RGB PNG.
bool writePng(const std::string& path, const uint8_t* bgra, uint32_t width, uint32_t height);

// Writes interleaved 16-bit samples as a WAV file.
bool writeWav(const std::string& path, const std::vector<int16_t>& samples, uint32_t rate, uint32_t channels);

// The zlib stream's checksum and PNG's chunk checksum, exposed for tests.
uint32_t adler32(const uint8_t* data, size_t size);
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0);

}  // namespace tarvine::fx
