/*
 * Makes marker effects that report a loading fraction when their init runs. Each marker copies the
 * display pointer and fraction at creation, so prepare must come before the create it is meant
 * for.
 */
#include "LoadingProgress.h"

namespace demoxml {
namespace {

class ProgressMarker : public Effect {
public:
    ProgressMarker(ProgressDisplay* display, float fraction) : display(display), fraction(fraction) { active = 0; }
    void init() override {
        if (display != nullptr) {
            display->showProgress(fraction);
        }
        // A later init of the same marker then reports nothing.
        display = nullptr;   // only during this loadEffects
    }

private:
    ProgressDisplay* display;
    float fraction;
};

}  // namespace

Effect* LoadingProgressClass::create() { return new ProgressMarker(nextDisplay, nextFraction); }

void LoadingProgressClass::release(Effect* effect) { delete effect; }

LoadingProgressClass& loadingProgressClass() {
    static LoadingProgressClass instance;
    return instance;
}

}  // namespace demoxml
