// Start-up against its anchor: from the exec of a program to its first
// presented frame, the bare SDL2 + GL program against the real tarvine
// playing the bundled demo in a run folder of its own (SDL's offscreen
// driver, dummy audio). A preloaded library notes the time of the first
// SDL_GL_SwapWindow and ends the process there. The two run in turns;
// prints minimum, median and maximum of each and the ratio of the medians.
//   taskset -c 6,7 build/bench/startup_bench [ROUNDS]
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

extern char** environ;
namespace fs = std::filesystem;

namespace {

const std::string build = TARVINE_BUILD_DIR;

long long monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::string layOutRunFolder() {
    std::string root = (fs::temp_directory_path() / "tarvine-startup-bench").string();
    fs::remove_all(root);
    fs::create_directories(root + "/fx");
    fs::copy_file(build + "/tarvine", root + "/tarvine");
    fs::copy_file(build + "/libtarvine_platform.so", root + "/libtarvine_platform.so");
    for (const auto& entry : fs::directory_iterator(build + "/fx")) {
        if (entry.path().extension() == ".dll") {
            fs::copy_file(entry.path(), root + "/fx/" + entry.path().filename().string());
        }
    }
    fs::copy(build + "/data", root + "/data", fs::copy_options::recursive);
    fs::copy_file(build + "/demo.xml", root + "/demo.xml");
    return root;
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

struct Spread {
    double minimum, median, maximum;
};

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    std::string root = layOutRunFolder();
    if (chdir(root.c_str()) != 0) {
        return 1;
    }
    const std::string stamp = root + "/first-present";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TARVINE_FIRST_PRESENT", stamp.c_str(), 1);
    setenv("LD_PRELOAD", (build + "/bench/libstartup_first_present.so").c_str(), 1);
    std::vector<double> bare, host;
    for (int round = 0; round < rounds; ++round) {
        double anchor = timeToFirstPresent(build + "/bench/startup_bare_window", {}, stamp);
        double ours = timeToFirstPresent(root + "/tarvine", {"demo.xml"}, stamp);
        if (anchor < 0 || ours < 0) {
            std::fprintf(stderr, "a program ended without presenting (bare %.1f, tarvine %.1f)\n", anchor, ours);
            return 1;
        }
        bare.push_back(anchor);
        host.push_back(ours);
    }
    Spread a = spreadOf(bare);
    Spread b = spreadOf(host);
    std::printf("exec to first present, %d rounds in turns (ms: min / median / max)\n", rounds);
    std::printf("  bare SDL2 + GL   %7.1f %7.1f %7.1f\n", a.minimum, a.median, a.maximum);
    std::printf("  tarvine          %7.1f %7.1f %7.1f\n", b.minimum, b.median, b.maximum);
    std::printf("  ratio of medians %.2f\n", b.median / a.median);
    return 0;
}
