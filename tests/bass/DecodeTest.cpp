// Decoding channels, pulled as the frame capture pulls them: exact lengths,
// exact data after seeks, formats, and spectra.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "SoundTest.h"

using namespace bass_fixtures;

namespace {

// Opens the test files as decoding channels: nothing plays by itself, and each BASS_ChannelGetData
// call both decodes the data and moves the position on. Byte positions therefore depend on the
// format asked for: a stereo frame takes 2 bytes in 8-bit, 4 in 16-bit and 8 in float.
class BassDecode : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // Device 0 is BASS's "no sound" device, so no audio hardware is needed.
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));
    }

    // Any kind other than "mod" or "ogg" opens the WAV. The stream flags serve for modules too,
    // since BASS gives its music flags for decoding, prescan, float and mono the same values.
    // Prescan makes lengths and seeks exact.
    DWORD open(const std::string& kind, DWORD flags = 0, bool fromMemory = false) {
        const std::string& path = kind == "mod" ? moduleFile() : kind == "ogg" ? oggFile() : wavFile();
        flags |= BASS_STREAM_DECODE | BASS_STREAM_PRESCAN;
        if (fromMemory) {
            memory_ = readFile(path);
            return kind == "mod" ? BASS_MusicLoad(TRUE, memory_.data(), 0, DWORD(memory_.size()), flags, 0)
                                 : BASS_StreamCreateFile(TRUE, memory_.data(), 0, memory_.size(), flags);
        }
        return kind == "mod" ? BASS_MusicLoad(FALSE, path.c_str(), 0, 0, flags, 0)
                             : BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, flags);
    }

    // Backs the channel opened from memory, which may read from it for as long as it lives. The
    // next open from memory replaces the contents, so the earlier channel must be freed first.
    Bytes memory_;
};

TEST_F(BassDecode, LengthsAreExactAndMatchTheDecodedData) {
    struct Case {
        const char* kind;
        DWORD flags;
        bool fromMemory;
        double seconds;
        unsigned sampleBytes;
    };
    // The default module has 1 pattern of 16 rows at 0.12 s, so 1.92 s.
    const double song = moduleSeconds({});
    for (const Case& c : {Case{"wav", 0, false, 1.0, 2}, Case{"wav", BASS_SAMPLE_FLOAT, true, 1.0, 4},
                          Case{"ogg", 0, true, 1.0, 2}, Case{"ogg", BASS_SAMPLE_8BITS, false, 1.0, 1},
                          Case{"mod", 0, false, song, 2}, Case{"mod", BASS_SAMPLE_FLOAT, true, song, 4}}) {
        SCOPED_TRACE(std::string(c.kind) + " flags " + std::to_string(c.flags));
        DWORD handle = open(c.kind, c.flags, c.fromMemory);
        ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();
        BASS_CHANNELINFO info;
        ASSERT_TRUE(BASS_ChannelGetInfo(handle, &info));
        EXPECT_EQ(info.freq, 44100u);
        EXPECT_EQ(info.chans, 2u);
        const QWORD length = BASS_ChannelGetLength(handle, BASS_POS_BYTE);
        // Rounding comes before the multiplication, so the length is a whole number of frames. The
        // module's 1.92 s are 84672 frames: 338688 bytes in 16-bit, 677376 in float.
        EXPECT_EQ(length, QWORD(std::llround(c.seconds * 44100)) * 2 * c.sampleBytes);
        EXPECT_DOUBLE_EQ(seconds(handle, length), c.seconds);

        QWORD total = 0;
        std::vector<uint8_t> block(10000);  // not a multiple of the frame size
        DWORD got;
        // No case's length is a multiple of 10000, so the last read with data is a short one:
        // 176400 bytes come as 17 full blocks and one of 6400. Only the read after that answers
        // -1.
        while ((got = BASS_ChannelGetData(handle, block.data(), DWORD(block.size()))) != DWORD(-1)) {
            // A read of 0 bytes would otherwise keep this loop going for ever.
            ASSERT_GT(got, 0u);
            total += got;
            EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), total);
        }
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
        EXPECT_EQ(total, length);
        EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_STOPPED));
        EXPECT_TRUE(BASS_ChannelFree(handle));
    }
}

TEST_F(BassDecode, WavSamplesAreExactBeforeAndAfterSeeks) {
    DWORD handle = open("wav", BASS_SAMPLE_FLOAT);
    ASSERT_NE(handle, 0u);
    const SineSpec sine;
    // Reads 512 frames from the current position, so the caller must have put the channel at
    // `frame`. A failed ASSERT in here leaves only the lambda, not the test.
    auto expectSineFrom = [&](uint64_t frame) {
        float block[2 * 512];
        ASSERT_EQ(BASS_ChannelGetData(handle, block, sizeof block), sizeof block);
        for (size_t i = 0; i < 512; ++i) {
            double expected = sineAt(sine.frequency, sine.amplitude, sine.rate, frame + i);
            // The tolerance is one 16-bit step. At amplitude 0.5, writing with a scale of 32767
            // and reading with 32768 costs up to half a step, and rounding up to another half.
            ASSERT_NEAR(block[i * 2], expected, 1.0 / 32768) << "frame " << frame + i;
            ASSERT_EQ(block[i * 2], block[i * 2 + 1]);
        }
    };
    expectSineFrom(0);
    // Goes forward, back, to the last 512 frames and to the start again. Frame 43588 is the latest
    // from which a full block can still be read.
    for (uint64_t frame : {uint64_t(30000), uint64_t(1234), uint64_t(44100 - 512), uint64_t(0)}) {
        ASSERT_TRUE(BASS_ChannelSetPosition(handle, frame * 8, BASS_POS_BYTE));
        EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), frame * 8);
        expectSineFrom(frame);
    }
    // A position inside a frame goes to that frame's start; past the end is refused.
    ASSERT_TRUE(BASS_ChannelSetPosition(handle, 8 * 100 + 3, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), 800u);
    // The file has 44100 frames, so this is one frame beyond its end.
    EXPECT_FALSE(BASS_ChannelSetPosition(handle, 44101 * 8, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    EXPECT_EQ(BASS_ChannelSeconds2Bytes(handle, 0.5), 22050u * 8);

    // The whole file in one call.
    ASSERT_TRUE(BASS_ChannelSetPosition(handle, 0, BASS_POS_BYTE));
    std::vector<float> all(2 * 44100 + 100);
    // The buffer has room for 353200 bytes; the answer must be the 352800 really decoded, not the
    // size asked for.
    ASSERT_EQ(BASS_ChannelGetData(handle, all.data(), DWORD(all.size() * 4)), 44100u * 8);
    for (size_t frame : {size_t(1), size_t(20000), size_t(44099)}) {
        EXPECT_NEAR(all[frame * 2], sineAt(sine.frequency, sine.amplitude, sine.rate, frame), 1.0 / 32768);
    }
}

TEST_F(BassDecode, OggAndModuleSeeksLandWhereContinuousDecodingIs) {
    for (const char* kind : {"ogg", "mod"}) {
        SCOPED_TRACE(kind);
        DWORD whole = open(kind, BASS_SAMPLE_FLOAT);
        ASSERT_NE(whole, 0u);
        // The uninterrupted decode is the reference. A second channel does the seeking, so the two
        // share no position.
        std::vector<float> all = decodeAll(whole);
        DWORD seeking = open(kind, BASS_SAMPLE_FLOAT);
        // A row lasts 0.12 × 44100 = 5292 frames, so 26460 is exactly the start of row 5, while
        // 40000 and 5000 fall inside rows 7 and 0. The furthest read ends at frame 42048, within
        // the one-second Ogg as well.
        for (uint64_t frame : {uint64_t(40000), uint64_t(26460), uint64_t(5000)}) {  // 26460: a row's start
            ASSERT_TRUE(BASS_ChannelSetPosition(seeking, frame * 8, BASS_POS_BYTE));
            EXPECT_EQ(BASS_ChannelGetPosition(seeking, BASS_POS_BYTE), frame * 8);
            std::vector<float> block(2 * 2048);
            ASSERT_EQ(BASS_ChannelGetData(seeking, block.data(), DWORD(block.size() * 4)), block.size() * 4);
            // libopenmpt ramps the voices in after a seek; from then on the data is the same.
            double worst = 0.0;
            // Skips the first 512 frames, which are 1024 interleaved floats.
            for (size_t i = 2 * 512; i < block.size(); ++i) {
                worst = std::max(worst, double(std::fabs(block[i] - all[frame * 2 + i])));
            }
            EXPECT_LT(worst, 1e-3) << "at frame " << frame;
        }
    }
}

TEST_F(BassDecode, FftOfA1kHzSinePeaksInItsBin) {
    for (DWORD request : {BASS_DATA_FFT512, BASS_DATA_FFT1024, BASS_DATA_FFT2048}) {
        // The low four bits of the request select the size: BASS_DATA_FFT512 carries 1 there, and
        // 256 << 1 is 512.
        const size_t size = size_t(256) << (request & 0xF);
        SCOPED_TRACE(size);
        DWORD handle = open("wav");
        ASSERT_TRUE(BASS_ChannelSetPosition(handle, 4000 * 4, BASS_POS_BYTE));
        std::vector<float> bins(size / 2);
        // Only the first half of the transform is returned, so 2048 samples give 1024 floats.
        ASSERT_EQ(BASS_ChannelGetData(handle, bins.data(), request), size / 2 * sizeof(float));
        // The samples were consumed.
        EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), (4000 + size) * 4);
        size_t peak = size_t(std::max_element(bins.begin(), bins.end()) - bins.begin());
        // Bins are 44100 / size Hz apart, so 1000 Hz falls at 11.6, 23.2 and 46.4, which round to
        // bins 12, 23 and 46.
        EXPECT_EQ(peak, size_t(std::lround(1000.0 * double(size) / 44100)));
        // The sine's amplitude is 0.5, but its frequency lies between two bins, so the peak stays
        // somewhat lower. Half way down the spectrum there must be next to nothing.
        EXPECT_GT(bins[peak], 0.3f);
        EXPECT_LT(bins[peak], 0.55f);
        EXPECT_LT(bins[peak / 2], 0.01f);

        std::vector<float> both(size);
        // With separate channels the bins are interleaved, left then right, so twice as many
        // floats come back. This read transforms the next `size` frames, in which both channels
        // carry the same sine.
        ASSERT_EQ(BASS_ChannelGetData(handle, both.data(), request | BASS_DATA_FFT_INDIVIDUAL), size * sizeof(float));
        EXPECT_NEAR(both[peak * 2], both[peak * 2 + 1], 1e-6);
        EXPECT_GT(both[peak * 2], 0.3f);
        BASS_ChannelFree(handle);
    }
}

TEST_F(BassDecode, MonoAndSampleFormats) {
    DWORD music = open("mod", BASS_MUSIC_MONO);
    DWORD stream = open("wav", BASS_SAMPLE_MONO | BASS_SAMPLE_8BITS);
    BASS_CHANNELINFO info;
    ASSERT_TRUE(BASS_ChannelGetInfo(music, &info));
    EXPECT_EQ(info.chans, 1u);
    EXPECT_EQ(info.ctype, DWORD(BASS_CTYPE_MUSIC_MOD));
    // Mono 16-bit takes 2 bytes a frame: 84672 frames are 169344 bytes.
    EXPECT_EQ(BASS_ChannelGetLength(music, BASS_POS_BYTE), QWORD(std::llround(moduleSeconds({}) * 44100)) * 2);
    ASSERT_TRUE(BASS_ChannelGetInfo(stream, &info));
    EXPECT_EQ(info.chans, 1u);
    EXPECT_EQ(info.ctype, DWORD(BASS_CTYPE_STREAM_WAV_PCM));
    // The original resolution stays that of the file, although the channel delivers 8-bit data.
    EXPECT_EQ(info.origres, 16u);
    EXPECT_EQ(BASS_ChannelGetLength(stream, BASS_POS_BYTE), 44100u);
    // 8-bit data is unsigned around 128; a quarter period of 1 kHz in, the sine is near its top.
    uint8_t bytes[12];
    ASSERT_EQ(BASS_ChannelGetData(stream, bytes, sizeof bytes), sizeof bytes);
    EXPECT_EQ(bytes[0], 128);
    // At one byte a frame, position 11 is frame 11, or 11 × 1000 / 44100 = 0.249 of a period. The
    // sine is then almost 1, and amplitude 0.5 gives 128 + 0.5 × 128 = 192.
    ASSERT_TRUE(BASS_ChannelSetPosition(stream, 11, BASS_POS_BYTE));
    ASSERT_EQ(BASS_ChannelGetData(stream, bytes, 1), 1u);
    EXPECT_NEAR(bytes[0], 128 + 64, 2);
}

TEST_F(BassDecode, FilePartsWidePathsAndMusicRates) {
    // A WAV stored 100 bytes into a bigger file, named by a wide path.
    Bytes wav = readFile(wavFile());
    // The filler on both sides is not WAV data, so the file opens only if the offset is respected.
    Bytes packed(100 + wav.size() + 300, 0xEE);
    std::copy(wav.begin(), wav.end(), packed.begin() + 100);
    writeFile(folder.path("pack\u00e9.dat"), packed);
    const std::string base = folder.path("");
    // The folder's path is widened byte by byte, which suits plain ASCII; the accented name is
    // therefore added as a wide literal.
    const std::wstring wide = std::wstring(base.begin(), base.end()) + L"pack\u00e9.dat";
    DWORD part = BASS_StreamCreateFile(FALSE, wide.c_str(), 100, wav.size(), BASS_UNICODE | BASS_STREAM_DECODE);
    ASSERT_NE(part, 0u) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_ChannelGetLength(part, BASS_POS_BYTE), 44100u * 4);

    DWORD slow = BASS_MusicLoad(FALSE, moduleFile().c_str(), 0, 0, BASS_MUSIC_DECODE, 22050);
    ASSERT_NE(slow, 0u);
    BASS_CHANNELINFO info;
    ASSERT_TRUE(BASS_ChannelGetInfo(slow, &info));
    EXPECT_EQ(info.freq, 22050u);
    // The duration stays 1.92 s at half the rate: 42336 frames of 4 bytes, 169344 in all.
    EXPECT_EQ(BASS_ChannelGetLength(slow, BASS_POS_BYTE), QWORD(std::llround(moduleSeconds({}) * 22050)) * 4);
    // A rate of 50 Hz is refused outright, with no channel made.
    EXPECT_EQ(BASS_MusicLoad(FALSE, moduleFile().c_str(), 0, 0, 0, 50), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FORMAT);
}

TEST_F(BassDecode, LoopingDecodingChannelWrapsAround) {
    DWORD handle = open("wav", BASS_SAMPLE_LOOP);
    const QWORD length = BASS_ChannelGetLength(handle, BASS_POS_BYTE);
    // 400 bytes are 100 frames of 16-bit stereo. The read of 300 frames takes those and then 200
    // from the start, which leaves the position at byte 800.
    ASSERT_TRUE(BASS_ChannelSetPosition(handle, length - 400, BASS_POS_BYTE));
    std::vector<int16_t> block(2 * 300);
    ASSERT_EQ(BASS_ChannelGetData(handle, block.data(), 1200), 1200u);
    EXPECT_EQ(BASS_ChannelGetPosition(handle, BASS_POS_BYTE), 800u);
    EXPECT_EQ(block[2 * 100], 0);  // frame 0 again
    EXPECT_EQ(BASS_ChannelIsActive(handle), DWORD(BASS_ACTIVE_PLAYING));
}

TEST_F(BassDecode, StoppedDecodingChannelEndsUntilASeek) {
    DWORD handle = open("ogg");
    // A decoding channel has no playback to start.
    EXPECT_FALSE(BASS_ChannelPlay(handle, FALSE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_DECODE);
    EXPECT_TRUE(BASS_ChannelStop(handle));
    int16_t block[64];
    // Stopping ends the data at once, though none has been read yet; setting a position makes the
    // channel readable again.
    EXPECT_EQ(BASS_ChannelGetData(handle, block, sizeof block), DWORD(-1));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ENDED);
    ASSERT_TRUE(BASS_ChannelSetPosition(handle, 0, BASS_POS_BYTE));
    EXPECT_EQ(BASS_ChannelGetData(handle, block, sizeof block), sizeof block);
}

TEST_F(BassDecode, Mp3StreamsHaveExactLengthsAndSeeks) {
    const std::string path = folder.path("sine.mp3");
    const std::string command = "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 "
                                "-ac 2 -c:a libmp3lame -b:a 128k " + path + " 2>/dev/null";
    // A missing ffmpeg or MP3 encoder makes the command fail, and the test is then skipped instead
    // of failed.
    if (std::system(command.c_str()) != 0) {
        GTEST_SKIP() << "ffmpeg with an MP3 encoder is not installed";
    }
    DWORD handle = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    ASSERT_NE(handle, 0u) << BASS_ErrorGetCode();
    BASS_CHANNELINFO info;
    ASSERT_TRUE(BASS_ChannelGetInfo(handle, &info));
    EXPECT_EQ(info.ctype, DWORD(BASS_CTYPE_STREAM_MP3));
    // MP3 holds whole frames of 1152 samples, and 44100 is not a multiple of that, so the exact
    // length shows that the surplus is removed.
    EXPECT_EQ(BASS_ChannelGetLength(handle, BASS_POS_BYTE), 44100u * 8);  // the encoder's padding is cut
    const std::vector<float> all = decodeAll(handle);
    ASSERT_EQ(all.size(), 44100u * 2);
    ASSERT_TRUE(BASS_ChannelSetPosition(handle, 30000 * 8, BASS_POS_BYTE));
    float block[2 * 256];
    ASSERT_EQ(BASS_ChannelGetData(handle, block, sizeof block), sizeof block);
    // Counts single floats, not frames: 256 stereo frames are 512 values.
    for (size_t i = 0; i < 512; ++i) {
        ASSERT_NEAR(block[i], all[30000 * 2 + i], 1e-4);
    }
    float bins[1024];
    ASSERT_EQ(BASS_ChannelGetData(handle, bins, BASS_DATA_FFT2048), sizeof bins);
    // Bin 46 again: 1000 × 2048 / 44100 = 46.4.
    EXPECT_EQ(std::max_element(bins, bins + 1024) - bins, 46);
}

}  // namespace

// A stream longer than what is kept in memory plays from its file: every
// sample as decoded from memory, after seeks too, and on after the file's
// name is gone.
TEST_F(BassDecode, ALongStreamPlaysFromItsFile) {
    SineSpec spec;
    spec.seconds = 100.0;   // 17.6 MB of 16-bit stereo: past what is held in memory
    Bytes wav = sineWav(spec);
    // Makes sure the file really is over 16 MiB: 17640044 bytes against 16777216.
    ASSERT_GT(wav.size(), size_t(16) << 20);
    std::string path = folder.path("long.wav");
    writeFile(path, wav);
    DWORD fromFile = BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    ASSERT_NE(fromFile, 0u) << BASS_ErrorGetCode();
    // On POSIX systems an open file outlives its name, so the channel can go on reading only if it
    // keeps the file open. `wav` likewise has to outlive the channel that reads from memory.
    std::remove(path.c_str());
    DWORD fromMemory = BASS_StreamCreateFile(TRUE, wav.data(), 0, wav.size(), BASS_STREAM_DECODE | BASS_SAMPLE_FLOAT);
    ASSERT_NE(fromMemory, 0u) << BASS_ErrorGetCode();
    EXPECT_EQ(BASS_ChannelGetLength(fromFile, BASS_POS_BYTE), BASS_ChannelGetLength(fromMemory, BASS_POS_BYTE));
    for (double at : {0.0, 73.25, 12.5}) {
        SCOPED_TRACE(at);
        for (DWORD handle : {fromFile, fromMemory}) {
            ASSERT_TRUE(BASS_ChannelSetPosition(handle, BASS_ChannelSeconds2Bytes(handle, at), BASS_POS_BYTE));
        }
        std::vector<float> a(44100), b(44100);
        ASSERT_EQ(BASS_ChannelGetData(fromFile, a.data(), DWORD(a.size() * sizeof(float))), a.size() * sizeof(float));
        ASSERT_EQ(BASS_ChannelGetData(fromMemory, b.data(), DWORD(b.size() * sizeof(float))), b.size() * sizeof(float));
        // Both channels decode the same bytes, so the floats must be identical, with no tolerance.
        EXPECT_EQ(a, b);
    }
}

// Music files are capped as image files are: a 4 GiB file (sparse, so the
// test costs no disk) is refused before anything is read.
TEST_F(BassDecode, MusicOverTheCapIsRefusedBeforeReading) {
    for (const char* name : {"huge.mp3", "huge.mod", "huge.wav"}) {
        SCOPED_TRACE(name);
        std::string path = folder.path(name);
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // The cast comes before the shift because 4 << 30 does not fit an int. The size is exactly
        // 2 to the 32nd, which a 32-bit count would see as 0.
        ASSERT_EQ(ftruncate(fileno(file), off_t(4) << 30), 0);
        std::fclose(file);
        bool module = std::string(name).find(".mod") != std::string::npos;
        DWORD handle = module ? BASS_MusicLoad(FALSE, path.c_str(), 0, 0, BASS_MUSIC_DECODE, 0)
                              : BASS_StreamCreateFile(FALSE, path.c_str(), 0, 0, BASS_STREAM_DECODE);
        EXPECT_EQ(handle, 0u);
        // The file is all zeros, with no valid header in it; the memory error, rather than one
        // about the format, shows that the size was judged first.
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_MEM);
        std::remove(path.c_str());
    }
}
