// TrackRules: what a script's track can hold, in one place for the script
// reader, the sync editor's keys as they arrive and the save that writes
// them back, so an edit the script could not read again is never taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Script.h"

namespace demoxml {

constexpr float maximumKeyTime = 1e7f;      // seconds, for a key given in time
constexpr float maximumKeyRow = 1e9f;       // for a key given in rows
constexpr size_t maximumTrackKeys = 100000;

// Demo time of a row at this tempo; the reader and the editor's keys meet
// on the same float, so a key keeps its time through a save.
float rowTime(float row, float rowsPerSecond);

// How the script keys its tracks: in rows when it gives a tempo (rows are
// what is saved), else in seconds.
struct KeyUnits {
    bool inRows = false;
    float rowsPerSecond = Tempo{}.rowsPerSecond();

    static KeyUnits of(const Script& script) { return {script.tempo.has_value(), script.rows().rowsPerSecond()}; }
    float timeOf(uint32_t row) const { return rowTime(static_cast<float>(row), rowsPerSecond); }
    // Empty when a key at this row can be written in the script's units; else why not.
    std::string rowProblem(uint32_t row) const;
};

// Empty when a key value fits the range of its track's parameter; else the message.
std::string keyValueProblem(const std::string& trackName, float value, float minimum, float maximum);

}  // namespace demoxml
