// sound_probe FILE: opens the sound (device 0, no output: as a capture
// does) and decodes FILE through BASS_MusicLoad or, for other files,
// BASS_StreamCreateFile, for the Windows tests:
//   seconds S.S          the length the decoder reports
//   decoded N            bytes pulled with BASS_ChannelGetData to the end
//   audible              some of them are not silence
//   failed: CALL CODE    the call that failed and BASS_ErrorGetCode
#include <cstdio>
#include <cstring>
#include <vector>

#include "bass.h"

namespace {

// The sound is freed before the process ends, as the host frees it: on
// Windows a process that ends with the output's thread running hangs in the
// platform library's teardown.
int fail(const char* call) {
    std::printf("failed: %s %d\n", call, BASS_ErrorGetCode());
    BASS_Free();
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: sound_probe FILE\n");
        return 2;
    }
    if (!BASS_Init(0, 44100, 0, nullptr, nullptr)) {
        return fail("BASS_Init");
    }
    const char* dot = std::strrchr(argv[1], '.');
    bool music = dot != nullptr && std::strcmp(dot, ".mod") == 0;
    DWORD channel = music ? BASS_MusicLoad(FALSE, argv[1], 0, 0, BASS_MUSIC_DECODE, 0)
                          : BASS_StreamCreateFile(FALSE, argv[1], 0, 0, BASS_STREAM_DECODE);
    if (channel == 0) {
        return fail(music ? "BASS_MusicLoad" : "BASS_StreamCreateFile");
    }
    std::printf("seconds %.1f\n", BASS_ChannelBytes2Seconds(channel, BASS_ChannelGetLength(channel, BASS_POS_BYTE)));
    std::vector<short> samples(8192);
    unsigned long long decoded = 0;
    bool audible = false;
    for (;;) {
        DWORD got = BASS_ChannelGetData(channel, samples.data(), DWORD(samples.size() * sizeof(short)));
        if (got == DWORD(-1) || got == 0) {
            break;
        }
        decoded += got;
        for (size_t i = 0; i < got / sizeof(short) && !audible; ++i) {
            audible = samples[i] > 64 || samples[i] < -64;
        }
    }
    std::printf("decoded %llu\n", decoded);
    if (audible) {
        std::printf("audible\n");
    }
    BASS_Free();
    return 0;
}
