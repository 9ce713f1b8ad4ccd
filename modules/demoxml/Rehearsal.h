// Rehearsal: before the show starts, every moment at which the timeline
// changes what is shown is drawn once into the back buffer and cleared
// unseen, with the loading effect shown between. The GL driver turns each
// new combination of draw state into machine code at the first draw that
// uses it; drawn here, that cost (and the first use of every texture and
// shader) is paid while the loading effect is up, not on the frame of the
// show that first shows an effect.
//
// The rehearsal runs inside loadEffects, from the init of an unbanked,
// inactive effect of the driver's own placed after every effect of the
// script, so that every effect is initialised by then and the clock is
// reset after it.
#pragma once

#include <cstddef>
#include <vector>

#include "KernelInterface.h"
#include "Script.h"

namespace demoxml {

// At most this many moments are drawn (two pictures each).
inline constexpr size_t maximumRehearsedMoments = 32;

// The demo times to draw: the start and each time an entry changes a bank or
// an active flag (within the end time), each drawn at that time and once a
// little into what follows it (an effect that fades or types itself in may
// draw nothing at its first instant). Latest first, and each moment's own
// time after its later picture, so that the last picture an effect draws
// before the show is the one of the first frame that shows it (an effect
// that feeds its previous frame back starts the show from that picture).
std::vector<float> rehearsalTimes(const Script& script);

class RehearsalStage {
public:
    virtual void rehearse() = 0;

protected:
    ~RehearsalStage() = default;
};

class RehearsalClass : public EffectClass {
public:
    static constexpr const char* className = "demoxmlrehearse";

    const char* getName() override { return className; }
    const char* getDescription() override { return "draws the show's moments once while it loads"; }
    Effect* create() override;
    void release(Effect* effect) override;

    // The stage the next created marker rehearses on.
    void prepare(RehearsalStage* stage) { nextStage = stage; }

private:
    RehearsalStage* nextStage = nullptr;
};

// The driver's one instance; it lives as long as the module is loaded.
RehearsalClass& rehearsalClass();

}  // namespace demoxml
