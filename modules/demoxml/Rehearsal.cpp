/*
 * Works out which demo times to draw ahead of the show, and supplies the effect whose init sets
 * off that drawing. The stage must be handed to prepare before create is called, because the
 * marker takes its pointer at construction.
 */
#include "Rehearsal.h"

#include <algorithm>

namespace demoxml {
namespace {

// How far past a moment its later picture is, at most.
constexpr float laterPicture = 1.0f;

class RehearsalMarker : public Effect {
public:
    explicit RehearsalMarker(RehearsalStage* stage) : stage(stage) { active = 0; }
    void init() override {
        if (stage != nullptr) {
            stage->rehearse();
        }
        // Dropping the pointer makes a later init do nothing.
        stage = nullptr;   // only during the first loadEffects
    }

private:
    RehearsalStage* stage;
};

}  // namespace

std::vector<float> rehearsalTimes(const Script& script) {
    std::vector<float> moments = {0.0f};
    for (const TimelineEntry& entry : script.timeline) {
        if (entry.kind != TimelineEntry::Kind::Event && entry.time > 0.0f &&
            (!script.endTime || entry.time < *script.endTime)) {
            moments.push_back(entry.time);
        }
    }
    std::sort(moments.begin(), moments.end());
    moments.erase(std::unique(moments.begin(), moments.end()), moments.end());
    if (moments.size() > maximumRehearsedMoments) {   // evenly thinned, the start kept
        std::vector<float> kept;
        for (size_t i = 0; i < maximumRehearsedMoments; ++i) {
            // Multiplying before dividing spreads the picks: of 40 moments, i = 4 takes number 5
            // and i = 31 number 38.
            kept.push_back(moments[i * moments.size() / maximumRehearsedMoments]);
        }
        moments = std::move(kept);
    }
    std::vector<float> times;
    for (size_t i = moments.size(); i-- > 0;) {
        float next = i + 1 < moments.size() ? moments[i + 1] : script.endTime.value_or(moments[i] + 2 * laterPicture);
        // Halfway to the next moment, but at most laterPicture on: moments 0 and 3 with the end at
        // 4 give 3.5, 3, 1, 0.
        times.push_back(moments[i] + std::clamp((next - moments[i]) * 0.5f, 0.0f, laterPicture));
        times.push_back(moments[i]);
    }
    return times;
}

Effect* RehearsalClass::create() { return new RehearsalMarker(nextStage); }

void RehearsalClass::release(Effect* effect) { delete effect; }

RehearsalClass& rehearsalClass() {
    static RehearsalClass instance;
    return instance;
}

}  // namespace demoxml
