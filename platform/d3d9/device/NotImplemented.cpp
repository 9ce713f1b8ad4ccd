/*
 * Keeps a process-wide set of lines already written, guarded by a mutex, so a repeated message
 * prints once while notImplemented still returns its result every time.
 */
#include "d3d9/device/NotImplemented.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace platform::d3d9 {

void reportOnce(const std::string& line) {
    static std::mutex guard;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(guard);
    if (reported.insert(line).second) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

HRESULT notImplemented(const char* call, HRESULT result) {
    reportOnce(std::string("d3d9: ") + call + " is not implemented");
    return result;
}

}  // namespace platform::d3d9
