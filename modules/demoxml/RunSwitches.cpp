/*
 * Reads the command line's switches from left to right into a RunSwitches. SwitchReader holds the
 * position in the arguments, and each branch of readSwitches takes as many values as its switch
 * needs, so the next name is found after them. A problem adds a line to errors and reading goes
 * on, so one run can report several mistakes.
 */
#include "RunSwitches.h"

#include <iterator>

#include "Values.h"
#include "../capture/EncoderQuality.h"

namespace demoxml {
namespace {

// About 115 days; a longer time gets the same message as a negative one.
constexpr float longestTime = 1e7f;

// Keeps references to both vectors, so they must outlive the reader.
class SwitchReader {
public:
    SwitchReader(const std::vector<std::string>& arguments, std::vector<std::string>& errors)
        : arguments(arguments), errors(errors) {}

    // The next argument as a demo time, or nothing (with an error) when it is missing or no time.
    std::optional<float> time(const std::string& name) {
        std::optional<std::string> text = word(name);
        if (!text) return std::nullopt;
        // word has already moved past the text, so a bad time is not read again as a switch name.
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
    // Does not check the range: call it only while done() is false.
    std::string take() { return arguments[next++]; }

private:
    const std::vector<std::string>& arguments;
    std::vector<std::string>& errors;
    size_t next = 0;
};

bool endsWithPng(const std::string& file) {
    // A bare ".png" has no name before the extension and is refused; ".PNG" is accepted.
    return file.size() > 4 && equalsIgnoringCase(std::string_view(file).substr(file.size() - 4), ".png");
}

}  // namespace

std::string switchUsage() {
    std::string usage = "the switches are ";
    for (const SwitchHelp& entry : runSwitches) {
        // First and last are told by address, so the loop must go over the table by reference, not
        // over copies.
        bool last = &entry == &runSwitches[std::size(runSwitches) - 1];
        usage += std::string(last ? " and " : &entry == runSwitches ? "" : ", ") + entry.spelling;
    }
    return usage + " (tarvine --help says what they do)";
}

RunSwitches readSwitches(const std::vector<std::string>& arguments, std::vector<std::string>& errors) {
    RunSwitches switches;
    SwitchReader reader(arguments, errors);
    while (!reader.done()) {
        std::string name = reader.take();
        if (name == "--start") {
            switches.start = reader.time(name);
        } else if (name == "--loop") {
            // Both times are read before either is judged, in separate statements that fix their
            // order. If one fails, its error is already listed and the loop stays unset; an end
            // equal to the start is refused.
            std::optional<float> from = reader.time(name);
            std::optional<float> to = reader.time(name);
            if (from && to && *to <= *from) {
                errors.push_back("--loop needs its end after its start");
            } else if (from && to) {
                switches.loop = std::make_pair(*from, *to);
            }
        } else if (name == "--shot") {
            std::optional<float> at = reader.time(name);
            // Read even when the time was bad, so that the file name is not then reported as an
            // unknown switch.
            std::optional<std::string> file = reader.word(name);
            if (file && !endsWithPng(*file)) {
                errors.push_back("--shot writes a .png file, not '" + shortened(*file) + "'");
            } else if (at && file) {
                switches.shot = Shot{*at, *file};
            }
        } else if (name == "--sync") {
            switches.sync = reader.word(name);
        } else if (name == "--overlay") {
            switches.overlay = true;
        } else if (name == "--capture") {
            switches.capture = reader.word(name);
        } else if (name == "--rate") {
            std::optional<std::string> text = reader.word(name);
            std::optional<float> rate = text ? parseFloat(*text) : std::nullopt;
            // The range is tested before the cast, because converting a float too large for
            // int32_t is undefined. The cast drops the fraction, so 29.97 becomes 29, differs and
            // is refused, while 25 passes. A missing value was already reported by word, hence the
            // test of text.
            if (text && (!rate || *rate < 1.0f || *rate > 240.0f || *rate != static_cast<float>(static_cast<int32_t>(*rate)))) {
                errors.push_back("--rate takes a whole number of frames a second from 1 to 240, not '" + shortened(*text) + "'");
            } else if (rate) {
                switches.rate = static_cast<int32_t>(*rate);
            }
        } else if (name == "--quality") {
            std::optional<std::string> quality = reader.word(name);
            // Checked here, but the name is stored as the user wrote it.
            if (quality && tarvine::fx::findQuality(*quality) == nullptr) {
                errors.push_back("--quality takes " + std::string(tarvine::fx::qualityNames) + ", not '" +
                                 shortened(*quality) + "'");
            } else if (quality) {
                switches.quality = *quality;
            }
        } else {
            errors.push_back("unknown switch '" + shortened(name) + "'; " + switchUsage());
        }
    }
    // Checked after the loop, so --rate and --quality may stand before or after --capture.
    if (switches.rate && !switches.capture) {
        errors.push_back("--rate sets the rate of a capture: give --capture FILE with it");
    }
    if (switches.quality && !switches.capture) {
        errors.push_back("--quality sets the quality of a capture: give --capture FILE with it");
    }
    // Returned even after errors, holding the switches that could be read; only errors tells the
    // caller that something went wrong.
    return switches;
}

}  // namespace demoxml
