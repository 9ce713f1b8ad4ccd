// The capture effect records frames and music: through ffmpeg into a
// playable video of the right length and frame count, or, where ffmpeg is
// missing, into PNG frames and a WAV file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "EffectRun.h"
#include "support/SoundFiles.h"

namespace fs = std::filesystem;

namespace tarvine::test {
namespace {

// Two seconds at 25 frames a second; the driver runs a few frames more, as a
// demo's end time may, and the capture stops at the duration.
const std::string recording =
    "module fx/background.dll\nmodule fx/plasma.dll\nmodule fx/capture.dll\n"
    "effect plasma p 0\nparam resolution 32\n"
    "effect capture rec 3\nparam rate 25\nparam duration 2\nparam music demo.mod\n";

std::string command(const std::string& line) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
    return out;
}

TEST(EffectsCapture, VideoHasTheFramesAndTheLengthOfTheDuration) {
    if (system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
    std::string video, audioStreams, frames, seconds;
    bool leftover = true;
    EffectRunResult r = runEffects(recording + "param file out.mp4\nframes 60\n", {}, {}, [&](const RunFolder& f) {
        video = f.file("out.mp4");
        frames = command("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                         "-of csv=p=0 '" + video + "'");
        seconds = command("ffprobe -v error -select_streams v:0 -show_entries stream=duration -of csv=p=0 '" + video + "'");
        audioStreams = command("ffprobe -v error -select_streams a -show_entries stream=codec_type -of csv=p=0 '" + video + "'");
        leftover = f.exists("out.mp4.audio.wav");
    });
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_NE(r.run.out.find("capture: frame 50 of 50 (100%)"), std::string::npos) << r.run.out;
    EXPECT_NE(r.run.out.find("capture: wrote out.mp4 (50 frames, 2.00 s)"), std::string::npos) << r.run.out;
    EXPECT_EQ(std::stoi(frames), 50);
    EXPECT_NEAR(std::stod(seconds), 2.0, 0.05);
    EXPECT_EQ(audioStreams, "audio\n") << "the music is muxed in";
    EXPECT_FALSE(leftover) << "the intermediate sound file is removed";
}

TEST(EffectsCapture, WithoutFfmpegItWritesPngFramesAndAWav) {
    size_t pngs = 0;
    uintmax_t wavBytes = 0;
    EffectRunResult r = runEffects(recording + "param file clip.mp4\nframes 60\n", {}, {{"PATH", "/nonexistent"}},
                                   [&](const RunFolder& f) {
                                       if (f.exists("clip-frames")) {
                                           for (const auto& e : fs::directory_iterator(f.file("clip-frames"))) {
                                               pngs += e.path().extension() == ".png";
                                           }
                                       }
                                       if (f.exists("clip.wav")) wavBytes = fs::file_size(f.file("clip.wav"));
                                   });
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_NE(r.run.out.find("ffmpeg not found"), std::string::npos) << r.run.out;
    EXPECT_EQ(pngs, 50u);
    EXPECT_EQ(wavBytes, 44u + 2u * 44100u * 4u) << "two seconds of 16-bit stereo at 44.1 kHz";
}

TEST(EffectsCapture, TheSoundBesideTheFramesNeverTakesTheMusicsPlace) {
    // One second of silence as the music, named as the fallback's sound file would be.
    std::string wav = silentWav(1);
    std::string kept;
    std::string script = std::string(recording) + "param music tune.wav\nparam file data/music/tune.mp4\nframes 30\n";
    EffectRunResult r = runEffects(
        script, {}, {{"PATH", "/nonexistent"}}, [&](const RunFolder& f) { kept = f.readFile("data/music/tune.wav"); },
        [&](RunFolder& f) { f.writeFile("data/music/tune.wav", wav); });
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_EQ(kept, wav) << "the music file is left as it was";
}

TEST(EffectsCapture, AnUnwritableFileEndsTheCaptureNotTheRun) {
    EffectRunResult r = runEffects(recording + "param file no/such/folder/out.mp4\nframes 10\n", {});
    EXPECT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_EQ(r.run.out.find("capture: wrote"), std::string::npos) << r.run.out;
}

}  // namespace
}  // namespace tarvine::test
