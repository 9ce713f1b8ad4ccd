// Test hooks of the platform library. Tests only: the product never calls these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "TarvineExport.h"
#include "windows.h"

namespace platform::testing {

// Replaces GetTickCount's clock; null restores the monotonic clock.
TARVINE_PLATFORM_API_CPP void setTickSource(DWORD (*source)());

// Makes the named platform call fail the next `times` times it is made
// (for example "CreateWindowExA", "Direct3DCreate9", "CreateDevice:HAL").
TARVINE_PLATFORM_API_CPP void failNext(const char* callName, int times = 1);
TARVINE_PLATFORM_API_CPP void clearFailures();
// Used by the stand-ins: true (and one failure used up) when a failure is pending.
TARVINE_PLATFORM_API_CPP bool consumeFailure(const char* callName);

// Every MessageBoxA call is recorded; with recording on no box is shown.
struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type;
};
TARVINE_PLATFORM_API_CPP void recordMessageBoxes(bool on);
TARVINE_PLATFORM_API_CPP std::vector<MessageBoxRecord> takeMessageBoxes();

}  // namespace platform::testing
