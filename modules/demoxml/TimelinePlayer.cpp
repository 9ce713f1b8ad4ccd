/*
 * Splits the script's timeline into state changes and key events, each list sorted by time and
 * read through a cursor that counts how many entries the clock has passed. Advancing and seeking
 * share one routine that brings the state to the new time and tells the target only what differs
 * from before. They part over events: advancing fires each one it passes, seeking merely counts
 * them. The target must be given the full starting state first, since later calls send differences
 * alone.
 */
#include "TimelinePlayer.h"

#include <algorithm>

namespace demoxml {

TimelinePlayer::TimelinePlayer(const Script& script, TimelineTarget& target) : target(target) {
    initial.active.resize(script.effects.size());
    initial.since.assign(script.effects.size(), 0.0f);
    for (size_t i = 0; i < script.effects.size(); ++i) {
        const EffectEntry& effect = script.effects[i];
        initial.active[i] = effect.active;
        // An effect whose bank lies outside 0 to 3 starts in no bank and stays invisible until an
        // Enter entry places it.
        if (effect.bank >= 0 && effect.bank < static_cast<int32_t>(bankCount)) {
            initial.banks[static_cast<size_t>(effect.bank)].push_back(static_cast<uint32_t>(i));
        }
    }
    for (const TimelineEntry& entry : script.timeline) {
        if (entry.kind == TimelineEntry::Kind::Event) {
            events.push_back({entry.time, static_cast<uint32_t>(entry.bank), entry.trigger});
        } else if (entry.effect < script.effects.size()) {
            // Entries naming an effect the script does not have are dropped here, so apply can
            // index the state without checking.
            changes.push_back({entry.time, entry.kind, entry.effect, entry.bank});
        }
    }
    // The sort must be stable: an Off followed by an On at the same time has to end switched on.
    std::stable_sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.time < b.time; });
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    state = initial;
}

void TimelinePlayer::start() {
    state = initial;
    changesApplied = 0;
    eventsPassed = 0;
    for (uint32_t bank = 0; bank < bankCount; ++bank) {
        target.bankChanged(bank, state.banks[bank]);
    }
    for (uint32_t effect = 0; effect < state.active.size(); ++effect) {
        target.activeChanged(effect, state.active[effect]);
        target.shownSince(effect, state.since[effect]);
    }
}

bool TimelinePlayer::State::visible(uint32_t effect) const {
    if (!active[effect]) {
        return false;
    }
    return std::any_of(banks.begin(), banks.end(), [effect](const std::vector<uint32_t>& bank) {
        return std::find(bank.begin(), bank.end(), effect) != bank.end();
    });
}

void TimelinePlayer::apply(const Change& change) {
    bool wasVisible = state.visible(change.effect);
    switch (change.kind) {
        case TimelineEntry::Kind::Enter: {
            std::vector<uint32_t>& bank = state.banks[static_cast<size_t>(change.bank)];
            // An effect already in the bank keeps its place, so entering twice neither duplicates
            // nor reorders it.
            if (std::find(bank.begin(), bank.end(), change.effect) == bank.end()) {
                bank.push_back(change.effect);
            }
            break;
        }
        case TimelineEntry::Kind::Leave:
            for (uint32_t b = 0; b < bankCount; ++b) {
                // A negative bank takes the effect out of every bank.
                if (change.bank < 0 || change.bank == static_cast<int32_t>(b)) {
                    std::erase(state.banks[b], change.effect);
                }
            }
            break;
        case TimelineEntry::Kind::On:
        case TimelineEntry::Kind::Off:
            state.active[change.effect] = change.kind == TimelineEntry::Kind::On;
            break;
        case TimelineEntry::Kind::Event:
            break;
    }
    // Only the step from hidden to visible sets the time. Entering a second bank while shown keeps
    // the old one; off at 3 s and on at 5 s gives 5.
    if (!wasVisible && state.visible(change.effect)) {
        state.since[change.effect] = change.time;
    }
}

void TimelinePlayer::publishDifferences(const State& before) {
    for (uint32_t bank = 0; bank < bankCount; ++bank) {
        if (before.banks[bank] != state.banks[bank]) {
            target.bankChanged(bank, state.banks[bank]);
        }
    }
    for (uint32_t effect = 0; effect < state.active.size(); ++effect) {
        if (before.active[effect] != state.active[effect]) {
            target.activeChanged(effect, state.active[effect]);
        }
        // Compared apart from the active flag, because one jump can hide an effect and show it
        // again, leaving the flag equal but the time new.
        if (before.since[effect] != state.since[effect]) {
            target.shownSince(effect, state.since[effect]);
        }
    }
}

// A change cannot be taken back singly, so going backward replays from the initial state. With
// changes at 1, 2 and 3 s applied and the clock set to 2.5, the last one lies ahead, so all are
// discarded and the first two applied again.
void TimelinePlayer::applyChanges(float now) {
    bool due = changesApplied < changes.size() && changes[changesApplied].time <= now;
    bool undone = changesApplied > 0 && changes[changesApplied - 1].time > now;
    if (due || undone) {
        State before = state;
        if (undone) {
            state = initial;
            changesApplied = 0;
        }
        while (changesApplied < changes.size() && changes[changesApplied].time <= now) {
            apply(changes[changesApplied++]);
        }
        publishDifferences(before);
    }
    // The cursor steps back without calling the target; these events become due again once the
    // clock returns.
    while (eventsPassed > 0 && events[eventsPassed - 1].time > now) {
        --eventsPassed;
    }
}

void TimelinePlayer::advance(float clock) {
    // A clock of 0.19999 becomes 0.20049 and so reaches an entry at 0.2.
    float now = clock + slack;
    applyChanges(now);
    while (eventsPassed < events.size() && events[eventsPassed].time <= now) {
        const Event& event = events[eventsPassed++];
        target.trigger(event.bank, event.character);
    }
}

void TimelinePlayer::seek(float clock) {
    float now = clock + slack;
    applyChanges(now);
    while (eventsPassed < events.size() && events[eventsPassed].time <= now) {
        ++eventsPassed;
    }
}

}  // namespace demoxml
