// EffectRun: runs effect modules of the library in a real tarvine through
// the effect test driver, and reads back the pictures it dumped.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/RunFolder.h"

namespace tarvine::test {

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;   // ARGB

    bool empty() const { return pixels.empty(); }
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Pixels whose red, green or blue is above the threshold.
    size_t litPixels(uint32_t threshold = 24) const;
};

inline int red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
inline int green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
inline int blue(uint32_t c) { return static_cast<int>(c & 0xFF); }
// Largest difference of the red, green and blue channels.
int colourDistance(uint32_t a, uint32_t b);

// A PNG file (a captured frame, a --shot still) as ARGB pixels; empty when it
// does not decode.
Picture readPngPicture(const std::string& path);

struct EffectRunResult {
    RunResult run;
    std::string driverReport;      // problems the driver met (empty when none)
    std::vector<Picture> dumps;    // in the order of the dump commands
};

// effects.txt lines that load every module of the library.
inline constexpr const char* libraryModules =
    "module fx/background.dll\nmodule fx/image.dll\nmodule fx/plasma.dll\nmodule fx/particles.dll\n"
    "module fx/object.dll\nmodule fx/feedback.dll\nmodule fx/text.dll\nmodule fx/spectrum.dll\n"
    "module fx/template.dll\nmodule fx/flash.dll\nmodule fx/loadingbar.dll\n";

// Every library module, then a black background in bank 0 under the effects.
inline std::string onBlack(const std::string& effects) {
    return std::string(libraryModules) + "effect background black 0\nparam top #000000\nparam gradient 0\n" + effects;
}

// A run folder with tarvine, the built library modules in fx/ and the
// generated data in data/; `config` is the driver's effects.txt. `inspect`
// sees the run folder after the run, before it is removed; `watch`, when
// given, sees tarvine's process (a group of its own) while it runs.
EffectRunResult runEffects(const std::string& config, const std::vector<uint32_t>& dumpFrames,
                           const std::map<std::string, std::string>& environment = {},
                           const std::function<void(const RunFolder&)>& inspect = {},
                           const std::function<void(RunFolder&)>& prepare = {},
                           const std::function<void(pid_t)>& watch = {});

}  // namespace tarvine::test
