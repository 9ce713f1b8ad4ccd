// The base of the sound tests: SDL's dummy audio driver, and the device
// stopped and freed after every test as the host does it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "AudioFixtures.h"
#include "bass.h"

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override {
        BASS_Stop();
        BASS_Free();
    }

    // Test files, written on first use.
    const std::string& wavFile() { return file(wav_, "sine.wav", [] { return bass_fixtures::sineWav({}); }); }
    const std::string& oggFile() { return file(ogg_, "sine.ogg", [] { return bass_fixtures::sineOgg({}); }); }
    const std::string& moduleFile() { return file(module_, "song.mod", [] { return bass_fixtures::trackerModule({}); }); }

    // Every float a decoding channel gives until it ends.
    static std::vector<float> decodeAll(DWORD handle) {
        std::vector<float> all;
        float block[4096];
        for (;;) {
            DWORD got = BASS_ChannelGetData(handle, block, sizeof block | BASS_DATA_FLOAT);
            if (got == DWORD(-1)) {
                break;
            }
            all.insert(all.end(), block, block + got / sizeof(float));
        }
        return all;
    }

    static double seconds(DWORD handle, QWORD bytes) { return BASS_ChannelBytes2Seconds(handle, bytes); }
    static double positionSeconds(DWORD handle) {
        return seconds(handle, BASS_ChannelGetPosition(handle, BASS_POS_BYTE));
    }

    bass_fixtures::TempFolder folder;

private:
    template <typename Make>
    const std::string& file(std::string& path, const char* name, Make make) {
        if (path.empty()) {
            path = folder.path(name);
            bass_fixtures::writeFile(path, make());
        }
        return path;
    }

    std::string wav_, ogg_, module_;
};
