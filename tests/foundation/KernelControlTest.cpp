// The kernel's control interface beside the table, in-process: who gets it,
// what a jump of the clock does to the camera paths, pausing, and taking
// back registrations and one effect.
#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "kernel/Kernel.h"
#include "shell/Run.h"

// Declared by hand. With C linkage the linker matches the name alone, so a change to the
// parameters of the definition has to be repeated here.
extern "C" KernelControl* tarvineKernelControl(KernelInterface* kernel, uint32_t version);

namespace {

struct Plain : Effect {};

// Creates and deletes its effects itself, so the kernel has to hand each one back through release.
// The counter lets a test see that this happened, and how often.
struct PlainClass : EffectClass {
    const char* getName() override { return "plain"; }
    Effect* create() override { return new Plain(); }
    void release(Effect* effect) override {
        ++released;
        delete effect;
    }
    int released = 0;
};

// Only its address matters to the tests; no key is pressed.
struct Listener : KeyListener {
    int32_t onTrigger(int32_t, int32_t) override { return 0; }
};

// The process's kernel, as the run sequence makes it.
class ControlledKernel : public ::testing::Test {
protected:
    // The control interface is given out only for the kernel that this global points to, so it
    // must be set before a test asks for it.
    ControlledKernel() : kernel(std::make_unique<Kernel>()) { kernelInterface = kernel.get(); }
    // Runs before the members are destroyed, so the global is cleared while the kernel still
    // exists and does not dangle into the next test.
    ~ControlledKernel() override { kernelInterface = nullptr; }
    std::unique_ptr<Kernel> kernel;
};

}  // namespace

TEST_F(ControlledKernel, HandedOnlyForTheHostsKernelAndAVersionItHas) {
    KernelControl* control = tarvineKernelControl(kernel.get(), 1);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getVersion(), 1u);
    EXPECT_EQ(tarvineKernelControl(kernel.get(), 1), control);
    EXPECT_EQ(tarvineKernelControl(kernel.get(), 0), nullptr);
    EXPECT_EQ(tarvineKernelControl(kernel.get(), 2), nullptr) << "a newer version than the host's";
    // A valid kernel, but the global still points to the fixture's one: being a kernel is not
    // enough.
    Kernel other;
    EXPECT_EQ(tarvineKernelControl(&other, 1), nullptr) << "not the host's kernel";
    EXPECT_EQ(tarvineKernelControl(nullptr, 1), nullptr);
    EXPECT_EQ(control->getArgument(0), nullptr);
}

TEST_F(ControlledKernel, AJumpMovesTheCameraPathsAsPlayingWould) {
    KernelControl* control = tarvineKernelControl(kernel.get(), 1);
    Camera* camera = kernel->createCamera("path");
    camera->keyCount = 2;
    camera->keys[0] = CameraKey{0, {0, 0, 0}, {}, {}, {0, 0, 1, 1}, 50};
    camera->keys[1] = CameraKey{100, {10, 0, 0}, {}, {}, {0, 0, 1, 1}, 50};
    camera->loopMode = 1;   // wraps at 100 hundredths: a jump of 3.55 s wraps three times
    camera->rangeEnd = 100;
    camera->easeLength = 0;
    // 3.55 s are 355 hundredths; three wraps take off 300 and leave 55. A single subtraction of
    // the range would leave 255.
    control->setTime(3.55f);
    EXPECT_FLOAT_EQ(kernel->getTime(), 3.55f);
    EXPECT_NEAR(camera->pathTime, 55.0f, 0.01f);
    // Back as a clock running backward takes it: a forward path wraps only forward (the kernel's rule).
    control->setTime(0.25f);
    // From 3.55 s to 0.25 s is a step of -330 hundredths, so the path time becomes 55 - 330 = -275
    // and stays below the range.
    EXPECT_NEAR(camera->pathTime, 55.0f - 330.0f, 0.01f);
    control->setTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(kernel->getTime(), 0.25f) << "a time that is no number is refused";
}

TEST_F(ControlledKernel, PausedFramesAndKeyLogAndSpeedAreTheKernels) {
    KernelControl* control = tarvineKernelControl(kernel.get(), 1);
    control->setPaused(true);
    // Field and getter are both read, to show that the control works on the kernel's own state and
    // not on a copy.
    EXPECT_TRUE(kernel->paused && control->isPaused());
    control->setSpeed(-3.0f);
    EXPECT_FLOAT_EQ(kernel->speed, -3.0f);
    // A negative speed is accepted, an infinite one is refused and leaves -3 in place.
    control->setSpeed(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(control->getSpeed(), -3.0f);
    control->setKeyLog(true);
    EXPECT_TRUE(kernel->keyLog && control->getKeyLog());
}

TEST_F(ControlledKernel, RegistrationsAndOneEffectAreTakenBack) {
    KernelControl* control = tarvineKernelControl(kernel.get(), 1);
    PlainClass plain;
    Listener listener;
    kernel->addEffectClass(&plain);
    kernel->addKeyListener(&listener);
    // Added twice on purpose: the list keeps duplicates, and one unregister later has to remove
    // both entries.
    kernel->addKeyListener(&listener);
    Effect* first = kernel->createEffect("plain", "first");
    Effect* second = kernel->createEffect("plain", "second");
    kernel->addToBank(first, 0);
    kernel->addToBank(second, 0);
    // One call has to do three things: give the effect back to its class, drop it from the lookup
    // by name and take it out of its bank.
    EXPECT_EQ(control->releaseEffect(first), 0);
    EXPECT_EQ(plain.released, 1);
    EXPECT_EQ(kernel->findEffect("first"), nullptr);
    EXPECT_EQ(kernel->bankCounts[0], 1u);
    // The second effect has moved from slot 1 to slot 0, so the bank keeps no gap.
    EXPECT_EQ(kernel->banks[0][0], second);
    // The pointer dangles by now. The kernel may compare it with the effects it knows, but must
    // not read through it.
    EXPECT_EQ(control->releaseEffect(first), -1) << "already gone";
    EXPECT_EQ(control->getKeyListenerCount(), 2u);
    EXPECT_EQ(control->getKeyListener(1), &listener);
    EXPECT_EQ(control->getKeyListener(2), nullptr);
    // Listener and class are locals that die before the fixture's kernel does, so both have to be
    // taken back before the test body ends.
    EXPECT_EQ(control->unregister(&listener), 0);
    EXPECT_EQ(control->getKeyListenerCount(), 0u) << "every entry of it";
    EXPECT_EQ(control->unregister(&plain), 0);
    EXPECT_EQ(kernel->getEffectClassCount(), 0u);
    EXPECT_EQ(control->unregister(&plain), -1);
    EXPECT_EQ(control->unregister(nullptr), -1);
    EXPECT_EQ(control->getLoader(0), nullptr);
}
