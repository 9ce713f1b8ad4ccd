// The change-and-look figure: how long a demo maker waits from saving a
// change to seeing it. A real tarvine plays a small script in a run folder
// of its own (SDL's offscreen driver, a 160 x 120 window, measured frame
// times); fx/watch.dll notes the monotonic time of every frame whose picture
// changed, read back before it is presented. Each round saves a change and
// waits for the first frame that shows it:
//   script edit   the background's colour changed in the script (saved as
//                 editors do: a new file renamed over the old)
//   module swap   fx/swatch.dll replaced by the other of two builds that
//                 fill the middle red or green
// Then the bundled demo plays at 640 x 480 with a shader effect of its own
// (data/effects/patch.fx: a small square near the top-left corner, its
// colour from the file times a texture's) and fx/watch.dll last:
//   shader edit   the colour in patch.fx changed and saved
//   texture swap  the texture's file replaced by a picture of another colour
// and, for the shader edits, the longest frame from the save to the frame
// that shows it, against the median frame of the whole run and against the
// longest frame of the idle 200 ms before each save (the machine's noise).
// The figure is the median of the rounds, with the fastest and the slowest.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string build = TARVINE_BUILD_DIR;
const char* const colours[] = {"#2040A0", "#A04020"};
const char* const seenColours[] = {"2040A0", "A04020"};

int64_t monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::string script(int colour) {
    return std::string("<demo><display width=\"160\" height=\"120\"/>\n"
                       "<module file=\"fx/background.dll\"/><module file=\"fx/swatch.dll\"/><module file=\"fx/watch.dll\"/>\n"
                       "<effect class=\"background\" name=\"bg\" bank=\"0\"><param name=\"gradient\" value=\"off\"/>"
                       "<param name=\"top\" value=\"") +
           colours[colour] + "\"/></effect>\n"
                             "<effect class=\"swatch\" name=\"sw\" bank=\"1\"/><effect class=\"watch\" name=\"w\" bank=\"3\"/>\n"
                             "</demo>\n";
}

void saveAs(const std::string& path, const std::string& contents) {
    { std::ofstream(path + ".new", std::ios::binary) << contents; }
    fs::rename(path + ".new", path);
}

void copyAs(const std::string& from, const std::string& path) {
    fs::copy_file(from, path + ".new", fs::copy_options::overwrite_existing);
    fs::rename(path + ".new", path);
}

// The time of the first line of seen.txt after `lines` lines whose colour
// field `field` (1 corner, 2 middle) is `wanted`; -1 after ten seconds.
int64_t waitForColour(const std::string& file, size_t& lines, int field, const std::string& wanted) {
    for (int tries = 0; tries < 10000; ++tries) {
        std::ifstream in(file);
        std::vector<std::string> all;
        for (std::string line; std::getline(in, line);) all.push_back(line);
        for (size_t i = lines; i < all.size(); ++i) {
            std::istringstream words(all[i]);
            long long at;
            std::string corner, middle;
            words >> at >> corner >> middle;
            if ((field == 1 ? corner : middle) == wanted) {
                lines = i + 1;
                return at;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
}

// The bundled demo with the patch and the watch, their entries first in bank 3.
std::string demoWithPatch() {
    std::ifstream in(build + "/demo.xml");
    std::string demo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t timeline = demo.find("<timeline");
    size_t opened = demo.find('>', timeline) + 1;
    demo.insert(opened, "\n<enter time=\"0\" effect=\"patch\" bank=\"3\"/><enter time=\"0\" effect=\"w\" bank=\"3\"/>\n");
    demo.insert(timeline, "<module file=\"fx/watch.dll\"/>\n<effect class=\"fx.patch\" name=\"patch\" bank=\"none\"/>\n"
                          "<effect class=\"watch\" name=\"w\" bank=\"none\"><param name=\"frames\" value=\"on\"/></effect>\n");
    return demo;
}

const char* const patchColours[] = {"1, 1, 1, 1", "1, 1, 0, 1"};

std::string patchFx(int colour) {
    return std::string("texture Picture <string ResourceName = \"data/textures/patch.tga\";>;\n"
                       "sampler At = sampler_state { Texture = <Picture>; };\n"
                       "float4 Colour = {") +
           patchColours[colour] +
           "};\n"
           "float4 F(float2 uv : TEXCOORD0) : COLOR {\n"
           "    clip(0.03 - max(abs(uv.x - 0.125), abs(uv.y - 0.125)));\n"
           "    return Colour * tex2D(At, float2(0.5, 0.5));\n"
           "}\n"
           "technique T { pass P { PixelShader = compile ps_2_0 F(); } }\n";
}

// A solid 2 x 2 picture, an uncompressed TGA.
std::string solidTga(uint8_t r, uint8_t g, uint8_t b) {
    std::string tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0x20};
    for (int i = 0; i < 4; ++i) tga += {static_cast<char>(b), static_cast<char>(g), static_cast<char>(r)};
    return tga;
}

std::vector<int64_t> frameTimes(const std::string& file) {
    std::ifstream in(file);
    std::vector<int64_t> times;
    for (long long t; in >> t;) times.push_back(t);
    return times;
}

pid_t start(const std::string& root, std::vector<char*> arguments) {
    pid_t child = 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, root.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    arguments.push_back(nullptr);
    if (posix_spawn(&child, "./tarvine", &actions, nullptr, arguments.data(), environ) != 0) {
        std::fprintf(stderr, "change_and_look: tarvine does not start\n");
        return -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

void stop(pid_t child) {
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

// The longest frame that ended after `from` and began before `to`.
int64_t longestFrame(const std::vector<int64_t>& frames, int64_t from, int64_t to) {
    int64_t longest = 0;
    for (size_t i = 1; i < frames.size(); ++i) {
        if (frames[i] > from && frames[i - 1] <= to) longest = std::max(longest, frames[i] - frames[i - 1]);
    }
    return longest;
}

void report(const char* what, std::vector<double> times) {
    if (times.empty()) {
        std::printf("%-12s no round saw its change\n", what);
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("%-12s median %6.1f ms   fastest %6.1f ms   slowest %6.1f ms   (%zu rounds)\n", what,
                times[times.size() / 2], times.front(), times.back(), times.size());
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::string root = (fs::temp_directory_path() / ("tarvine-change-and-look-" + std::to_string(getpid()))).string();
    fs::create_directories(root + "/fx");
    fs::copy_file(build + "/tarvine", root + "/tarvine");
    fs::copy_file(build + "/libtarvine_platform.so", root + "/libtarvine_platform.so");
    fs::copy_file(build + "/tarvine-shader-worker", root + "/tarvine-shader-worker");
    fs::copy_file(build + "/fx/demoxml.dll", root + "/fx/demoxml.dll");
    fs::copy_file(build + "/fx/background.dll", root + "/fx/background.dll");
    fs::copy_file(build + "/bench/modules/watch.dll", root + "/fx/watch.dll");
    const std::string builds[] = {build + "/bench/modules/swatch_red.dll", build + "/bench/modules/swatch_green.dll"};
    fs::copy_file(builds[0], root + "/fx/swatch.dll");
    saveAs(root + "/script.txt", script(0));

    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    pid_t child = start(root, {const_cast<char*>("./tarvine")});
    if (child < 0) {
        return 1;
    }
    std::string seen = root + "/seen.txt";
    size_t lines = 0;
    if (waitForColour(seen, lines, 1, seenColours[0]) < 0) {
        std::fprintf(stderr, "change_and_look: the show never drew its first frame\n");
    }
    std::vector<double> edits, swaps;
    for (int round = 0; round < rounds; ++round) {
        int next = (round + 1) % 2;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));   // apart from the last change
        int64_t saved = monotonicNanoseconds();
        saveAs(root + "/script.txt", script(next));
        int64_t shown = waitForColour(seen, lines, 1, seenColours[next]);
        if (shown > 0) edits.push_back(static_cast<double>(shown - saved) / 1e6);

        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        saved = monotonicNanoseconds();
        copyAs(builds[next], root + "/fx/swatch.dll");
        shown = waitForColour(seen, lines, 2, next == 0 ? "FF0000" : "00FF00");
        if (shown > 0) swaps.push_back(static_cast<double>(shown - saved) / 1e6);
    }
    stop(child);
    report("script edit", edits);
    report("module swap", swaps);

    // The bundled demo, looping its fourth part, with the patch.
    for (const char* module : {"loadingbar", "flash", "image", "plasma", "tunnel", "particles", "object", "feedback",
                               "text", "spectrum", "fx"}) {
        fs::copy_file(build + "/fx/" + module + ".dll", root + "/fx/" + module + ".dll", fs::copy_options::overwrite_existing);
    }
    fs::copy(build + "/data", root + "/data", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    saveAs(root + "/data/textures/patch.tga", solidTga(255, 255, 255));
    saveAs(root + "/data/effects/patch.fx", patchFx(0));
    saveAs(root + "/demo.xml", demoWithPatch());
    fs::remove(seen);
    lines = 0;
    child = start(root, {const_cast<char*>("./tarvine"), const_cast<char*>("demo.xml"), const_cast<char*>("--loop"),
                         const_cast<char*>("23.1"), const_cast<char*>("30.5")});
    if (child < 0 || waitForColour(seen, lines, 1, "FFFFFF") < 0) {
        std::fprintf(stderr, "change_and_look: the demo never drew its patch\n");
    }
    std::vector<double> shaderEdits, textureSwaps, longestFrames, idleLongestFrames;
    const char* const seenPatch[] = {"FFFFFF", "FFFF00"};
    const std::string textures[] = {solidTga(255, 255, 255), solidTga(0, 255, 0)};
    const char* const seenTextures[] = {"FFFF00", "00FF00"};   // the yellow colour times white, then green
    for (int round = 0; round < rounds; ++round) {
        int next = (round + 1) % 2;
        int64_t idle = monotonicNanoseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int64_t saved = monotonicNanoseconds();
        saveAs(root + "/data/effects/patch.fx", patchFx(next));
        int64_t shown = waitForColour(seen, lines, 1, seenPatch[next]);
        if (shown > 0) {
            shaderEdits.push_back(static_cast<double>(shown - saved) / 1e6);
            std::vector<int64_t> frames = frameTimes(root + "/frames.txt");
            longestFrames.push_back(static_cast<double>(longestFrame(frames, saved, shown)) / 1e6);
            // The same figure over the idle stretch before the save: what the machine's own noise gives.
            idleLongestFrames.push_back(static_cast<double>(longestFrame(frames, idle, saved)) / 1e6);
        }
        if (next == 1) {   // yellow: the texture's green shows through
            for (int t : {1, 0}) {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                saved = monotonicNanoseconds();
                saveAs(root + "/data/textures/patch.tga", textures[t]);
                shown = waitForColour(seen, lines, 1, t == 1 ? "00FF00" : seenTextures[0]);
                if (shown > 0) textureSwaps.push_back(static_cast<double>(shown - saved) / 1e6);
            }
        }
    }
    stop(child);
    std::vector<int64_t> frames = frameTimes(root + "/frames.txt");
    std::vector<double> intervals;
    for (size_t i = 1; i < frames.size(); ++i) intervals.push_back(static_cast<double>(frames[i] - frames[i - 1]) / 1e6);
    std::sort(intervals.begin(), intervals.end());
    report("shader edit", shaderEdits);
    report("texture swap", textureSwaps);
    report("swap frame", longestFrames);
    report("idle frame", idleLongestFrames);
    if (!intervals.empty()) {
        std::printf("%-12s median %6.1f ms over %zu frames of the demo\n", "frame", intervals[intervals.size() / 2],
                    intervals.size());
    }
    fs::remove_all(root);
    return 0;
}
