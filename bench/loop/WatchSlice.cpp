// What watching the files the show read costs a frame: a thousand texture
// files heard as read, then the driver's AssetWatch polled once a frame, as
// the driver does after each frame; prints the time of one poll.
//   build/bench/watch_slice [FILES]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "AssetFiles.h"
#include "demoxml/AssetWatch.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
    fs::path root = fs::temp_directory_path() / ("tarvine-watch-slice-" + std::to_string(getpid()));
    fs::create_directories(root);
    demoxml::AssetWatch watch;
    watch.start();
    for (int i = 0; i < files; ++i) {
        std::string path = (root / ("texture" + std::to_string(i) + ".png")).string();
        std::ofstream(path) << "not read";
        TarvineFileRead(path.c_str(), nullptr);
    }
    bool full = false;
    watch.poll(full);   // takes them in
    const int frames = 2000;
    auto start = std::chrono::steady_clock::now();
    size_t saved = 0;
    for (int f = 0; f < frames; ++f) saved += watch.poll(full).size();
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    std::printf("watch slice  %zu files watched, %zu looked at a frame: %.3f ms a frame (%zu saves seen)\n",
                watch.size(), std::min<size_t>(watch.size(), demoxml::AssetWatch::sliceSize), ms, saved);
    watch.stop();
    fs::remove_all(root);
    return 0;
}
