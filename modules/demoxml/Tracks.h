// Tracks: the script's animated parameters, checked against the effect
// classes and ready to play. A track's value at a time comes from its keys:
// before the first key the first value, after the last the last, and
// between two keys as the earlier key's interpolation says (step holds its
// value; linear, smooth and ramp go to the next key's value).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KernelInterface.h"
#include "Script.h"

namespace demoxml {

float valueAt(const std::vector<TrackKey>& keys, float time);

struct LiveTrack {
    std::string name;              // "effect:param", as the sync editor shows it
    bool kernelSpeed = false;
    uint32_t effectIndex = 0;      // into the script's effects
    uint32_t parameterIndex = 0;   // the descriptor's index in its class
    bool isSwitch = false;         // a switch parameter: on for values from 0.5
    float minimum = 0.0f;          // the descriptor's range; values are kept inside it
    float maximum = 0.0f;
    std::vector<TrackKey> keys;
    std::optional<float> applied;  // the value last handed to the effect

    // The value at `time`, inside the descriptor's range.
    float at(float time) const;
    // Hands the value to the effect when it differs from the one applied last.
    void apply(Effect& effect, float value);
    // The editor's key at `time` (a key already there is replaced).
    void setKey(const TrackKey& key);
    void deleteKey(float time);
};

// The kernel's time factor, as its "speed" descriptor gives it.
constexpr float kernelSpeedMinimum = -100.0f;
constexpr float kernelSpeedMaximum = 100.0f;

}  // namespace demoxml
