// DemoRun: the bundled demo in a run folder laid out as script/demo lays out
// run/ (tarvine, fx/, data/, the script), played headless with a capture
// element added to its script, as script/demo --capture does.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/RunFolder.h"

namespace tarvine::test {

struct DemoSettings {
    int width = 160;               // a small window keeps the software renderer quick
    int height = 120;
    int rate = 10;                 // frames a second of the capture
    std::string captureFile = "demo.mkv";
    std::map<std::string, std::string> environment;
};

// The bundled script with the display size replaced and a <capture> added.
std::string demoScript(const DemoSettings& settings);

// Runs the demo; `inspect` sees the run folder before it is removed.
RunResult runDemo(const DemoSettings& settings, const std::function<void(const RunFolder&)>& inspect);

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
};

bool readPng(const std::string& path, Image& image);
bool writePng(const std::string& path, const Image& image);

}  // namespace tarvine::test
