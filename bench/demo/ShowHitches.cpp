// Hitches of the bundled demo as it plays (paced, 640 x 480, offscreen): each
// fps line the host prints marks the start of a frame, so the times between
// them are the frames' lengths, taken from outside. Per run it prints the
// time from the start of the process to the first frame of the show, the
// median and longest frame, how many frames are longer than twice the
// median and than 28 ms, the first frame after loading, and the show times
// of the long frames. Runs come cold (MESA_SHADER_CACHE_DISABLE=true: the
// driver compiles every shader and draw state afresh) and warm (a shader
// cache of the build's own, filled by one run first). A second build folder
// runs in the same turns, so a before and an after come from one run.
//   build/bench/demo_show_hitches [ROUNDS [OTHER_BUILD]]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BundledDemoFolder.h"
#include "HostOnTerminal.h"
#include "Spread.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr double longFrameMs = 28.0;
// The bundled demo's parts: six of 7.68 s, each starting with new effects.
constexpr double partSeconds = 7.68;
constexpr int parts = 6;
// How long after a part's start its first frames count as its start.
constexpr double partStartSeconds = 0.3;

struct Run {
    double startMs = 0;   // process start to the first frame of the show
    std::vector<double> frames;   // milliseconds each
};

struct Host {
    std::string label;
    std::string root;
    std::string cache;   // the warm runs' shader cache
    std::vector<Run> cold, warm;
};

// The bundled demo laid out from BUILD with the fps line switched on.
std::string layOut(const std::string& build, const std::string& name) {
    std::string root = bench::layOutBundledDemo(build, name);
    std::string script = bench::replacedOnce(bench::readText(root + "/demo.xml"), "<options ", "<options showfps=\"on\" ");
    std::ofstream(root + "/hitches.xml") << script;
    return root;
}

// One whole run; false when the demo drew no frames.
bool runOnce(const Host& host, bool cold, Run& run) {
    if (cold) {
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    } else {
        unsetenv("MESA_SHADER_CACHE_DISABLE");
        setenv("MESA_SHADER_CACHE_DIR", host.cache.c_str(), 1);
    }
    Clock::time_point start = Clock::now();
    int terminal = -1;
    pid_t child = bench::startHostOnTerminal(host.root, {"hitches.xml"}, terminal);
    if (child < 0) return false;
    FILE* lines = fdopen(terminal, "r");
    char line[512];
    std::vector<double> marks;   // milliseconds from the start
    while (std::fgets(line, sizeof line, lines) != nullptr) {   // ends with EIO once the child is gone
        if (std::strncmp(line, "fps ", 4) == 0) {
            marks.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    std::fclose(lines);
    int status = 0;
    waitpid(child, &status, 0);
    if (marks.size() < 3) return false;
    run.startMs = marks.front();
    for (size_t i = 1; i < marks.size(); ++i) run.frames.push_back(marks[i] - marks[i - 1]);
    return true;
}

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printRun(const Run& run) {
    double median = medianOf(run.frames);
    double longest = *std::max_element(run.frames.begin(), run.frames.end());
    size_t overTwice = 0, overLong = 0;
    std::string where;
    double at = 0;
    for (double frame : run.frames) {
        if (frame > 2 * median) {
            ++overTwice;
            char text[48];
            std::snprintf(text, sizeof text, " %.0f@%.2fs", frame, at / 1000.0);
            where += text;
        }
        overLong += frame > longFrameMs ? 1 : 0;
        at += frame;
    }
    // The longest frame at each part's start: where first draws land.
    std::string starts;
    for (int part = 0; part < parts; ++part) {
        double from = part * partSeconds * 1000.0, slowest = 0, t = 0;
        for (double frame : run.frames) {
            if (t >= from && t < from + partStartSeconds * 1000.0) slowest = std::max(slowest, frame);
            t += frame;
        }
        char text[24];
        std::snprintf(text, sizeof text, " %.0f", slowest);
        starts += text;
    }
    std::printf("    start %.0f ms, %zu frames, median %.1f ms, longest %.1f ms, first %.1f ms, over 2x median %zu, "
                "over %.0f ms %zu, longest at the part starts%s ms;%s\n",
                run.startMs, run.frames.size(), median, longest, run.frames.front(), overTwice, longFrameMs, overLong,
                starts.c_str(), where.empty() ? " none long" : where.c_str());
}

void summarise(const char* kind, const std::vector<Run>& runs) {
    std::vector<double> starts, longest, firsts, counts;
    for (const Run& run : runs) {
        double median = medianOf(run.frames);
        starts.push_back(run.startMs);
        longest.push_back(*std::max_element(run.frames.begin(), run.frames.end()) / median);
        firsts.push_back(run.frames.front());
        counts.push_back(static_cast<double>(
            std::count_if(run.frames.begin(), run.frames.end(), [&](double f) { return f > 2 * median; })));
    }
    bench::Spread s = bench::spreadOf(starts), l = bench::spreadOf(longest), f = bench::spreadOf(firsts),
                  c = bench::spreadOf(counts);
    std::printf("  %s: start %.0f/%.0f/%.0f ms, longest frame %.2f/%.2f/%.2f x median, first frame %.1f/%.1f/%.1f ms, "
                "frames over 2x median %.0f/%.0f/%.0f (min/median/max)\n",
                kind, s.minimum, s.median, s.maximum, l.minimum, l.median, l.maximum, f.minimum, f.median, f.maximum,
                c.minimum, c.median, c.maximum);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<Host> hosts;
    hosts.push_back({"this build", layOut(TARVINE_BUILD_DIR, "tarvine-show-hitches"), "", {}, {}});
    if (argc > 2) hosts.push_back({argv[2], layOut(argv[2], "tarvine-show-hitches-other"), "", {}, {}});
    for (Host& host : hosts) {
        host.cache = host.root + "-cache";
        std::filesystem::remove_all(host.cache);
        Run seed;
        if (!runOnce(host, false, seed)) {
            std::fprintf(stderr, "%s: the demo drew no frames\n", host.label.c_str());
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (Host& host : hosts) {
            for (bool cold : {true, false}) {
                Run run;
                if (!runOnce(host, cold, run)) {
                    std::fprintf(stderr, "%s: the demo drew no frames\n", host.label.c_str());
                    return 1;
                }
                (cold ? host.cold : host.warm).push_back(run);
                std::printf("%s, round %d, %s:\n", host.label.c_str(), round + 1, cold ? "cold" : "warm");
                printRun(run);
                std::fflush(stdout);
            }
        }
    }
    for (const Host& host : hosts) {
        std::printf("%s, %d rounds:\n", host.label.c_str(), rounds);
        summarise("cold", host.cold);
        summarise("warm", host.warm);
    }
    return 0;
}
