/*
 * Evaluates keyed parameters and hands them to effects. Lookup is a binary search, so the keys
 * must stay sorted by time with no two at the same time, which the editing methods preserve. The
 * last value handed over is remembered to skip repeated calls, and any edit of the keys forgets
 * it.
 */
#include "Tracks.h"

#include <algorithm>

namespace demoxml {

float valueAt(const std::vector<TrackKey>& keys, float time) {
    if (keys.empty()) {
        return 0.0f;
    }
    // Finds the first key strictly later than `time`. At a key's exact time that key is therefore
    // `from`, and the divisor below is above zero.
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
            // Eases in and out: a quarter of the way gives 0.15625, while the ramp below gives
            // 0.0625.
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

void LiveTrack::setKey(const TrackKey& key) {
    // The first key not earlier than the new one is either the key to replace or the place to
    // insert that keeps the order.
    auto place = std::lower_bound(keys.begin(), keys.end(), key.time,
                                  [](const TrackKey& k, float t) { return k.time < t; });
    if (place != keys.end() && place->time == key.time) {
        *place = key;
    } else {
        keys.insert(place, key);
    }
    // Makes the next apply reach the effect even if the value comes out unchanged.
    applied.reset();
}

void LiveTrack::deleteKey(float time) {
    std::erase_if(keys, [time](const TrackKey& k) { return k.time == time; });
    applied.reset();
}

}  // namespace demoxml
