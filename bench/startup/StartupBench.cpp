// Start-up against its anchor: from the exec of a program to its first
// presented frame, the bare SDL2 + GL program against the real tarvine
// playing the bundled demo in a run folder of its own (SDL's offscreen
// driver, dummy audio). A preloaded library notes the time of the first
// SDL_GL_SwapWindow and ends the process there. The two run in turns;
// prints minimum, median and maximum of each and the ratio of the medians.
// A second build folder (another checkout's build, say the one before a
// change) runs in the same turns, so both ratios come from one run.
//   taskset -c 6,7 build/bench/startup_bench [ROUNDS [OTHER_BUILD]]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BundledDemoFolder.h"
#include "Spread.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string ownBuild = TARVINE_BUILD_DIR;

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds from the spawn to the first present; negative when the
// program ended without presenting.
double timeToFirstPresent(const std::string& program, const std::vector<std::string>& arguments,
                          const std::string& stamp) {
    fs::remove(stamp);
    std::vector<char*> argv;
    std::vector<std::string> all = arguments;
    all.insert(all.begin(), program);
    for (std::string& text : all) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    long long start = monotonicNanoseconds();
    pid_t child = 0;
    int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        return -1.0;
    }
    int status = 0;
    waitpid(child, &status, 0);
    long long presented = 0;
    std::ifstream(stamp) >> presented;
    return presented > 0 ? static_cast<double>(presented - start) * 1e-6 : -1.0;
}

struct Host {
    std::string label;
    std::string root;
    std::vector<double> times;
};

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    std::vector<Host> hosts = {{"tarvine", bench::layOutBundledDemo(ownBuild, "tarvine-startup-bench"), {}}};
    if (argc > 2) {
        hosts.push_back({std::string("tarvine of ") + argv[2], bench::layOutBundledDemo(argv[2], "tarvine-startup-bench-b"), {}});
    }
    const std::string stamp = (fs::temp_directory_path() / "tarvine-startup-bench-stamp").string();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TARVINE_FIRST_PRESENT", stamp.c_str(), 1);
    setenv("LD_PRELOAD", (ownBuild + "/bench/libstartup_first_present.so").c_str(), 1);
    std::vector<double> bare;
    for (int round = 0; round < rounds; ++round) {
        double anchor = timeToFirstPresent(ownBuild + "/bench/startup_bare_window", {}, stamp);
        if (anchor < 0) {
            std::fprintf(stderr, "the bare program ended without presenting\n");
            return 1;
        }
        bare.push_back(anchor);
        for (Host& host : hosts) {
            if (chdir(host.root.c_str()) != 0) {
                return 1;
            }
            double ours = timeToFirstPresent(host.root + "/tarvine", {"demo.xml"}, stamp);
            if (ours < 0) {
                std::fprintf(stderr, "%s ended without presenting\n", host.label.c_str());
                return 1;
            }
            host.times.push_back(ours);
        }
    }
    bench::Spread a = bench::spreadOf(bare);
    std::printf("exec to first present, %d rounds in turns (ms: min / median / max)\n", rounds);
    std::printf("  %-40s %7.1f %7.1f %7.1f\n", "bare SDL2 + GL", a.minimum, a.median, a.maximum);
    for (const Host& host : hosts) {
        bench::Spread b = bench::spreadOf(host.times);
        std::printf("  %-40s %7.1f %7.1f %7.1f  ratio of medians %.2f\n", host.label.c_str(), b.minimum, b.median,
                    b.maximum, b.median / a.median);
    }
    return 0;
}
