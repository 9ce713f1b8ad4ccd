// Capture throughput: the bundled demo captured through ffmpeg at a given
// size (1920 x 1080 unless told) and rate (30), a few times over. For each
// run the frames written a second, from the first progress update of the
// capture to its "capture: wrote" line (so the encoder's last frames count),
// the CPU time a frame (host and encoder) and the video's size; then the
// minimum, median and maximum over the runs and their ratio to real time
// (the capture rate). Pin it to the cores it
// may use, the host and ffmpeg inherit that:
//     taskset -c 0-3 build/bench/capture_throughput [--repeat N] [--size WxH] [--rate N] [--build DIR] [SWITCH ...]
// --build times another build folder's host and modules (an older commit's,
// for a figure before and after). Further switches go to tarvine as they
// stand (--quality draft, ...). Its standard output is a pseudo-terminal, so
// each progress update arrives when it is printed.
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
#include <string>
#include <vector>

#include "BundledDemoFolder.h"
#include "HostOnTerminal.h"

using Clock = std::chrono::steady_clock;

namespace {

struct Run {
    bool ok = false;
    double writtenFps = 0;
    double wallSeconds = 0;
    double cpuSeconds = 0;   // the host's and the encoder's, user and system
    unsigned frames = 0;
    uintmax_t videoBytes = 0;
};

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Reads the host's output as it arrives: the time and frame of the first
// progress update, the time of the closing line and its frame count.
Run captureOnce(const std::vector<std::string>& arguments) {
    Run run;
    std::filesystem::remove("capture.mkv");
    Clock::time_point start = Clock::now();
    int terminal = -1;
    pid_t child = bench::startHostOnTerminal(".", arguments, terminal);
    if (child < 0) return run;
    std::string text;
    size_t scanned = 0;
    double firstAt = -1, wroteAt = -1;
    unsigned firstFrame = 0;
    char buffer[4096];
    ssize_t got;
    while ((got = read(terminal, buffer, sizeof buffer)) > 0) {   // EIO once the child is gone
        double now = secondsSince(start);
        text.append(buffer, static_cast<size_t>(got));
        if (firstAt < 0) {
            size_t at = text.find("capture: frame ", scanned);
            if (at != std::string::npos) {
                firstAt = now;
                firstFrame = static_cast<unsigned>(std::atoi(text.c_str() + at + 15));
            }
        }
        size_t wrote = text.find("capture: wrote ", scanned);
        if (wroteAt < 0 && wrote != std::string::npos && text.find(" frames", wrote) != std::string::npos) {
            wroteAt = now;
            size_t open = text.find('(', wrote);
            if (open != std::string::npos) run.frames = static_cast<unsigned>(std::atoi(text.c_str() + open + 1));
        }
        scanned = text.size() > 64 ? text.size() - 64 : 0;
    }
    close(terminal);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);   // the encoder is the host's child, waited for by it: counted in
    run.cpuSeconds = bench::cpuSeconds(usage);
    run.wallSeconds = secondsSince(start);
    std::error_code error;
    run.videoBytes = std::filesystem::file_size("capture.mkv", error);
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && firstAt >= 0 && wroteAt > firstAt &&
             run.frames > firstFrame && !error;
    if (run.ok) run.writtenFps = (run.frames - firstFrame) / (wroteAt - firstAt);
    if (!run.ok) std::fprintf(stderr, "the capture failed (status %d):\n%s\n", status, text.c_str());
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = 5;
    std::string width = "1920", height = "1080", rate = "30", build = TARVINE_BUILD_DIR;
    std::vector<std::string> extra;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--repeat" && i + 1 < argc) {
            repeats = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--size" && i + 1 < argc && std::strchr(argv[i + 1], 'x') != nullptr) {
            std::string size = argv[++i];
            width = size.substr(0, size.find('x'));
            height = size.substr(size.find('x') + 1);
        } else if (a == "--rate" && i + 1 < argc) {
            rate = argv[++i];
        } else if (a == "--build" && i + 1 < argc) {
            build = argv[++i];
        } else {
            extra.push_back(a);
        }
    }
    std::string root = bench::layOutBundledDemo(build, "tarvine-capture-throughput");
    std::ofstream(root + "/capture.xml") << bench::replacedOnce(bench::readText(root + "/demo.xml"),
                                                                "width=\"640\" height=\"480\"",
                                                                "width=\"" + width + "\" height=\"" + height + "\"");
    if (chdir(root.c_str()) != 0) return 1;
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<std::string> arguments = {"capture.xml", "--capture", "capture.mkv", "--rate", rate};
    arguments.insert(arguments.end(), extra.begin(), extra.end());

    std::printf("capture of the bundled demo at %s x %s, %s frames a second\n", width.c_str(), height.c_str(),
                rate.c_str());
    std::printf("run  frames  written_fps  ratio_to_real_time  wall_s  cpu_ms_per_frame  video_bytes\n");
    std::vector<double> fps;
    for (int r = 1; r <= repeats; ++r) {
        Run run = captureOnce(arguments);
        if (!run.ok) return 1;
        fps.push_back(run.writtenFps);
        std::printf("%3d  %6u  %11.1f  %18.2f  %6.1f  %16.1f  %11ju\n", r, run.frames, run.writtenFps,
                    run.writtenFps / std::atof(rate.c_str()), run.wallSeconds, run.cpuSeconds * 1000.0 / run.frames,
                    run.videoBytes);
        std::fflush(stdout);
    }
    std::sort(fps.begin(), fps.end());
    double median = fps.size() % 2 ? fps[fps.size() / 2] : (fps[fps.size() / 2 - 1] + fps[fps.size() / 2]) / 2;
    double anchor = std::atof(rate.c_str());
    std::printf("written fps: min %.1f  median %.1f  max %.1f\n", fps.front(), median, fps.back());
    std::printf("ratio to real time (%s fps): min %.2f  median %.2f  max %.2f\n", rate.c_str(), fps.front() / anchor,
                median / anchor, fps.back() / anchor);
    std::filesystem::current_path("/");
    std::filesystem::remove_all(root);
    return 0;
}
