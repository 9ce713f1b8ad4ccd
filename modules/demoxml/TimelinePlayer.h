// TimelinePlayer: the state of the banks and the active flags at any demo
// time, and the key events to replay as the clock passes them. The clock
// may run backward (mouse seeking): then the state is rebuilt from the start
// for the new time, and events are not replayed until the clock passes them
// forward again. The player only tells a target what changed.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "Script.h"

namespace demoxml {

class TimelineTarget {
public:
    // Bank `bank` now holds exactly these effects (indices into the script's effects), in order.
    virtual void bankChanged(uint32_t bank, const std::vector<uint32_t>& effects) = 0;
    virtual void activeChanged(uint32_t effect, bool active) = 0;
    virtual void trigger(uint32_t bank, uint8_t character) = 0;
    // The effect became visible (switched on and in a bank) at demo time `time`, by the timeline.
    virtual void shownSince(uint32_t effect, float time) = 0;

protected:
    ~TimelineTarget() = default;
};

class TimelinePlayer {
public:
    static constexpr uint32_t bankCount = 4;
    // An entry is due this much before its time: the demo clock adds float
    // steps, so ten steps of 0.02 s may come to 0.19999 rather than 0.2.
    static constexpr float slack = 0.0005f;

    TimelinePlayer(const Script& script, TimelineTarget& target);

    // Tells the target the state at the start (before any entry applies).
    void start();
    // Brings the state to demo time `now`, replaying the events passed on the way forward.
    void advance(float clock);
    // Brings the state to demo time `now` as a jump: the events on the way are
    // passed over, and replay when the clock passes them forward again.
    void seek(float clock);

private:
    struct State {
        std::array<std::vector<uint32_t>, bankCount> banks;
        std::vector<bool> active;
        std::vector<float> since;   // when each effect last became visible; 0 from the start
        bool visible(uint32_t effect) const;
    };
    struct Change {
        float time;
        TimelineEntry::Kind kind;
        uint32_t effect;
        int32_t bank;
    };
    struct Event {
        float time;
        uint32_t bank;
        uint8_t character;
    };

    void applyChanges(float now);
    void apply(const Change& change);
    void publishDifferences(const State& before);

    TimelineTarget& target;
    State initial;
    State state;
    std::vector<Change> changes;   // ordered by time, script order among equal times
    std::vector<Event> events;     // likewise
    size_t changesApplied = 0;
    size_t eventsPassed = 0;
};

}  // namespace demoxml
