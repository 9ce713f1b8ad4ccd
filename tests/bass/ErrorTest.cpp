// Bad input and bad calls: distinct error codes, zero handles, no crash, and
// the channels already playing go on.
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <thread>

#include "SoundTest.h"

using namespace bass_fixtures;
using namespace std::chrono_literals;

namespace {

// Feeds the loaders and the channel calls input they must refuse, and checks refusals by the
// return value and by the error code read straight after. The tests run on device 0, except the
// one about calls made before BASS_Init. Damaged data goes in from memory, mostly through
// loadAndDrain, where a load may fail or succeed but must be consistent: either an error code is
// set, or the decoded data has exactly the reported length.
class BassErrors : public SoundTest {
protected:
    // Loads `data` from memory as a stream and as music; every handle that
    // comes back must decode to its end.
    void loadAndDrain(const Bytes& data) {
        // An empty vector may have a null data(), which would test a bad parameter and not bad
        // content.
        if (data.empty()) {
            return;
        }
        // The decode flag lets the test pull the data itself instead of waiting for playback. With
        // float samples a length in bytes is four times the number of values, so 2000 decoded
        // floats must match a reported length of 8000.
        const DWORD flags = BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT;
        for (bool music : {false, true}) {
            DWORD handle = music ? BASS_MusicLoad(TRUE, data.data(), 0, DWORD(data.size()), flags, 0)
                                 : BASS_StreamCreateFile(TRUE, data.data(), 0, data.size(), flags);
            if (handle == 0) {
                EXPECT_NE(BASS_ErrorGetCode(), BASS_OK);
                continue;
            }
            const QWORD length = BASS_ChannelGetLength(handle, BASS_POS_BYTE);
            EXPECT_EQ(decodeAll(handle).size() * sizeof(float), length);
            BASS_ChannelFree(handle);
        }
    }
};

TEST_F(BassErrors, NothingLoadsBeforeTheDeviceStarts) {
    // The same files load in later tests once BASS_Init has run, so the missing device is the one
    // cause of failure here.
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, wavFile().c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_EQ(BASS_MusicLoad(FALSE, moduleFile().c_str(), 0, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_FALSE(BASS_SetVolume(0.5f));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
}

TEST_F(BassErrors, FilesThatAreMissingOrNotAudio) {
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    const std::string missing = folder.path("missing.ogg");
    const std::string text = folder.path("notes.xm");
    const std::string aFolder = folder.path("");
    const std::string pipe = folder.path("pipe.wav");  // opening it for reading would wait for a writer
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Readable text under a module's file name: the open succeeds, so the error must come from the
    // content (FILEFORM), unlike the three paths that cannot be opened as files.
    writeFile(text, Bytes(2000, 'x'));
    struct Case {
        const char* path;
        int error;
    };
    for (const Case& c : {Case{missing.c_str(), BASS_ERROR_FILEOPEN}, Case{aFolder.c_str(), BASS_ERROR_FILEOPEN},
                          Case{pipe.c_str(), BASS_ERROR_FILEOPEN},
                          Case{text.c_str(), BASS_ERROR_FILEFORM}}) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(BASS_StreamCreateFile(FALSE, c.path, 0, 0, 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), c.error);
        EXPECT_EQ(BASS_MusicLoad(FALSE, c.path, 0, 0, 0, 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), c.error);
    }
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, wavFile().c_str(), 1 << 20, 0, 0), 0u);  // offset past the end
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, nullptr, 0, 100, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    // A music file is not a stream, nor the other way round.
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, moduleFile().c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    EXPECT_EQ(BASS_MusicLoad(FALSE, oggFile().c_str(), 0, 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
}

TEST_F(BassErrors, BadHandlesAndParameters) {
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    const DWORD bad = 0xBAD;
    float value;
    // The failure value depends on the return type: FALSE, all bits set for positions and data, or
    // a negative number for seconds.
    EXPECT_FALSE(BASS_ChannelPlay(bad, FALSE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(BASS_ChannelSetPosition(bad, 0, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelGetPosition(bad, BASS_POS_BYTE), QWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_ChannelGetData(bad, &value, 4), DWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_LT(BASS_ChannelBytes2Seconds(bad, 0), 0.0);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(BASS_StreamFree(bad));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);

    DWORD music = BASS_MusicLoad(FALSE, moduleFile().c_str(), 0, 0, 0, 0);
    DWORD stream = BASS_StreamCreateFile(FALSE, wavFile().c_str(), 0, 0, 0);
    // Both handles are live, so the error comes from the wrong kind of channel. The refused calls
    // must leave them intact, as the successful frees at the end of the test show.
    EXPECT_FALSE(BASS_StreamFree(music));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(BASS_MusicFree(stream));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_FALSE(BASS_ChannelSetAttribute(stream, 99, 1.0f));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLTYPE);
    // A NaN compares false with every bound, so a check written as "below the minimum or above the
    // maximum" would let it through.
    EXPECT_FALSE(BASS_ChannelSetAttribute(stream, BASS_ATTRIB_VOL, std::nanf("")));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(BASS_ChannelGetData(stream, nullptr, 64), DWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(stream, -1.0), QWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_FALSE(BASS_SetVolume(2.0f));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ILLPARAM);
    EXPECT_TRUE(BASS_MusicFree(music));
    EXPECT_TRUE(BASS_StreamFree(stream));
    EXPECT_FALSE(BASS_StreamFree(stream));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST_F(BassErrors, TruncatedAndMalformedFilesFailWhileOthersPlayOn) {
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    // Looped, so that it is still playing however long the loads below take.
    DWORD playing = BASS_StreamCreateFile(FALSE, oggFile().c_str(), 0, 0, BASS_SAMPLE_LOOP);
    ASSERT_TRUE(BASS_ChannelPlay(playing, FALSE));

    const Bytes module = readFile(moduleFile());
    const Bytes wav = readFile(wavFile());
    const Bytes ogg = readFile(oggFile());
    // Cut inside the headers: nothing to play.
    struct Cut {
        const Bytes* data;
        size_t size;
    };
    // A RIFF header takes 12 bytes, so the WAV cut at 11 lacks the last letter of its WAVE tag.
    for (const Cut& cut : {Cut{&module, 20}, Cut{&module, 600}, Cut{&module, 1080}, Cut{&wav, 11}, Cut{&wav, 30},
                           Cut{&wav, 40}, Cut{&ogg, 30}, Cut{&ogg, 200}}) {
        SCOPED_TRACE(cut.size);
        // The copy ends exactly at the cut, so a loader reading past it leaves the buffer, which a
        // sanitizer reports, instead of finding the rest of the file there. Each cut must be no
        // longer than its source.
        const Bytes part(cut.data->begin(), cut.data->begin() + long(cut.size));
        EXPECT_EQ(BASS_StreamCreateFile(TRUE, part.data(), 0, part.size(), 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
        EXPECT_EQ(BASS_MusicLoad(TRUE, part.data(), 0, DWORD(part.size()), 0, 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    }
    // Right magic, nonsense after it.
    for (const std::string& magic : {std::string("RIFF\x10\0\0\0WAVEfmt ", 16), std::string("OggS"),
                                     std::string("ID3\x03"), std::string("\xFF\xFB\x90\x64")}) {
        Bytes junk(magic.begin(), magic.end());
        junk.resize(4000, 0x5A);
        EXPECT_EQ(BASS_StreamCreateFile(TRUE, junk.data(), 0, junk.size(), 0), 0u) << magic;
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    }
    // Cut in the data: each either fails or plays to its stated length.
    for (const Bytes* data : {&module, &wav, &ogg}) {
        // Steps through the file in sevenths, leaving out the full size: 700 bytes give cuts at
        // 100 to 600, and 1000 bytes give cuts at 142 to 994. The data must hold at least 7 bytes,
        // or the step would be 0 and the loop would not end.
        for (size_t size = data->size() / 7; size < data->size(); size += data->size() / 7) {
            loadAndDrain(Bytes(data->begin(), data->begin() + long(size)));
        }
    }
    EXPECT_EQ(BASS_ChannelIsActive(playing), DWORD(BASS_ACTIVE_PLAYING));
    const double before = positionSeconds(playing);
    std::this_thread::sleep_for(100ms);
    EXPECT_NE(positionSeconds(playing), before);  // it loops, so it may have wrapped
}

TEST_F(BassErrors, CorruptedFilesNeverCrash) {
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    // The fixed seed gives the same sequence on each run, so a crash in some round can be
    // repeated.
    std::mt19937 random(5);
    SineSpec brief;
    brief.seconds = 0.2;
    for (const Bytes& original : {trackerModule({}), sineWav(brief), sineOgg(brief)}) {
        for (int round = 0; round < 40; ++round) {
            Bytes data = original;
            // One to eight writes per round: round 9 makes 9 % 8 + 1 = 2. Being odd, it picks from
            // the whole file, while even rounds stay within the first 1100 bytes. Writes may hit
            // the same place twice or put back the old value.
            for (int flips = 0; flips < 1 + round % 8; ++flips) {
                // Mostly in the first kilobyte, where the headers are.
                size_t at = random() % (round % 2 ? data.size() : std::min<size_t>(data.size(), 1100));
                data[at] = uint8_t(random());
            }
            loadAndDrain(data);
        }
    }
}

}  // namespace
