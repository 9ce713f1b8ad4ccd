// GetTickCount, timeGetTime, the performance counter, Sleep and GetSystemTime.
#include <cerrno>
#include <ctime>

#include "common/hooks.h"
#include "win32/WindowSystem.h"

namespace platform::win32 {

// A reading of 5 s and 250999999 ns gives 5250; the rest of the last millisecond is dropped. The
// wrap comes after about 49.7 days, so compare times by unsigned subtraction.
DWORD monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Whole milliseconds of the monotonic clock, wrapping at 2^32.
    uint64_t milliseconds = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<DWORD>(milliseconds);
}

}  // namespace platform::win32

// A tick source from the hooks replaces the clock here and in timeGetTime, but not in the message
// queue, which stamps its messages from monotonicMilliseconds directly.
DWORD GetTickCount() {
    if (auto source = platform::hooks::tickSource()) {
        return source();
    }
    return platform::win32::monotonicMilliseconds();
}

DWORD timeGetTime() { return GetTickCount(); }

// No timer resolution is changed; just a period of 0 is refused.
MMRESULT timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

MMRESULT timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (count == nullptr) {
        return FALSE;
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Counts nanoseconds, so QueryPerformanceFrequency must go on answering 1000000000.
    count->QuadPart = LONGLONG(now.tv_sec) * 1000000000 + now.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (frequency == nullptr) {
        return FALSE;
    }
    frequency->QuadPart = 1000000000;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    // Split because tv_nsec must stay below one second: 1500 becomes 1 s and 500000000 ns.
    timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // When a signal interrupts it, nanosleep writes the remaining time to left, and the loop
    // sleeps just that.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void GetSystemTime(LPSYSTEMTIME systemTime) {
    if (systemTime == nullptr) {
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm utc{};
    gmtime_r(&now.tv_sec, &utc);
    // In tm, years count from 1900 and months from 0; SYSTEMTIME wants the full year and January
    // as 1. Both count weekdays from Sunday as 0.
    systemTime->wYear = static_cast<WORD>(utc.tm_year + 1900);
    systemTime->wMonth = static_cast<WORD>(utc.tm_mon + 1);
    systemTime->wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    systemTime->wDay = static_cast<WORD>(utc.tm_mday);
    systemTime->wHour = static_cast<WORD>(utc.tm_hour);
    systemTime->wMinute = static_cast<WORD>(utc.tm_min);
    systemTime->wSecond = static_cast<WORD>(utc.tm_sec);
    systemTime->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}
