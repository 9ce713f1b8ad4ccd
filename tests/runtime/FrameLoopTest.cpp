// The frame loop over the real window and device stand-ins (offscreen) and
// the virtual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "runtime/WindowedKernel.h"

using namespace runtime_test;

namespace {

using RuntimeFrame = WindowedKernel;

// Records how often a frame reached the delegate and with which item, which is enough to tell a
// delegated frame from one that drew the banks.
struct CountingDelegate : RenderDelegate {
    int calls = 0;
    uintptr_t item = 0;
    int32_t render(uintptr_t given) override {
        ++calls;
        item = given;
        return 5;
    }
};

}  // namespace

TEST_F(RuntimeFrame, StepForFixedRatesAndSpeed) {
    // Every frame lasts 40 ms of the virtual clock: a measured step of 4.0.
    struct Case {
        int32_t fixedFrameRate;
        float speed;
        float firstStep;   // the first frame after loadEffects
        float laterStep;
    };
    // Steps are hundredths of a second. A rate above 0 fixes the step at 100 / rate, so 50 gives
    // 2.0 whatever the clock says. A rate of 0 or below uses the measured time, which is 0 in the
    // first frame after loadEffects and 4.0 after that. Speed multiplies either kind and may be
    // negative: 2.0 x -100 = -200.
    const Case cases[] = {{0, 1.0f, 0.0f, 4.0f},   {-3, 1.0f, 0.0f, 4.0f},      {25, 1.0f, 4.0f, 4.0f},
                          {50, 1.0f, 2.0f, 2.0f},  {100, 1.0f, 1.0f, 1.0f},     {50, -100.0f, -200.0f, -200.0f},
                          {0, -100.0f, 0.0f, -400.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rate " << c.fixedFrameRate << " speed " << c.speed);
        // From the second round on there is an old kernel. Closing it posts a quit, and unless the
        // messages are drained the first frame of the next kernel would take that quit and end.
        if (kernel) {
            kernel->close();
            kernel.reset();
            drainMessages();
        }
        kernel = std::make_unique<Kernel>();
        modules = kernel.get();
        KernelOptions options{};
        options.fixedFrameRate = c.fixedFrameRate;
        start(options);
        JournalEffect* effect = banked(nullptr);
        // Restarts the clock and the frame timer, so the first measured step is 0 and not the time
        // the setup took.
        modules->loadEffects();
        kernel->speed = c.speed;
        for (int i = 0; i < 3; ++i) {
            clock.advance(40);
            ASSERT_EQ(modules->frame(), 0);
        }
        ASSERT_EQ(effect->steps.size(), 3u);
        EXPECT_FLOAT_EQ(effect->steps[0], c.firstStep);
        EXPECT_FLOAT_EQ(effect->steps[1], c.laterStep);
        EXPECT_FLOAT_EQ(effect->steps[2], c.laterStep);
        // The clock is the sum of the scaled steps in seconds: rate 50 gives (2 + 2 x 2) x 0.01 =
        // 0.06.
        EXPECT_NEAR(modules->getTime(), (c.firstStep + 2 * c.laterStep) * 0.01f, 1e-5f);
        // Holds the clock as it was before the last step was added, so it covers two of the three
        // frames.
        EXPECT_FLOAT_EQ(kernel->frameStartTime, (c.firstStep + c.laterStep) * 0.01f);
        EXPECT_FALSE(modules->getFrameFlag());
    }
}

TEST_F(RuntimeFrame, TheWaitHoldsFourteenMillisecondsAcrossAWrapOfTheTickCount) {
    start();
    // A millisecond per GetTickCount call: the wait spins on the real count.
    clock.follow(nullptr);
    clock.setStride(1);
    // Twelve ticks before the 32-bit count wraps, so the second frame has to wait across the wrap.
    clock.set(0xFFFFFFF4u);
    ASSERT_EQ(modules->frame(), 0);
    uint32_t end = kernel->frameTimer->frameEndMark();
    // Ensures that the wrap falls into the wait. Any mark above this value overflows when 15 is
    // added: 0xFFFFFFF8 would become 7.
    ASSERT_GT(end, 0xFFFFFFF4u);   // a frame end just before the wrap
    ASSERT_EQ(modules->frame(), 0);
    // The wait ends 14 ms after that frame end, the tick reads once more.
    EXPECT_EQ(kernel->frameTimer->frameEndMark(), end + 15u);
    // The new mark is a small number although it is later in time. A wait that compared absolute
    // ticks would end at once or run on, so elapsed time has to be an unsigned difference.
    EXPECT_LT(kernel->frameTimer->frameEndMark(), 14u);
    // 15 ms in hundredths of a second, measured correctly although the count wrapped in between.
    EXPECT_FLOAT_EQ(kernel->frameTimer->frameTime(), 1.5f);
}

TEST_F(RuntimeFrame, EffectsTwiceInABankAndInTwoBanksAreDrawnEachTime) {
    start(fixedRate(50));
    JournalEffect* twice = banked("twice", 0);
    modules->addToBank(twice, 0);
    modules->addToBank(twice, 2);
    JournalEffect* asleep = banked("asleep", 1);
    asleep->active = 0;
    banked("last", 3);
    modules->frame();
    // Banks are drawn from 0 to 3, each entry with the full step of 2, so an effect entered three
    // times advances three times in one frame. The inactive effect gets neither update nor render.
    EXPECT_EQ(journal, (Journal{"twice.update 2", "twice.render", "twice.update 2", "twice.render", "twice.update 2",
                                "twice.render", "last.update 2", "last.render"}));
}

TEST_F(RuntimeFrame, BanksChangedWhileDrawingAreSeenAtOnce) {
    start(fixedRate(50));
    JournalEffect* grower = banked("grower", 0);
    JournalEffect* late = static_cast<JournalEffect*>(modules->createEffect("fire", "late"));
    JournalEffect* later = static_cast<JournalEffect*>(modules->createEffect("fire", "later"));
    JournalEffect* clearer = banked("clearer", 1);
    banked("skipped", 1);
    banked("bank2", 2);
    bool grown = false;
    grower->onUpdate = [&](JournalEffect* self) {
        // Adds the two effects once, however often grower is updated.
        if (!grown) {
            self->kernel->addToBank(late, 0);    // the bank being drawn
            self->kernel->addToBank(later, 3);   // a later bank
            grown = true;
        }
    };
    // Empties the bank that is being walked. The effect in progress still gets its render, but the
    // entry after it is not drawn.
    clearer->onUpdate = [](JournalEffect* self) { self->kernel->clearBank(1); };
    modules->frame();
    // late joins bank 0 behind grower and is drawn in the same frame, so the loop has to read the
    // count again after each effect instead of keeping it from the start.
    EXPECT_EQ(journal, (Journal{"grower.update 2", "grower.render", "late.update 2", "late.render",
                                "clearer.update 2", "clearer.render", "bank2.update 2", "bank2.render",
                                "later.update 2", "later.render"}));
}

TEST_F(RuntimeFrame, EffectsReleasedWhileDrawingAreNotTouchedAgain) {
    // An effect of the table whose update releases every effect, itself
    // included, as its last act; and a module-owned one that does the same.
    struct SelfReleasing : Effect {
        Journal* journal = nullptr;
        void update(float) override {
            // Copied to a local first: the release deletes this object, and no member may be used
            // from then on. For the same reason the journal entry is written before the call.
            KernelInterface* host = kernel;
            journal->push_back("self.update");
            host->releaseEffects();
        }
        // Must not show up in the journal, because the object no longer exists when its render
        // would be due.
        void render() override { journal->push_back("self.render"); }
    };
    struct SelfReleasingClass : EffectClass {
        Journal* journal;
        const char* getName() override { return "self"; }
        Effect* create() override {
            auto* effect = new SelfReleasing;
            effect->journal = journal;
            return effect;
        }
        void release(Effect* effect) override { delete effect; }
    } selfClass;
    selfClass.journal = &journal;
    start(fixedRate(50));
    modules->addEffectClass(&selfClass);
    modules->addToBank(modules->createEffect("self", nullptr), 0);
    banked("next", 0);
    modules->frame();
    // The loop notices that the effect is gone and skips its render. next is released before its
    // turn and is never drawn.
    EXPECT_EQ(journal, (Journal{"self.update", "next.deinit", "fire.release next", "next.destroyed"}));

    journal.clear();
    // Lives on the stack and outside the table, so releaseEffects leaves it alive and in its bank.
    // That is why its render still follows, and why the next frame draws it again.
    JournalEffect owned(&journal);
    std::strcpy(owned.instanceName, "owned");
    owned.onUpdate = [](JournalEffect* self) { self->kernel->releaseEffects(); };
    // createEffect sets this pointer for the effects it makes; here the test has to do it, since
    // the update calls through it.
    owned.kernel = modules;
    modules->addToBank(&owned, 0);
    banked("again", 0);
    modules->frame();
    EXPECT_EQ(journal, (Journal{"owned.update 2", "again.deinit", "fire.release again", "again.destroyed",
                                "owned.render"}));
    journal.clear();
    modules->frame();
    EXPECT_EQ(journal, (Journal{"owned.update 2", "owned.render"}));
    // The bank would otherwise keep a pointer to a local that is destroyed before the fixture's
    // kernel.
    modules->clearBank(0);

    // The effect after one that released the effects is still drawn in that frame.
    journal.clear();
    JournalEffect neighbour(&journal);
    std::strcpy(neighbour.instanceName, "neighbour");
    modules->addToBank(modules->createEffect("self", nullptr), 1);
    modules->addToBank(&neighbour, 1);
    modules->frame();
    // Removing the released entry moves neighbour from position 1 to 0. A loop that simply went on
    // to position 1 would miss it in this frame.
    EXPECT_EQ(journal, (Journal{"self.update", "neighbour.update 2", "neighbour.render"}));
    EXPECT_EQ(kernel->bankCounts[1], 1u);
    EXPECT_EQ(kernel->banks[1][0], &neighbour);
    modules->clearBank(1);
}

TEST_F(RuntimeFrame, DelegateItemReplacesTheBanks) {
    start(fixedRate(50));
    banked("banked");
    Camera* camera = modules->createCamera("path");
    ASSERT_NE(camera, nullptr);
    camera->keyCount = 2;
    // Gives the path a length well past the position used here, so the camera can advance without
    // reaching the end.
    camera->keys[1].time = 1000.0f;
    camera->pathTime = 100.0f;
    kernel->speed = 3.0f;
    // An item other than 0 takes the frame away from the banks even while no delegate is set.
    modules->setDelegateItem(7);
    modules->frame();   // no delegate: nothing drawn, the clock and the cameras still go on
    EXPECT_TRUE(journal.empty());
    EXPECT_FLOAT_EQ(modules->getTime(), 0.06f);
    EXPECT_FLOAT_EQ(camera->pathTime, 106.0f);   // the scaled step, 2.0 x 3
    // Back to normal speed, so the update at the end reads 2 and not 6.
    kernel->speed = 1.0f;

    CountingDelegate delegate;
    modules->setRenderDelegate(&delegate);
    modules->frame();
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(delegate.item, 7u);
    EXPECT_TRUE(journal.empty());

    // Item 0 gives the frame back to the banks although the delegate is still set, which its
    // unchanged call count confirms.
    modules->setDelegateItem(0);
    modules->frame();
    EXPECT_EQ(delegate.calls, 1);
    EXPECT_EQ(journal, (Journal{"banked.update 2", "banked.render"}));
}

TEST_F(RuntimeFrame, AResizeMetByThePumpRunsANestedFrame) {
    start(fixedRate(50));
    banked("drawn");
    journal.clear();
    // Merely queued here; the window receives it when the frame below pumps its messages.
    post(WM_SIZE, SIZE_RESTORED, pointParameter(80, 60));
    ASSERT_EQ(modules->frame(), 0);
    // The resize arrives first, then a whole frame runs inside its handling, then the outer frame
    // draws as well. Two steps of 0.02 explain the clock at 0.04.
    EXPECT_EQ(journal, (Journal{"drawn.resize 80x60", "drawn.update 2", "drawn.render", "drawn.update 2",
                                "drawn.render"}));
    EXPECT_EQ(kernel->width, 80);
    EXPECT_EQ(kernel->height, 60);
    EXPECT_FLOAT_EQ(modules->getTime(), 0.04f);
}

TEST_F(RuntimeFrame, EscapePostsTheQuitThatTheNextFrameReports) {
    start(fixedRate(50));
    banked("drawn");
    modules->keyEvent(VK_ESCAPE, 0);   // a release closes too
    // The device and the window are gone as soon as the key is handled, while the quit waits in
    // the queue for the next frame.
    EXPECT_EQ(modules->getDevice(), nullptr);
    EXPECT_EQ(kernel->windowHandle, nullptr);
    float before = modules->getTime();
    EXPECT_EQ(modules->frame(), 1);
    EXPECT_TRUE(journal.empty());
    // Exact equality is intended: a frame that meets the quit returns before it adds a step.
    EXPECT_EQ(modules->getTime(), before);
}

TEST_F(RuntimeFrame, EscapeFromTheWindowEndsTheFrameThatMeetsIt) {
    start(fixedRate(50));
    banked("drawn");
    // Goes through the window's queue, unlike the direct keyEvent call in the previous test.
    post(WM_KEYDOWN, VK_ESCAPE);
    EXPECT_EQ(modules->frame(), 1);   // the same pump takes the quit the close posted
    EXPECT_TRUE(journal.empty());
}

TEST_F(RuntimeFrame, AnEffectThatClosesTheWindowWhileDrawingLeavesTheFrameWithoutADevice) {
    start(fixedRate(50));
    JournalEffect* closer = banked("closer");
    closer->onUpdate = [](JournalEffect* self) { self->kernel->close(); };
    // The close posts the quit after this frame has already pumped its messages, so the frame
    // still answers 0 and the next one reports it.
    EXPECT_EQ(modules->frame(), 0);   // ends the frame without the released device
    EXPECT_EQ(modules->getDevice(), nullptr);
    EXPECT_EQ(modules->frame(), 1);   // the quit the close posted
    EXPECT_EQ(journal, (Journal{"closer.update 2", "closer.render"}));
}

TEST_F(RuntimeFrame, WithoutADeviceAFrameDrawsNothingAndAnswersQuit) {
    // Has to be armed before initialise, which is where the device gets created.
    platform::testing::failNext("Direct3DCreate9");
    DisplaySettings settings{};
    std::snprintf(settings.title, sizeof settings.title, "runtime no device");
    settings.width = clientWidth;
    settings.height = clientHeight;
    KernelOptions options = fixedRate(50);
    testing::internal::CaptureStdout();
    // Answers 0 even though there is no device, so a caller has to look at getDevice() to find
    // out.
    EXPECT_EQ(modules->initialise(&settings, &options), 0);
    testing::internal::GetCapturedStdout();   // the device's own failure line
    EXPECT_EQ(modules->getDevice(), nullptr);
    modules->addEffectClass(&fire);
    banked("drawn");
    EXPECT_EQ(modules->frame(), 1);
    // A second frame gives the same answer: it comes from the missing device and not from a single
    // message that the first call used up.
    EXPECT_EQ(modules->frame(), 1);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(modules->getTime(), 0.0f);
}

TEST_F(RuntimeFrame, RunEffectUsesTheMeasuredFrameTime) {
    start(fixedRate(50));
    JournalEffect* effect = static_cast<JournalEffect*>(modules->createEffect("fire", "loose"));
    modules->loadEffects();
    modules->runEffect(effect);   // right after the reset: measured 0
    clock.advance(40);
    // Measures 4.0 for runEffect to use later, but moves the clock by the fixed 2.0. The effect is
    // in no bank, so this frame does not draw it.
    modules->frame();
    kernel->speed = 2.0f;
    modules->runEffect(effect);   // 40 ms measured, times speed; not the fixed step
    modules->runEffect(nullptr);
    effect->active = 0;
    modules->runEffect(effect);
    // The second update gets 4.0 x 2 = 8. The null call and the inactive effect leave no trace.
    EXPECT_EQ(journal, (Journal{"loose.init", "loose.update 0", "loose.render", "loose.update 8", "loose.render"}));
    EXPECT_FLOAT_EQ(modules->getTime(), 0.02f);   // runEffect leaves the clock alone
}

TEST_F(RuntimeFrame, TheFpsLineShowsTheRateOfTheLastFrame) {
    KernelOptions options{};
    options.showFps = 1;
    start(options);
    modules->loadEffects();
    testing::internal::CaptureStdout();
    clock.advance(40);
    modules->frame();
    clock.advance(40);
    modules->frame();
    // Pushes buffered text out before the capture is read.
    std::fflush(stdout);
    // The first frame after loadEffects measures 0 and prints a rate of 0 instead of dividing by
    // it. The second measures 40 ms, and 1000 / 40 = 25.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "fps 0.000\nfps 25.000\n");
}
