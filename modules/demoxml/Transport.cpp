/*
 * Moves the demo clock and tells the listener of each jump. Jumps go through seek, except in
 * beforeFrame, which shifts the clock's start so that the coming frame lands on a limit. It has to
 * run before the kernel advances the clock, and afterFrame once it has, to wrap the loop and catch
 * what still overshot. pastEnd then tells a show that played out from one parked at its end.
 */
#include "Transport.h"

#include <algorithm>

namespace demoxml {

void Transport::seek(float time) {
    if (control == nullptr) {
        return;
    }
    float clamped = std::max(time, 0.0f);
    if (endTime && clamped >= *endTime) {
        clamped = *endTime;
        control->setPaused(true);   // stopped at the end, not ended: resume to end the show
    }
    control->setTime(clamped);
    listener.jumped(clamped);
}

void Transport::setPaused(bool paused) {
    if (control != nullptr) {
        control->setPaused(paused);
    }
}

void Transport::act(ControlAction action) {
    if (control == nullptr) {
        return;
    }
    float now = kernel.getTime();
    switch (action) {
        case ControlAction::Pause:
            // Resuming at the end time would end the show at once: start again instead.
            if (paused() && endTime && now >= *endTime) {
                seek(loopRange ? loopRange->first : 0.0f);
            }
            setPaused(!paused());
            break;
        case ControlAction::StepBack:
        case ControlAction::StepForward:
            setPaused(true);
            // At a fixed 25 frames a second a step is 0.04 s. A step back from the loop's start
            // stays there.
            seek(insideLoop(now + (action == ControlAction::StepBack ? -1.0f : 1.0f) * (fixedStep ? *fixedStep : 0.02f)));
            break;
        case ControlAction::Back1:
        case ControlAction::Forward1:
        case ControlAction::Back10:
        case ControlAction::Forward10: {
            float by = action == ControlAction::Back1 ? -1.0f : action == ControlAction::Forward1 ? 1.0f
                     : action == ControlAction::Back10 ? -10.0f : 10.0f;
            seek(insideLoop(now + by));
            break;
        }
        case ControlAction::Restart:
            // Resumed before the seek, because a seek that reaches the end time pauses, and
            // resuming afterwards would undo that.
            setPaused(false);
            seek(loopRange ? loopRange->first : 0.0f);
            break;
        case ControlAction::Help:
        case ControlAction::Overlay:
            break;   // the overlay's own
    }
}

float Transport::insideLoop(float time) const {
    return loopRange ? std::clamp(time, loopRange->first, loopRange->second) : time;
}

void Transport::beforeFrame() {
    if (control == nullptr || paused()) {
        return;
    }
    float now = kernel.getTime();
    float next = now + frameSeconds() * control->getSpeed();
    float from = now;
    if (next < 0.0f && now >= 0.0f) {
        // Start where the frame's own advance ends at 0: from 0.5 with an advance of -2, next is
        // -1.5 and the start becomes 2.
        from = now - next;
    } else if (endTime && scrubbing() && next > *endTime && now <= *endTime) {
        // With the end at 60, now 59.5 and an advance of 2, the start becomes 58. At ordinary
        // speed the clock may cross the end, which pastEnd needs.
        from = *endTime - (next - now);
    }
    if (from != now) {
        control->setTime(from);
        listener.jumped(from);
    }
}

void Transport::afterFrame() {
    if (control == nullptr) {
        return;
    }
    float now = kernel.getTime();
    if (loopRange && !paused() && now >= loopRange->second && !scrubbing()) {
        // The overshoot is kept, so the loop holds its rhythm: in a loop from 10 to 14, 14.5
        // becomes 10.5 and 19 becomes 11.
        seek(loopRange->first + std::fmod(now - loopRange->second, loopRange->second - loopRange->first));
    } else if (now < 0.0f) {
        seek(0.0f);
    } else if (endTime && now > *endTime && scrubbing()) {
        seek(*endTime);
    }
}

bool Transport::pastEnd() const {
    if (!endTime || kernel.getTime() < *endTime) {
        return false;
    }
    // Set there by a jump or a scrub: the show stands at its end, paused.
    return control == nullptr || (!control->isPaused() && !scrubbing());
}

}  // namespace demoxml
