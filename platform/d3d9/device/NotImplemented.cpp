#include "d3d9/device/NotImplemented.h"

#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace platform::d3d9 {

HRESULT notImplemented(const char* call, HRESULT result) {
    static std::mutex guard;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(guard);
    if (reported.insert(call).second) {
        std::fprintf(stderr, "d3d9: %s is not implemented\n", call);
    }
    return result;
}

}  // namespace platform::d3d9
