#include "RunSwitches.h"

#include "Values.h"

namespace demoxml {
namespace {

constexpr float longestTime = 1e7f;

class SwitchReader {
public:
    SwitchReader(const std::vector<std::string>& arguments, std::vector<std::string>& errors)
        : arguments(arguments), errors(errors) {}

    // The next argument as a demo time, or nothing (with an error) when it is missing or no time.
    std::optional<float> time(const std::string& name) {
        std::optional<std::string> text = word(name);
        if (!text) return std::nullopt;
        std::optional<float> value = parseFloat(*text);
        if (!value || *value < 0.0f || *value > longestTime) {
            errors.push_back(name + " takes a time in seconds from 0, not '" + shortened(*text) + "'");
            return std::nullopt;
        }
        return value;
    }

    std::optional<std::string> word(const std::string& name) {
        if (next >= arguments.size()) {
            errors.push_back(name + " needs a value; " + switchUsage());
            return std::nullopt;
        }
        return arguments[next++];
    }

    bool done() const { return next >= arguments.size(); }
    std::string take() { return arguments[next++]; }

private:
    const std::vector<std::string>& arguments;
    std::vector<std::string>& errors;
    size_t next = 0;
};

bool endsWithPng(const std::string& file) {
    return file.size() > 4 && equalsIgnoringCase(std::string_view(file).substr(file.size() - 4), ".png");
}

}  // namespace

const char* switchUsage() {
    return "the switches are --start T, --loop A B, --shot T FILE.png and --sync HOST:PORT";
}

RunSwitches readSwitches(const std::vector<std::string>& arguments, std::vector<std::string>& errors) {
    RunSwitches switches;
    SwitchReader reader(arguments, errors);
    while (!reader.done()) {
        std::string name = reader.take();
        if (name == "--start") {
            switches.start = reader.time(name);
        } else if (name == "--loop") {
            std::optional<float> from = reader.time(name);
            std::optional<float> to = reader.time(name);
            if (from && to && *to <= *from) {
                errors.push_back("--loop needs its end after its start");
            } else if (from && to) {
                switches.loop = std::make_pair(*from, *to);
            }
        } else if (name == "--shot") {
            std::optional<float> at = reader.time(name);
            std::optional<std::string> file = reader.word(name);
            if (file && !endsWithPng(*file)) {
                errors.push_back("--shot writes a .png file, not '" + shortened(*file) + "'");
            } else if (at && file) {
                switches.shot = Shot{*at, *file};
            }
        } else if (name == "--sync") {
            switches.sync = reader.word(name);
        } else {
            errors.push_back("unknown switch '" + shortened(name) + "'; " + switchUsage());
        }
    }
    return switches;
}

}  // namespace demoxml
