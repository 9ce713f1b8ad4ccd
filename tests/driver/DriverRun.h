// DriverRun: a run folder with the real driver as fx/demoxml.dll and the
// probe test module as fx/probe.dll, a script written into it and the real
// tarvine run there; the probe's log lines read back.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/RunFolder.h"

namespace tarvine::test {

inline const std::string builtDriver = std::string(TARVINE_BUILD_DIR) + "/fx/demoxml.dll";

struct Render {
    std::string effect;
    float time;
    float step;
    float music;
    float value;   // the probe's parameters as the frame drew them
    unsigned on;
};

class DriverRun : public ::testing::Test {
protected:
    DriverRun() {
        folder.installModule(builtDriver);
        folder.installTestModule("driverprobe.dll", "probe.dll");
    }

    // Runs script.txt with these switches after the script name.
    RunResult run(const std::string& script, const std::vector<std::string>& switches = {}) {
        folder.writeFile("script.txt", script);
        std::vector<std::string> arguments;
        if (!switches.empty()) {
            arguments.push_back("script.txt");
            arguments.insert(arguments.end(), switches.begin(), switches.end());
        }
        RunResult result = folder.run(arguments, {}, 30);
        log = folder.readFile("log.txt");
        return result;
    }

    bool logHas(const std::string& text) const { return log.find(text) != std::string::npos; }

    // The renders of the show: those of the rehearsal while it loaded are left out.
    std::vector<Render> renders() const {
        std::vector<Render> found;
        size_t rehearsed = log.find("rehearsal: ");
        for (const std::string& line : splitLines(rehearsed == std::string::npos ? log : log.substr(rehearsed))) {
            char name[64];
            Render r;
            if (std::sscanf(line.c_str(), "probe render %63s %f step %f music %f value %f on %u", name, &r.time, &r.step,
                            &r.music, &r.value, &r.on) == 6) {
                r.effect = name;
                found.push_back(r);
            }
        }
        return found;
    }

    RunFolder folder;
    std::string log;
};

inline constexpr const char* probeModule = "<module file=\"fx/probe.dll\"/>\n";

}  // namespace tarvine::test
