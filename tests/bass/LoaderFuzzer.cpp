// libFuzzer target: any bytes as a stream and as music, from memory, decoded
// with a few seeks. Built with clang (the sanitizer build).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bass.h"

namespace {

// Enough decoding to reach the data's end of a small input, bounded for a large one.
constexpr int kMaxBlocks = 64;

void drain(DWORD handle) {
    std::vector<float> block(2048);
    const QWORD length = BASS_ChannelGetLength(handle, BASS_POS_BYTE);
    for (int i = 0; i < kMaxBlocks; ++i) {
        if (i == kMaxBlocks / 2 && length != QWORD(-1)) {
            BASS_ChannelSetPosition(handle, length / 3, BASS_POS_BYTE);
        }
        if (BASS_ChannelGetData(handle, block.data(), DWORD(block.size() * sizeof(float)) | BASS_DATA_FLOAT) ==
            DWORD(-1)) {
            break;
        }
    }
    BASS_ChannelGetData(handle, block.data(), BASS_DATA_FFT1024);
    BASS_ChannelFree(handle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = BASS_Init(0, 44100, 0, nullptr, nullptr);
    if (!started || size == 0) {
        return 0;
    }
    const DWORD flags = BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT;
    if (DWORD stream = BASS_StreamCreateFile(TRUE, data, 0, size, flags)) {
        drain(stream);
    }
    if (DWORD music = BASS_MusicLoad(TRUE, data, 0, DWORD(size), flags | BASS_SAMPLE_MONO, 22050)) {
        drain(music);
    }
    return 0;
}
