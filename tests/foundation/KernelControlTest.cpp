// The kernel's control interface beside the table, in-process: who gets it,
// what a jump of the clock does to the camera paths, pausing, and taking
// back registrations and one effect.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "kernel/Kernel.h"
#include "shell/Run.h"

// Works a Kernel and its control interface inside the test process, with no module loaded. The
// fixture makes a new Kernel for a test and puts it in the global kernelInterface; the test then
// gets the control from tarvineKernelControl. Calls go in through one of the two and the effect is
// read from the other, so a control that kept its own copy of the state would show. The small
// classes below play the part of a module's effect class and key listener.
extern "C" KernelControl* tarvineKernelControl(KernelInterface* kernel, uint32_t version);

namespace {

// Overrides nothing: the tests look only at an effect's place, name and bank, not at what it
// draws.
struct Plain : Effect {};

// Makes and deletes its own effects and counts the releases, so a test can tell that the kernel
// hands an effect back to its class.
struct PlainClass : EffectClass {
    const char* getName() override { return "plain"; }
    Effect* create() override { return new Plain(); }
    void release(Effect* effect) override {
        ++released;
        delete effect;
    }
    int released = 0;
};

// Has no state, so the registration tests know it by its address alone.
struct Listener : KeyListener {
    int32_t onTrigger(int32_t, int32_t) override { return 0; }
};

// The process's kernel, as the run sequence makes it.
class ControlledKernel : public ::testing::Test {
protected:
    // The member is built before this body runs, so the global gets a finished kernel.
    ControlledKernel() : kernel(std::make_unique<Kernel>()) { kernelInterface = kernel.get(); }
    // A destructor's body runs before the members go: the global is already null while the Kernel
    // is being destroyed.
    ~ControlledKernel() override { kernelInterface = nullptr; }
    std::unique_ptr<Kernel> kernel;
};

}  // namespace

// Versions 1 and 2 give the same object, and getVersion tells the host's version, 2, whatever was
// asked for. The values on either side, 0 and 3, give null.
TEST_F(ControlledKernel, HandedOnlyForTheHostsKernelAndAVersionItHas) {
    KernelControl* control = tarvineKernelControl(kernel.get(), 1);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->getVersion(), 2u);
    EXPECT_EQ(tarvineKernelControl(kernel.get(), 2), control);
    EXPECT_EQ(tarvineKernelControl(kernel.get(), 0), nullptr);
    EXPECT_EQ(tarvineKernelControl(kernel.get(), 3), nullptr) << "a newer version than the host's";
    // A working kernel, but not the one in kernelInterface: a valid pointer alone does not get the
    // control.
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
    // The clock starts at 0, so this moves the path by 355 hundredths; three wraps take off 300
    // and leave 55.
    control->setTime(3.55f);
    EXPECT_FLOAT_EQ(kernel->getTime(), 3.55f);
    EXPECT_NEAR(camera->pathTime, 55.0f, 0.01f);
    // Back as a clock running backward takes it: a forward path wraps only forward (the kernel's rule).
    control->setTime(0.25f);
    // From 3.55 s to 0.25 s is -330 hundredths, so the path stands at -275. A wrap at the start of
    // the range would have given 25.
    EXPECT_NEAR(camera->pathTime, 55.0f - 330.0f, 0.01f);
    control->setTime(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(kernel->getTime(), 0.25f) << "a time that is no number is refused";
}

TEST_F(ControlledKernel, PausedFramesAndKeyLogAndSpeedAreTheKernels) {
    KernelControl* control = tarvineKernelControl(kernel.get(), 1);
    control->setPaused(true);
    EXPECT_TRUE(kernel->paused && control->isPaused());
    // A negative speed is taken as it is, while the infinite one below is refused and leaves -3 in
    // place.
    control->setSpeed(-3.0f);
    EXPECT_FLOAT_EQ(kernel->speed, -3.0f);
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
    // The second call is not ignored: it makes a second entry, which the count of 2 below shows.
    kernel->addKeyListener(&listener);
    Effect* first = kernel->createEffect("plain", "first");
    Effect* second = kernel->createEffect("plain", "second");
    kernel->addToBank(first, 0);
    kernel->addToBank(second, 0);
    EXPECT_EQ(control->releaseEffect(first), 0);
    EXPECT_EQ(plain.released, 1);
    EXPECT_EQ(kernel->findEffect("first"), nullptr);
    EXPECT_EQ(kernel->bankCounts[0], 1u);
    // The bank closes the gap: second moves from place 1 to place 0. The effect table, by
    // contrast, leaves a released place empty.
    EXPECT_EQ(kernel->banks[0][0], second);
    // The effect is deleted by now, so the pointer serves only as an address to look up; it must
    // not be read through.
    EXPECT_EQ(control->releaseEffect(first), -1) << "already gone";
    EXPECT_EQ(control->getKeyListenerCount(), 2u);
    EXPECT_EQ(control->getKeyListener(1), &listener);
    // An index equal to the count is already outside and gives null.
    EXPECT_EQ(control->getKeyListener(2), nullptr);
    EXPECT_EQ(control->unregister(&listener), 0);
    EXPECT_EQ(control->getKeyListenerCount(), 0u) << "every entry of it";
    EXPECT_EQ(control->unregister(&plain), 0);
    EXPECT_EQ(kernel->getEffectClassCount(), 0u);
    EXPECT_EQ(control->unregister(&plain), -1);
    EXPECT_EQ(control->unregister(nullptr), -1);
    EXPECT_EQ(control->getLoader(0), nullptr);
}

// A driver that releases and makes effects for hours: new effects go after
// the others while the table has room, then into the places released ones left.
TEST_F(ControlledKernel, ReleasedPlacesAreTakenAgainOnceTheTableIsFull) {
    PlainClass plain;
    kernel->addEffectClass(&plain);
    KernelControl* control = tarvineKernelControl(kernel.get(), 1);
    // Without a name from the caller the kernel gives one itself; the end of this test finds an
    // effect by such a name.
    Effect* first = kernel->createEffect("plain", nullptr);
    ASSERT_NE(kernel->createEffect("plain", nullptr), nullptr);
    ASSERT_EQ(control->releaseEffect(first), 0);
    Effect* third = kernel->createEffect("plain", nullptr);
    EXPECT_EQ(kernel->getEffect(0), nullptr);
    EXPECT_EQ(kernel->getEffect(2), third) << "after the others while there is room";
    // The count covers places, empty ones included. The loop starts at 3 and ends at 128 with 127
    // effects live, since place 0 is still empty.
    while (kernel->getEffectCount() < Kernel::maximumEffects) {
        ASSERT_NE(kernel->createEffect("plain", nullptr), nullptr);
    }
    Effect* reused = kernel->createEffect("plain", nullptr);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(kernel->getEffect(0), reused);
    EXPECT_EQ(kernel->getEffectCount(), Kernel::maximumEffects);
    EXPECT_EQ(kernel->createEffect("plain", nullptr), nullptr) << "128 effects live: no place";
    // A place in the middle shows that the search for a free one covers the table and not just its
    // start.
    ASSERT_EQ(control->releaseEffect(kernel->getEffect(77)), 0);
    Effect* again = kernel->createEffect("plain", nullptr);
    EXPECT_EQ(kernel->getEffect(77), again);
    EXPECT_NE(kernel->findEffect(again->instanceName), nullptr);
}

// Version 2: key watchers hear every press and release in order (a tap is
// two events), until taken back; the exit status is one of three.
TEST_F(ControlledKernel, KeyWatchersHearEveryKeyEventAndTheExitStatusIsOneOfThree) {
    struct Watcher : KeyWatcher {
        void onKeyEvent(int32_t key, int32_t down) override { heard.emplace_back(key, down); }
        std::vector<std::pair<int32_t, int32_t>> heard;
    } watcher;
    KernelControl* control = tarvineKernelControl(kernel.get(), 2);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->addKeyWatcher(nullptr), -1);
    ASSERT_EQ(control->addKeyWatcher(&watcher), 0);
    kernel->keyEvent(VK_F5, 1);
    kernel->keyEvent(VK_F5, 0);
    // The second value is passed on unchanged: 256 arrives as 256, so a watcher that compares it
    // with 1 does not match this event.
    kernel->keyEvent(VK_LEFT, 256);
    EXPECT_EQ(watcher.heard, (std::vector<std::pair<int32_t, int32_t>>{{VK_F5, 1}, {VK_F5, 0}, {VK_LEFT, 256}}));
    EXPECT_EQ(control->unregister(&watcher), 0);
    kernel->keyEvent(VK_F5, 1);
    EXPECT_EQ(watcher.heard.size(), 3u);

    EXPECT_EQ(kernel->exitStatus, 0);
    for (int32_t status : {TARVINE_EXIT_USAGE_ERROR, TARVINE_EXIT_RUN_FAILURE}) {
        EXPECT_EQ(control->setExitStatus(status), 0);
        EXPECT_EQ(kernel->exitStatus, status);
    }
    for (int32_t other : {-1, 3, 139}) {
        EXPECT_EQ(control->setExitStatus(other), -1);
    }
    // A refused status leaves the last accepted one, which is the second in the loop above.
    EXPECT_EQ(kernel->exitStatus, TARVINE_EXIT_RUN_FAILURE);
}
