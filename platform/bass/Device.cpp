// The sound device: BASS_Init, BASS_Stop, BASS_Free and the calls that act
// on the whole output.
#include <cmath>
#include <memory>
#include <mutex>

#include "bass.h"
#include "bass/Device.h"
#include "bass/Errors.h"
#include "bass/Output.h"
#include "common/testing.h"

namespace bass {
namespace {

constexpr unsigned kDefaultRate = 44100;
constexpr unsigned kMinRate = 8000;
constexpr unsigned kMaxRate = 192000;

// A null mixer means that no device is open, which is what the calls below test. Mixer and output
// are set and cleared together under the mutex. The output is declared after the mixer it was
// given by reference, so it is also destroyed first at process exit.
struct DeviceState {
    std::mutex mutex;  // calls that start or end the device
    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<Output> output;
    bool running = false;
};

DeviceState& device() {
    static DeviceState state;
    return state;
}

// Device 0 gets the silent output. For any other number the test hook can force a null result,
// which BASS_Init reports as BASS_ERROR_DRIVER.
std::unique_ptr<Output> openOutput(int number, Mixer& mixer, unsigned rate) {
    if (number == 0) {
        return openSilentOutput(mixer, rate);
    }
    if (platform::testing::consumeFailure("BASS_Init:1")) {
        return nullptr;
    }
    return openSdlOutput(mixer, rate);
}

// Holds every played channel where it is heard, or stops it, before the
// output halts. Decoding channels are not on the output and stay as they are.
void haltChannels(Mixer& mixer, bool stop) {
    // One time for all channels, so they are held or stopped at the same moment however long the
    // loop takes.
    const auto now = Clock::now();
    for (auto& channel : mixer.channels()) {
        std::lock_guard lock(channel->mutex);
        if (channel->decoding()) {
            continue;
        }
        if (stop) {
            channel->stop(now);
        } else {
            channel->settle(now);
        }
    }
}

}  // namespace

// The lock lasts as long as the object, which is what lets the two getters read the state
// unguarded. The mutex is not recursive: a thread that holds a DeviceAccess must not call
// BASS_Init, BASS_Free or the other calls here that lock it.
DeviceAccess::DeviceAccess() : lock_(device().mutex) {}
Mixer* DeviceAccess::mixer() const { return device().mixer.get(); }
bool DeviceAccess::outputRunning() const { return device().running; }

}  // namespace bass

using namespace bass;

BOOL BASS_Init(int number, DWORD frequency, DWORD, HWND, const void*) {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    if (state.mixer) {
        return fail(BASS_ERROR_ALREADY, FALSE);
    }
    if (number == -1) {
        // -1 selects device 1, the audible output.
        number = 1;
    }
    if (number != 0 && number != 1) {
        return fail(BASS_ERROR_DEVICE, FALSE);
    }
    // A frequency of 0 gives 44100; otherwise both limits are allowed, so 8000 passes and 7999 is
    // refused.
    unsigned rate = frequency == 0 ? kDefaultRate : frequency;
    if (rate < kMinRate || rate > kMaxRate) {
        return fail(BASS_ERROR_FORMAT, FALSE);
    }
    auto mixer = std::make_unique<Mixer>(rate);
    auto output = openOutput(number, *mixer, rate);
    if (!output) {
        return fail(BASS_ERROR_DRIVER, FALSE);
    }
    // Nothing is stored until both parts exist, so a failed open leaves the device closed and
    // BASS_Init can be tried again. Moving the pointer does not move the Mixer itself, so the
    // reference given to the output stays valid.
    state.mixer = std::move(mixer);
    state.output = std::move(output);
    state.running = true;
    return succeed(TRUE);
}

BOOL BASS_Free() {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    if (!state.mixer) {
        return fail(BASS_ERROR_INIT, FALSE);
    }
    // The output goes first: once it is closed no thread mixes any more.
    state.output.reset();
    state.mixer.reset();
    state.running = false;
    return succeed(TRUE);
}

BOOL BASS_Stop() {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    if (!state.mixer) {
        return fail(BASS_ERROR_INIT, FALSE);
    }
    haltChannels(*state.mixer, true);
    state.output->pause(true);
    state.running = false;
    return succeed(TRUE);
}

BOOL BASS_Pause() {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    if (!state.mixer) {
        return fail(BASS_ERROR_INIT, FALSE);
    }
    state.output->pause(true);
    haltChannels(*state.mixer, false);
    // With this false, channels that are playing report themselves as paused.
    state.running = false;
    return succeed(TRUE);
}

BOOL BASS_Start() {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    if (!state.mixer) {
        return fail(BASS_ERROR_INIT, FALSE);
    }
    // channels() returns a copy of the table and has released the table's mutex by the time a
    // channel's is taken. The clocks restart before the output does, so positions are already
    // running when sound resumes.
    for (auto& channel : state.mixer->channels()) {
        std::lock_guard channelLock(channel->mutex);
        channel->restartClock();
    }
    state.output->pause(false);
    state.running = true;
    return succeed(TRUE);
}

BOOL BASS_SetVolume(float volume) {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    if (!state.mixer) {
        return fail(BASS_ERROR_INIT, FALSE);
    }
    // The finite test is needed for NaN, which would pass both range comparisons.
    if (!std::isfinite(volume) || volume < 0.0f || volume > 1.0f) {
        return fail(BASS_ERROR_ILLPARAM, FALSE);
    }
    state.mixer->setMasterVolume(volume);
    return succeed(TRUE);
}

float BASS_GetVolume() {
    DeviceState& state = device();
    std::lock_guard lock(state.mutex);
    if (!state.mixer) {
        // -1 lies outside the 0 to 1 range of a volume, so it cannot be mistaken for one.
        return fail(BASS_ERROR_INIT, -1.0f);
    }
    return succeed(state.mixer->masterVolume());
}

DWORD BASS_GetVersion() { return succeed(DWORD(0x02040000)); }
