// The capture effect records frames and music: through ffmpeg into a
// playable video of the right length and frame count, or, where ffmpeg is
// missing, into PNG frames and a WAV file.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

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

// Runs the line in a shell and returns its standard output, with line ends kept. If the pipe
// cannot be opened the result is empty. The exit status is dropped, so callers judge by the text
// alone.
std::string command(const std::string& line) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(line.c_str(), "r"), pclose);
    std::string out;
    // Longer lines arrive in pieces and are joined again by the appending.
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
    return out;
}

TEST(EffectsCapture, VideoHasTheFramesAndTheLengthOfTheDuration) {
    if (system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
    std::string video, audioStreams, frames, seconds;
    // Starts as true so that the check fails if the callback that looks for the file is not run.
    bool leftover = true;
    // 60 frames at 25 a second are 2.4 s, longer than the 2 s duration, so the capture has to stop
    // by itself at frame 50.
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
    // The margin is a little over one frame, which lasts 0.04 s.
    EXPECT_NEAR(std::stod(seconds), 2.0, 0.05);
    // ffprobe prints one line for each audio stream, so equality also rules out a second one.
    EXPECT_EQ(audioStreams, "audio\n") << "the music is muxed in";
    EXPECT_FALSE(leftover) << "the intermediate sound file is removed";
}

// A PATH without any programs makes ffmpeg impossible to find, which leads the capture to its
// fallback.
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
    // A 44-byte header, then 2 s of 44100 samples with two channels of two bytes: 352844 bytes in
    // all.
    EXPECT_EQ(wavBytes, 44u + 2u * 44100u * 4u) << "two seconds of 16-bit stereo at 44.1 kHz";
}

// The frames the capture writes are the very frames the device drew: each
// the same, byte for byte (but alpha, which a PNG frame has no room for), as
// the driver's own read-back of that frame with LockRect on the back buffer,
// whether the capture ends at its duration or with the run.
TEST(EffectsCapture, CapturedFramesAreTheFramesReadBackFromTheBackBuffer) {
    struct Case {
        const char* name;
        std::string duration;
        uint32_t runFrames;
        std::vector<uint32_t> frames;
    } cases[] = {
        {"ends with the run", "param duration 2", 12, {0, 1, 5, 10, 11}},
        {"ends at its duration", "param duration 0.4", 14, {0, 4, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Picture> captured;
        std::string script = std::string(recording).replace(recording.find("param duration 2"), 16, c.duration) +
                             "param file clip.mp4\nframes " + std::to_string(c.runFrames) + "\n";
        EffectRunResult r = runEffects(script, c.frames, {{"PATH", "/nonexistent"}}, [&](const RunFolder& f) {
            for (uint32_t frame : c.frames) {
                char name[48];
                std::snprintf(name, sizeof name, "clip-frames/frame%06u.png", frame);
                captured.push_back(readPngPicture(f.file(name)));
            }
        });
        ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
        ASSERT_EQ(r.dumps.size(), c.frames.size());
        for (size_t i = 0; i < c.frames.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(c.frames[i]));
            const Picture& drawn = r.dumps[i];
            ASSERT_FALSE(drawn.empty());
            ASSERT_EQ(captured[i].width, drawn.width);
            ASSERT_EQ(captured[i].height, drawn.height);
            size_t differing = 0;
            for (size_t p = 0; p < drawn.pixels.size(); ++p) {
                differing += (captured[i].pixels[p] & 0xFFFFFF) != (drawn.pixels[p] & 0xFFFFFF);
            }
            EXPECT_EQ(differing, 0u);
            if (i > 0) {
                EXPECT_NE(drawn.pixels, r.dumps[i - 1].pixels) << "the plasma moves: frames can be told apart";
            }
        }
    }
}

TEST(EffectsCapture, TheSoundBesideTheFramesNeverTakesTheMusicsPlace) {
    // One second of silence as the music, named as the fallback's sound file would be.
    std::string wav = silentWav(1);
    std::string kept;
    std::string script = std::string(recording) + "param music tune.wav\nparam file data/music/tune.mp4\nframes 30\n";
    // The callback that looks at the folder after the run comes before the one that fills it
    // beforehand, although they act in the opposite order. The same holds for the tests below.
    EffectRunResult r = runEffects(
        script, {}, {{"PATH", "/nonexistent"}}, [&](const RunFolder& f) { kept = f.readFile("data/music/tune.wav"); },
        [&](RunFolder& f) { f.writeFile("data/music/tune.wav", wav); });
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_EQ(kept, wav) << "the music file is left as it was";
}

// The folder in the path does not exist. The run must still exit with 0, and the capture must not
// claim a written file.
TEST(EffectsCapture, AnUnwritableFileEndsTheCaptureNotTheRun) {
    EffectRunResult r = runEffects(recording + "param file no/such/folder/out.mp4\nframes 10\n", {});
    EXPECT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_EQ(r.run.out.find("capture: wrote"), std::string::npos) << r.run.out;
}

// What the run folder holds, apart from the data and modules the run was
// given and the files every run writes (the log, the captured streams).
std::set<std::string> madeFiles(const RunFolder& f) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(f.path())) {
        std::string name = fs::relative(entry.path(), f.path()).string();
        if (name.rfind("data", 0) == 0 || name.rfind("fx", 0) == 0 || entry.is_directory()) continue;
        if (name == "tarvine" || name == "libtarvine_platform.so" || name == "tarvine-shader-worker" ||
            name == "effects.txt" || name == "log.txt" ||
            name == "driver.txt" || name == ".stdout" || name == ".stderr") {
            continue;
        }
        names.insert(name);
    }
    return names;
}

// Two seconds of video with ten seconds of sound: the sound file is the
// largest thing the capture writes.
const std::string longSound = std::string(recording).replace(recording.find("param duration 2"), 16, "param duration 10");

TEST(EffectsCapture, AnExistingFileOfTheSoundsNameIsLeftAlone) {
    // Text that is plainly no WAV data, so an overwritten or appended file shows up in the
    // comparison.
    const std::string mine = "my own notes, not a sound\n";
    std::set<std::string> made;
    std::string kept;
    EffectRunResult r = runEffects(
        recording + "param file out.mp4\nframes 10\n", {}, {},
        [&](const RunFolder& f) {
            kept = f.readFile("out.mp4.audio.wav");
            made = madeFiles(f);
        },
        [&](RunFolder& f) { f.writeFile("out.mp4.audio.wav", mine); });
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_NE(r.run.out.find("capture: wrote out.mp4"), std::string::npos) << r.run.out;
    EXPECT_EQ(kept, mine);
    // The whole set is compared, so a temporary file under any other name fails the test too.
    EXPECT_EQ(made, (std::set<std::string>{"out.mp4", "out.mp4.audio.wav"})) << "no temporary file is left";
}

TEST(EffectsCapture, TheFallbacksFilesAreNewOnesBesideTheOldOnes) {
    std::set<std::string> made;
    std::string keptWav, keptFrame;
    EffectRunResult r = runEffects(
        recording + "param file clip.mp4\nframes 5\n", {}, {{"PATH", "/nonexistent"}},
        [&](const RunFolder& f) {
            keptWav = f.readFile("clip.wav");
            keptFrame = f.readFile("clip-frames/frame000000.png");
            made = madeFiles(f);
        },
        [&](RunFolder& f) {
            // Both names the fallback would take first are occupied, the sound file as well as the
            // frame folder.
            f.writeFile("clip.wav", "an older take");
            f.writeFile("clip-frames/frame000000.png", "an older frame");
        });
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_EQ(keptWav, "an older take");
    EXPECT_EQ(keptFrame, "an older frame");
    EXPECT_TRUE(made.count("clip-2.wav")) << r.run.out;
    // Five frames are numbered 0 to 4, so the last one being there shows that the new folder
    // received the recording to its end.
    EXPECT_TRUE(made.count("clip-frames-2/frame000004.png")) << r.run.out;
}

// A file size limit (ulimit -f) stands in for a full disk: the sound file
// cannot be written whole, is removed, and the video is made without it.
TEST(EffectsCapture, ASoundFileThatDoesNotFitIsRemovedAndTheVideoGoesOn) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    std::set<std::string> made;
    for (const char* path : {"/usr/bin", "/nonexistent"}) {   // with ffmpeg, and the PNG fallback
        SCOPED_TRACE(path);
        EffectRunResult r = runEffects(
            // Mesa makes its shader cache's 1.3 MB index on its first run, which the
            // limit would end with SIGXFSZ: the cache is off for this run.
            longSound + "param file out.mp4\nframes 10\n", {}, {{"PATH", path}, {"MESA_SHADER_CACHE_DISABLE", "true"}},
            [&](const RunFolder& f) {
                setrlimit(RLIMIT_FSIZE, &before);
                made = madeFiles(f);
            },
            [&](RunFolder&) {
                rlimit small = before;
                small.rlim_cur = 1024 * 1024;   // ten seconds of sound take 1.7 MB
                setrlimit(RLIMIT_FSIZE, &small);
            });
        ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
        EXPECT_NE(r.run.out.find("capture: no sound: writing "), std::string::npos) << r.run.out;
        EXPECT_NE(r.run.out.find("failed: File too large"), std::string::npos) << r.run.out;
        for (const std::string& name : made) {
            EXPECT_EQ(name.find(".wav"), std::string::npos) << name << " is left behind";
        }
        EXPECT_FALSE(made.empty()) << "the pictures are still written";
    }
}

TEST(EffectsCapture, AReadOnlyFolderGetsNothingAndTheRunEndsCleanly) {
    // Set in the setup callback and read by both the later callback and the skip test, since only
    // a mount that succeeded may be undone.
    bool mounted = false;
    std::set<std::string> inside;
    EffectRunResult r = runEffects(
        recording + "param file locked/out.mp4\nframes 10\n", {}, {},
        [&](const RunFolder& f) {
            for (const auto& entry : fs::directory_iterator(f.file("locked"))) inside.insert(entry.path().filename());
            // The folder is listed first, while the mount is still in place. A mount left there
            // would keep the run folder from being deleted.
            if (mounted) umount(f.file("locked").c_str());
        },
        [&](RunFolder& f) {
            fs::create_directories(f.file("locked"));
            // Permissions do not stop root: a read-only file system does.
            mounted = geteuid() == 0 && mount("tmpfs", f.file("locked").c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
            // Read and search rights remain, so the test can still list the folder, but an
            // ordinary user cannot create files in it.
            if (!mounted) chmod(f.file("locked").c_str(), 0555);
        });
    // Whether the mount worked is known only once the setup has run, so the skip comes after the
    // run. For root without the mount, the folder was writable and the checks below would mean
    // nothing.
    if (geteuid() == 0 && !mounted) GTEST_SKIP() << "running as root without the right to mount a read-only folder";
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_NE(r.run.out.find("capture: no sound: cannot make a temporary file beside locked/out.mp4"),
              std::string::npos)
        << r.run.out;
    EXPECT_EQ(r.run.out.find("capture: wrote"), std::string::npos) << r.run.out;
    EXPECT_TRUE(inside.empty());
}

// Ctrl-C on the terminal goes to the whole foreground group: the host ends
// the demo, the encoder (in a group of its own) finishes a playable video.
TEST(EffectsCapture, CtrlCEndsTheCaptureWithAWholeVideoAndNoTemporaryFile) {
    if (system("command -v ffprobe >/dev/null 2>&1") != 0) GTEST_SKIP() << "no ffprobe";
    // Keeps the watching callback from sending the signal again, and shows afterwards that it was
    // sent at all.
    bool sent = false;
    std::string frames;
    std::set<std::string> made;
    // 60 s at 25 frames a second are 1500 frames, so the run is far from its end when frame 30 is
    // reported.
    EffectRunResult r = runEffects(
        std::string(recording).replace(recording.find("param duration 2"), 16, "param duration 60") +
            "param file out.mkv\nframes 1500\n",
        {}, {},
        [&](const RunFolder& f) {
            made = madeFiles(f);
            frames = command("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames "
                             "-of csv=p=0 '" + f.file("out.mkv") + "'");
        },
        {},
        [&](pid_t group) {
            // The group's number is also the process id of its leader, whose working directory
            // under /proc leads to the run folder. The output is read from the start on each call,
            // so a progress line is found even if later ones have followed.
            std::ifstream out("/proc/" + std::to_string(group) + "/cwd/.stdout");
            std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
            // The blank after 30 keeps "frame 300" from matching.
            if (!sent && text.find("capture: frame 30 ") != std::string::npos) {
                // A negative process id sends the signal to every process in the group, as the
                // terminal does.
                kill(-group, SIGINT);
                sent = true;
            }
        });
    ASSERT_TRUE(sent) << r.run.out;
    EXPECT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_NE(r.run.out.find("capture: wrote out.mkv"), std::string::npos) << r.run.out;
    // atoi turns empty output into 0, so an unreadable video fails this check instead of throwing
    // as std::stoi would.
    EXPECT_GE(std::atoi(frames.c_str()), 30) << frames;
    EXPECT_EQ(made, (std::set<std::string>{"out.mkv"}));
}

TEST(EffectsCapture, AnUnknownQualityIsRefusedWithTheNamesItMayTake) {
    std::set<std::string> made;
    EffectRunResult r = runEffects(recording + "param quality best\nparam file out.mp4\nframes 5\n", {}, {},
                                   [&](const RunFolder& f) { made = madeFiles(f); });
    // A refused setting stops the capture alone; the run itself still ends with status 0.
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_NE(r.run.out.find("capture: refused: the quality 'best' is none of draft, normal or high"), std::string::npos)
        << r.run.out;
    // The refusal has to come before any output or temporary file is created.
    EXPECT_TRUE(made.empty());
}

// A WAV file keeps its sizes in 32 bits. 36000 s at 176400 bytes a second need about 6.35 billion
// bytes, while 4294967295 divided by 176400 gives the 24347 whole seconds named in the message.
TEST(EffectsCapture, SoundLongerThanAWavFileHoldsIsRefused) {
    std::set<std::string> made;
    // Three frames are enough, since the refusal depends on the duration asked for and not on how
    // long the run lasts.
    EffectRunResult r = runEffects(std::string(recording).replace(recording.find("param duration 2"), 16,
                                                                  "param duration 36000") +
                                       "param file out.mp4\nframes 3\n",
                                   {}, {}, [&](const RunFolder& f) { made = madeFiles(f); });
    ASSERT_EQ(r.run.exitStatus, 0) << r.run.out << r.run.err;
    EXPECT_NE(r.run.out.find("capture: refused: 36000 s of sound at 44100 Hz, 2 channels do not fit a WAV file (at most "
                             "24347 s)"),
              std::string::npos)
        << r.run.out;
    EXPECT_TRUE(made.empty());
}

}  // namespace
}  // namespace tarvine::test
