// initialise: window and device, sound on that window, the run options,
// the cursor, the log and the frame clock. Also close.
#include "bass.h"
#include "kernel/Kernel.h"
#include "shell/Log.h"
#include "windows.h"

namespace {

constexpr DWORD soundFrequency = 44100;
constexpr int defaultSoundDevice = 1;
constexpr int noSoundDevice = 0;

}  // namespace

int32_t Kernel::initialise(DisplaySettings* settings, KernelOptions* options) {
    // A null record is a module's mistake: no window and device then (frames
    // answer quit), and the options keep their construction values.
    if (settings != nullptr) {
        createDevice(settings);
    } else {
        log("initialise: no display settings, no window or device is made");
    }
    log("Initialising sound...");
    HWND window = getHandle();
    if (!BASS_Init(defaultSoundDevice, soundFrequency, 0, window, nullptr)) {
        BASS_Init(noSoundDevice, soundFrequency, 0, window, nullptr);
        log("No sound device could be opened: the demo plays silently, its clock running as with sound");
    }
    if (options != nullptr) {
        fixedFrameRate = options->fixedFrameRate;
        mouseSeek = options->mouseSeek != 0;
        showFps = options->showFps != 0;
        keyLog = options->keyLog != 0;
        reservedOption = options->reserved;
        cursorVisible = options->hideCursor == 0;
    }
    ShowCursor(cursorVisible ? TRUE : FALSE);
    getLog().setDestinations(Log::toFile | Log::toConsole);
    getLog().setEnabled(true);
    frameTimer->reset();
    return 0;
}

void Kernel::close() { onClose(); }
