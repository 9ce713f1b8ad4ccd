// initialise over the real window, device and sound stand-ins.
#include <gtest/gtest.h>

#include <algorithm>

#include "bass.h"
#include "runtime/WindowedKernel.h"

using namespace runtime_test;

namespace {

using RuntimeInitialise = WindowedKernel;

// The cursor's show count, read without changing it.
int cursorCount() {
    // ShowCursor answers with the count after its change, so the raise by TRUE is undone by FALSE
    // and the second answer is the count found on entry.
    ShowCursor(TRUE);
    return ShowCursor(FALSE);
}

// Probes by trying to start device 0. If that works, nothing was running and the probe frees the
// device again; only the "already" error counts as running. The probe replaces BASS's last error
// code, so a test that checks BASS_ErrorGetCode must do so before calling this.
bool soundRunning() {
    if (BASS_Init(0, 44100, 0, nullptr, nullptr)) {
        BASS_Free();
        return false;
    }
    return BASS_ErrorGetCode() == BASS_ERROR_ALREADY;
}

}  // namespace

TEST_F(RuntimeInitialise, TakesTheOptionsAnyNonZeroByteBeingOn) {
    LogCapture log("runtime-initialise-log.txt");
    KernelOptions options{};
    // A negative rate is stored as it came, neither clamped nor rejected.
    options.fixedFrameRate = -3;
    options.mouseSeek = 2;
    options.showFps = 255;
    options.keyLog = 1;
    options.reserved = 0x5A;
    options.hideCursor = 9;
    int before = cursorCount();
    // LogCapture chose the file alone, but initialise switches the log to file and console, so the
    // console lines are caught here to keep them out of the test output.
    testing::internal::CaptureStdout();
    start(options);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(kernel->fixedFrameRate, -3);
    EXPECT_TRUE(kernel->mouseSeek && kernel->showFps && kernel->keyLog);
    EXPECT_EQ(kernel->reservedOption, 0x5A);
    EXPECT_FALSE(kernel->cursorVisible);
    EXPECT_EQ(cursorCount(), before - 1);   // one ShowCursor(FALSE)
    EXPECT_TRUE(soundRunning());
    EXPECT_EQ(getLog().getDestinations(), Log::toFile | Log::toConsole);
    EXPECT_TRUE(getLog().isEnabled());
    std::vector<std::string> lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Initialising sound..."), lines.end());
}

TEST_F(RuntimeInitialise, AVisibleCursorIsShownOnce) {
    int before = cursorCount();
    start();
    EXPECT_TRUE(kernel->cursorVisible);
    EXPECT_EQ(cursorCount(), before + 1);
}

TEST_F(RuntimeInitialise, NoSecondSoundStartWhenTheFirstSucceeds) {
    start();
    // A second BASS_Init while the first device runs would have answered
    // BASS_ERROR_ALREADY; the last sound call was the first one's success.
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
    EXPECT_TRUE(soundRunning());
}

TEST_F(RuntimeInitialise, SoundFallsBackToTheNoSoundDeviceAndSaysSo) {
    LogCapture log("runtime-initialise-silent.txt");
    platform::testing::failNext("BASS_Init:1");
    start();
    // The armed failure is used up by the attempt that meets it, so finding none left shows that
    // device 1 was tried.
    EXPECT_FALSE(platform::testing::consumeFailure("BASS_Init:1"));   // the first attempt was made
    EXPECT_TRUE(soundRunning());                                       // and device 0 then started
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "No sound device could be opened: the demo plays silently, its clock running as with sound"),
              1);
}

TEST_F(RuntimeInitialise, TheClockStartsAtTheCall) {
    start(fixedRate(0));
    clock.set(5000);
    kernel->frameTimer->tick();    // a frame ends...
    clock.set(5100);
    // Initialising a second time with null records leaves the existing kernel usable and only
    // restarts the timer. The tick at 5130 then measures 30 ms, or 3.0; without the reset it would
    // measure 130 ms from the frame end at 5000, or 13.0.
    modules->initialise(nullptr, nullptr);   // ...and a reset 100 ms later starts the measurement anew
    clock.set(5130);
    kernel->frameTimer->tick();
    EXPECT_FLOAT_EQ(kernel->frameTimer->frameTime(), 3.0f);
}

// Calls initialise directly instead of start(), which asserts a window and a device. Sound is
// still started without display settings, and frame() still answers 1 with no window to draw to.
TEST_F(RuntimeInitialise, NullRecordsMakeNoWindowAndKeepTheOptions) {
    LogCapture log("runtime-initialise-null.txt");
    EXPECT_EQ(modules->initialise(nullptr, nullptr), 0);
    EXPECT_EQ(kernel->windowHandle, nullptr);
    EXPECT_EQ(modules->getDevice(), nullptr);
    EXPECT_EQ(kernel->fixedFrameRate, 0);
    EXPECT_TRUE(kernel->cursorVisible);
    EXPECT_EQ(modules->frame(), 1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"initialise: no display settings, no window or device is made",
                                                     "Initialising sound..."}));
}

TEST(RuntimeSound, TeardownStopsAndFreesSoundEvenWhenNeverStarted) {
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr, nullptr));   // started by someone else
    // This kernel was never initialised, so its destructor must free sound without first asking
    // whether it started it.
    delete new Kernel();
    EXPECT_FALSE(soundRunning());
}
