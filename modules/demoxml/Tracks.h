// Tracks: the script's animated parameters, checked against the effect
// classes and ready to play. A track's value at a time comes from its keys:
// before the first key the first value, after the last the last, and
// between two keys as the earlier key's interpolation says (step holds its
// value; linear, smooth and ramp go to the next key's value).
//
// The sync editor's edits are gathered by time and merged into the keys in
// one pass (settle), so a burst of keys in any order costs n log n, not n².
#pragma once

#include <cstdint>
#include <map>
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
    std::vector<TrackKey> keys;    // ascending in time, as played
    std::optional<float> applied;  // the value last handed to the effect

    // The value at `time`, inside the descriptor's range.
    float at(float time) const;
    // Hands the value to the effect when it differs from the one applied last.
    void apply(Effect& effect, float value);

    // The editor's key at `time` (a key already there is replaced); played from the next settle.
    void setKey(const TrackKey& key);
    // Takes away the key at exactly `time`; false (and nothing changes) when there is none.
    bool deleteKey(float time);
    // Every key, the edits waiting included, goes.
    void clearKeys();
    bool hasKey(float time) const;
    // Keys once the waiting edits are merged.
    size_t keyCount() const { return keys.size() + added - removed; }
    // Merges the waiting edits into the keys.
    void settle();

private:
    std::map<float, std::optional<TrackKey>> edits;   // by time, the last edit: a key, or none for a delete
    size_t added = 0;     // edits that make a new key
    size_t removed = 0;   // edits that take a key away
};

// The kernel's time factor, as its "speed" descriptor gives it.
constexpr float kernelSpeedMinimum = -100.0f;
constexpr float kernelSpeedMaximum = 100.0f;

}  // namespace demoxml
