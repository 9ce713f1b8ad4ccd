// Whole-run figures of the bundled demo: it runs in a run folder of its own
// with the fps line switched on, and the times of those lines on standard
// output give the time to the first presented frame and the frame rates;
// the kernel's account of the finished child gives its peak memory. Its
// standard output is a pseudo-terminal, so each line arrives when printed.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BundledDemoFolder.h"
#include "HostOnTerminal.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string layOutRunFolder(double seconds) {
    std::string root = bench::layOutBundledDemo(TARVINE_BUILD_DIR, "tarvine-demo-figures");
    std::string script = bench::replacedOnce(bench::readText(root + "/demo.xml"), "<options ", "<options showfps=\"on\" ");
    if (seconds > 0) {
        script = bench::replacedOnce(script, "<timeline end=\"46\">", "<timeline end=\"" + std::to_string(seconds) + "\">");
    }
    std::ofstream(root + "/figures.xml") << script;
    return root;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
    std::string root = layOutRunFolder(seconds);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    Clock::time_point start = Clock::now();
    int terminal = -1;
    pid_t child = bench::startHostOnTerminal(root, {"figures.xml"}, terminal);
    if (child < 0) return 1;

    // Every fps line is one frame about to be presented.
    std::vector<double> frameTimes;   // seconds from the start of the process
    FILE* lines = fdopen(terminal, "r");
    char line[512];
    while (std::fgets(line, sizeof line, lines) != nullptr) {   // ends with EIO once the child is gone
        if (std::strncmp(line, "fps ", 4) == 0) {
            frameTimes.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
    }
    std::fclose(lines);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    if (frameTimes.size() < 2) {
        std::fprintf(stderr, "the demo drew no frames (status %d)\n", status);
        return 1;
    }

    double first = frameTimes.front();
    double span = frameTimes.back() - first;
    std::printf("time to the first presented frame: %.0f ms\n", first * 1000.0);
    std::printf("frames: %zu in %.2f s: %.1f frames a second at 640 x 480\n", frameTimes.size(), span,
                static_cast<double>(frameTimes.size() - 1) / span);
    const double part = 7.68;
    for (int p = 0; p * part < span; ++p) {
        size_t count = 0;
        double slowest = 0;
        for (size_t i = 1; i < frameTimes.size(); ++i) {
            double at = frameTimes[i] - first;
            if (at >= p * part && at < (p + 1) * part) {
                ++count;
                slowest = std::max(slowest, frameTimes[i] - frameTimes[i - 1]);
            }
        }
        std::printf("  part %d: %.1f frames a second, slowest frame %.1f ms\n", p + 1,
                    static_cast<double>(count) / std::min(part, span - p * part), slowest * 1000.0);
    }
    std::printf("peak memory (resident): %.1f MiB\n", static_cast<double>(usage.ru_maxrss) / 1024.0);
    std::printf("exit status: %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
