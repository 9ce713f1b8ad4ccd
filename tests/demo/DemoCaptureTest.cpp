// The capture of the bundled demo through ffmpeg: a playable file as long as
// the demo, with one frame for every step of the capture rate and its music.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "DemoRun.h"

namespace tarvine::test {
namespace {

std::string output(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
    return out;
}

std::string probe(const std::string& arguments) { return output("ffprobe -v error " + arguments); }

TEST(DemoCapture, VideoIsAsLongAsTheDemoWithEveryFrameAndTheMusic) {
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ffmpeg and ffprobe are needed";
    }
    DemoSettings settings;
    std::string frames, videoSeconds, audioStreams, audioBytes, decodeErrors;
    RunResult run = runDemo(settings, [&](const RunFolder& folder) {
        std::string file = "'" + folder.file("demo.mkv") + "'";
        frames = probe("-count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 " + file);
        videoSeconds = probe("-select_streams v:0 -show_entries format=duration -of csv=p=0 " + file);
        audioStreams = probe("-select_streams a -show_entries stream=codec_type -of csv=p=0 " + file);
        audioBytes = output("ffmpeg -v error -i " + file + " -map 0:a -ar 44100 -ac 2 -f s16le - 2>/dev/null | wc -c");
        decodeErrors = output("ffmpeg -v error -i " + file + " -f null - 2>&1");
    });
    ASSERT_EQ(run.exitStatus, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("capture: wrote demo.mkv (460 frames, 46.00 s)"), std::string::npos) << run.out;
    EXPECT_EQ(frames, "460\n") << "46 s at 10 frames a second";
    EXPECT_NEAR(std::atof(videoSeconds.c_str()), 46.0, 0.2);
    EXPECT_EQ(audioStreams, "audio\n") << "one sound track";
    // The sound decoded whole, as 16-bit stereo at 44.1 kHz: 46 s, within a packet.
    EXPECT_NEAR(std::atof(audioBytes.c_str()) / (44100.0 * 4.0), 46.0, 0.1);
    EXPECT_EQ(decodeErrors, "") << "the whole file decodes";
}

}  // namespace
}  // namespace tarvine::test
