// The bundled demo's cost a frame at 1920 x 1080, unpaced: each frame moves
// the clock 1/30 s on (fixedframerate), a preloaded tick source ends the
// 14 ms wait at its first look, and the music is left out (it would be moved
// to the racing clock every frame). From the first frame to the exit it
// counts the frames (the fps lines), the wall time and the CPU time of the
// whole process (every thread, the renderer's too), and prints milliseconds
// a frame as minimum, median and maximum over the rounds. A second build
// folder runs in the same turns, so a before and an after come from one run.
//   taskset -c 8,9 build/bench/demo_frame_cost [ROUNDS [OTHER_BUILD]]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "BundledDemoFolder.h"
#include "HostOnTerminal.h"
#include "Spread.h"

using Clock = std::chrono::steady_clock;

namespace {

const std::string ownBuild = TARVINE_BUILD_DIR;

struct Host {
    std::string label;
    std::string root;
    std::vector<double> wall, cpu;   // milliseconds a frame
};

std::string layOutUnpacedDemo(const std::string& build, const std::string& name) {
    std::string root = bench::layOutBundledDemo(build, name);
    std::string script = bench::readText(root + "/demo.xml");
    script = bench::replacedOnce(script, "width=\"640\" height=\"480\"", "width=\"1920\" height=\"1080\"");
    script = bench::replacedOnce(script, "<options ", "<options showfps=\"on\" fixedframerate=\"30\" ");
    script = bench::replacedOnce(script, "<music file=\"demo.mod\"/>", "");
    std::ofstream(root + "/unpaced.xml") << script;
    return root;
}

// CPU seconds the process PID has used so far, all its threads.
double cpuSecondsOf(pid_t pid) {
    std::string stat = bench::readText("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0.0;
    // After the name: state, then fields 4.. ; utime and stime are fields 14 and 15.
    unsigned long long user = 0, system = 0;
    const char* fields = stat.c_str() + close + 2;
    for (int field = 3; field < 14 && fields != nullptr; ++field) {
        fields = std::strchr(fields, ' ');
        if (fields != nullptr) ++fields;
    }
    if (fields == nullptr || std::sscanf(fields, "%llu %llu", &user, &system) != 2) return 0.0;
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One whole run in ROOT; false when the demo drew no frames.
bool runOnce(Host& host) {
    int terminal = -1;
    pid_t child = bench::startHostOnTerminal(host.root, {"unpaced.xml"}, terminal);
    if (child < 0) return false;
    FILE* lines = fdopen(terminal, "r");
    char line[512];
    size_t frames = 0;
    Clock::time_point first, last;
    double cpuAtFirst = 0.0;
    while (std::fgets(line, sizeof line, lines) != nullptr) {   // ends with EIO once the child is gone
        if (std::strncmp(line, "fps ", 4) != 0) continue;
        last = Clock::now();
        if (frames++ == 0) {
            first = last;
            cpuAtFirst = cpuSecondsOf(child);
        }
    }
    std::fclose(lines);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (frames < 2) return false;
    double cpu = bench::cpuSeconds(usage);
    host.wall.push_back(std::chrono::duration<double, std::milli>(last - first).count() / static_cast<double>(frames - 1));
    host.cpu.push_back((cpu - cpuAtFirst) * 1000.0 / static_cast<double>(frames));
    std::printf("%s: %zu frames\n", host.label.c_str(), frames);
    std::fflush(stdout);
    return true;
}

void print(const char* what, const std::vector<double>& values) {
    bench::Spread s = bench::spreadOf(values);
    std::printf("    %-22s %7.2f %7.2f %7.2f\n", what, s.minimum, s.median, s.maximum);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<Host> hosts = {{"tarvine", layOutUnpacedDemo(ownBuild, "tarvine-frame-cost"), {}, {}}};
    if (argc > 2) {
        hosts.push_back({std::string("tarvine of ") + argv[2], layOutUnpacedDemo(argv[2], "tarvine-frame-cost-b"), {}, {}});
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("LD_PRELOAD", (ownBuild + "/bench/libdemo_unpaced_ticks.so").c_str(), 1);
    for (int round = 0; round < rounds; ++round) {
        for (Host& host : hosts) {
            if (!runOnce(host)) {
                std::fprintf(stderr, "%s drew no frames\n", host.label.c_str());
                return 1;
            }
        }
    }
    std::printf("the bundled demo at 1920 x 1080, unpaced, %d rounds in turns (ms a frame: min / median / max)\n", rounds);
    for (const Host& host : hosts) {
        std::printf("  %s\n", host.label.c_str());
        print("wall", host.wall);
        print("CPU, every thread", host.cpu);
    }
    return 0;
}
