/*
 * Plays keyed tracks and takes key edits while they play. Edits wait in a map beside the settled
 * keys: hasKey and the two counters take them into account at once, while at reads the settled
 * keys alone, so an edit is played only once settle has merged it. Times are matched by exact
 * float equality throughout.
 */
#include "Tracks.h"

#include <algorithm>

namespace demoxml {

float valueAt(const std::vector<TrackKey>& keys, float time) {
    if (keys.empty()) {
        return 0.0f;
    }
    // The first key strictly later than time, so a time exactly on a key starts from that key with
    // u = 0. It also keeps the divisor below above zero, since from.time <= time < next->time.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const TrackKey& key) { return t < key.time; });
    if (next == keys.begin()) {
        return keys.front().value;
    }
    if (next == keys.end()) {
        return keys.back().value;
    }
    const TrackKey& from = *(next - 1);
    float u = (time - from.time) / (next->time - from.time);
    switch (from.interpolation) {
        case Interpolation::Step:
            return from.value;
        case Interpolation::Linear:
            break;
        case Interpolation::Smooth:
            // A quarter of the way, u = 0.25 becomes 0.15625 here and 0.0625 under Ramp.
            u = u * u * (3.0f - 2.0f * u);
            break;
        case Interpolation::Ramp:
            u = u * u;
            break;
    }
    // A weighted mean, which cannot overflow as the difference of two large values could.
    return from.value * (1.0f - u) + next->value * u;
}

float LiveTrack::at(float time) const { return std::clamp(valueAt(keys, time), minimum, maximum); }

void LiveTrack::apply(Effect& effect, float value) {
    if (applied && *applied == value) {
        return;
    }
    applied = value;
    if (isSwitch) {
        uint32_t on = value >= 0.5f ? 1u : 0u;
        effect.setParameter(parameterIndex, &on);
    } else {
        effect.setParameter(parameterIndex, &value);
    }
}

namespace {

bool settledAt(const std::vector<TrackKey>& keys, float time) {
    auto place = std::lower_bound(keys.begin(), keys.end(), time, [](const TrackKey& k, float t) { return k.time < t; });
    return place != keys.end() && place->time == time;
}

}  // namespace

bool LiveTrack::hasKey(float time) const {
    auto edit = edits.find(time);
    return edit != edits.end() ? edit->second.has_value() : settledAt(keys, time);
}

void LiveTrack::setKey(const TrackKey& key) {
    if (!hasKey(key.time)) {
        // The counters are relative to the settled keys. With keys at 1 and 2, deleting 1 makes
        // removed 1; setting it again brings removed back to 0, not added to 1. Replacing a
        // present key changes neither.
        if (settledAt(keys, key.time)) {
            --removed;   // a key deleted since the last settle comes back
        } else {
            ++added;
        }
    }
    edits[key.time] = key;
}

bool LiveTrack::deleteKey(float time) {
    if (!hasKey(time)) {
        return false;
    }
    if (settledAt(keys, time)) {
        ++removed;
    } else {
        --added;
    }
    // For a key that was never settled this entry matches nothing in keys, and settle drops it.
    edits[time] = std::nullopt;
    return true;
}

void LiveTrack::clearKeys() {
    keys.clear();
    edits.clear();
    added = 0;
    removed = 0;
    applied.reset();
}

void LiveTrack::settle() {
    if (edits.empty()) {
        return;
    }
    std::vector<TrackKey> merged;
    merged.reserve(keyCount());
    auto key = keys.begin();
    for (const auto& [time, edit] : edits) {
        for (; key != keys.end() && key->time < time; ++key) {
            merged.push_back(*key);
        }
        if (key != keys.end() && key->time == time) {
            ++key;   // replaced or deleted by the edit
        }
        if (edit) {
            merged.push_back(*edit);
        }
    }
    merged.insert(merged.end(), key, keys.end());
    keys = std::move(merged);
    edits.clear();
    added = 0;
    removed = 0;
    // Forgotten so that the next apply reaches the effect even if the value is unchanged.
    applied.reset();
}

}  // namespace demoxml
