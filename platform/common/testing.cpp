/*
 * Keeps one process-wide record of test settings that tests write and the platform code reads.
 * Tests queue failures by call name, and consumeFailure uses them up one at a time; message boxes
 * are collected until a test takes them. The failure counts and the collected boxes are accessed
 * under the mutex.
 */
#include "common/hooks.h"

#include <map>
#include <mutex>

namespace {

struct HookState {
    std::mutex mutex;   // the audio thread may ask for failures too
    DWORD (*tickSource)() = nullptr;
    std::map<std::string, int> pendingFailures;
    bool recordBoxes = false;
    std::vector<platform::testing::MessageBoxRecord> boxes;
};

HookState& state() {
    static HookState hooks;
    return hooks;
}

}  // namespace

namespace platform::testing {

void setTickSource(DWORD (*source)()) { state().tickSource = source; }

void failNext(const char* callName, int times) {
    std::lock_guard lock(state().mutex);
    // Counts add up: failNext with 1 and then 2 for the same name makes three calls fail.
    state().pendingFailures[callName] += times;
}

void clearFailures() {
    std::lock_guard lock(state().mutex);
    state().pendingFailures.clear();
}

bool consumeFailure(const char* callName) {
    std::lock_guard lock(state().mutex);
    auto& failures = state().pendingFailures;
    // The usual case, answered before a std::string key is built for the lookup.
    if (failures.empty()) {
        return false;
    }
    auto found = failures.find(callName);
    if (found == failures.end() || found->second <= 0) {
        return false;
    }
    // A used-up entry is removed so that the map becomes empty again and the early return above
    // applies.
    if (--found->second == 0) {
        failures.erase(found);
    }
    return true;
}

void recordMessageBoxes(bool on) { state().recordBoxes = on; }

std::vector<MessageBoxRecord> takeMessageBoxes() {
    std::lock_guard lock(state().mutex);
    std::vector<MessageBoxRecord> taken;
    taken.swap(state().boxes);
    return taken;
}

}  // namespace platform::testing

namespace platform::hooks {

DWORD (*tickSource())() { return state().tickSource; }

bool messageBoxesRecorded() { return state().recordBoxes; }

void recordMessageBox(const char* text, const char* caption, UINT type) {
    std::lock_guard lock(state().mutex);
    state().boxes.push_back({text ? text : "", caption ? caption : "", type});
}

}  // namespace platform::hooks
