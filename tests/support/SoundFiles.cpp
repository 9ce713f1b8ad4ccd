/*
 * Builds a WAV file in memory as a string, header fields first and then zero samples.
 */
#include "support/SoundFiles.h"

#include <cstdint>

namespace tarvine::test {

namespace {

// Appends the lowest byte first, whatever the machine's own byte order: 44100 is 0xAC44 and
// becomes 44 AC 00 00 in four bytes.
void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace

std::string silentWav(int seconds) {
    const uint32_t rate = 44100;
    // One second takes 44100 * 2 = 88200 bytes. The RIFF size is then 88236, as it leaves out its
    // own eight-byte chunk header.
    const uint32_t dataBytes = rate * 2 * static_cast<uint32_t>(seconds);
    std::string wav = "RIFF";
    putLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    putLittleEndian(wav, 16, 4);        // format chunk size
    putLittleEndian(wav, 1, 2);         // PCM
    putLittleEndian(wav, 1, 2);         // mono
    putLittleEndian(wav, rate, 4);
    putLittleEndian(wav, rate * 2, 4);  // bytes a second
    putLittleEndian(wav, 2, 2);         // bytes a frame
    putLittleEndian(wav, 16, 2);        // bits a sample
    wav += "data";
    putLittleEndian(wav, dataBytes, 4);
    wav.append(dataBytes, '\0');
    return wav;
}

}  // namespace tarvine::test
