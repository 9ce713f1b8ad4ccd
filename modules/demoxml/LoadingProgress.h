// LoadingProgress: shows the loading effect while loadEffects runs. Only
// effect code runs inside loadEffects, so the driver registers a small effect
// class of its own and places one unbanked, inactive effect of it after
// every few effects of the table; its init draws the loading effect (which
// gets the fraction done through a float parameter named "progress") and
// presents the picture.
#pragma once

#include <cstdint>

#include "KernelInterface.h"

namespace demoxml {

class ProgressDisplay {
public:
    virtual void showProgress(float fraction) = 0;

protected:
    ~ProgressDisplay() = default;
};

class LoadingProgressClass : public EffectClass {
public:
    static constexpr const char* className = "demoxmlprogress";

    const char* getName() override { return className; }
    const char* getDescription() override { return "marks how far effect loading has come"; }
    Effect* create() override;
    void release(Effect* effect) override;

    // The display and fraction the next created marker reports to.
    void prepare(ProgressDisplay* display, float fraction) {
        nextDisplay = display;
        nextFraction = fraction;
    }

private:
    ProgressDisplay* nextDisplay = nullptr;
    float nextFraction = 0.0f;
};

// The driver's one instance; it lives as long as the module is loaded.
LoadingProgressClass& loadingProgressClass();

}  // namespace demoxml
