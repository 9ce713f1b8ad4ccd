// RunSwitches: the switches after the script name on the command line (the
// table below), read from the kernel's control interface, which hands on the
// arguments. The host's --help prints the same table.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace demoxml {

struct SwitchHelp {
    const char* spelling;
    const char* what;
};

inline constexpr SwitchHelp runSwitches[] = {
    {"--start T", "begin at demo time T (0 to the end time), the music in step"},
    {"--loop A B", "play the range A to B over and over"},
    {"--shot T FILE.png", "draw the single frame at T into FILE.png, without a window, and end"},
    {"--capture FILE", "record the demo into FILE (in place of the script's <capture> file)"},
    {"--rate N", "frames a second of that capture, 1 to 240"},
    {"--quality Q", "the encoder's quality for that capture: draft, normal or high"},
    {"--sync HOST:PORT", "connect to a sync editor there (in place of the script's <sync>)"},
    {"--overlay", "show the overlay from the start (F2 toggles it)"},
};

struct Shot {
    float time = 0.0f;
    std::string file;
};

struct RunSwitches {
    std::optional<float> start;
    std::optional<std::pair<float, float>> loop;
    std::optional<Shot> shot;
    std::optional<std::string> sync;
    std::optional<std::string> capture;
    std::optional<int32_t> rate;
    std::optional<std::string> quality;
    bool overlay = false;   // --overlay: the overlay shown from the start (also in a --shot)
};

// The switches of these arguments; every problem is one line in `errors`.
RunSwitches readSwitches(const std::vector<std::string>& arguments, std::vector<std::string>& errors);

// The help text listing the switches, for messages.
std::string switchUsage();

}  // namespace demoxml
