/*
 * Gives D3DX calls one-statement exits: print the reason and return the result, or pass the call's
 * name to notImplemented.
 */
#include "d3dx9/common/Report.h"

#include <cstdio>

#include "d3d9/device/NotImplemented.h"

namespace platform::d3dx9 {

HRESULT reportFailure(const char* call, HRESULT result, const std::string& why) {
    std::fprintf(stderr, "d3dx9: %s: %s\n", call, why.c_str());
    return result;
}

HRESULT notOffered(const char* call) { return platform::d3d9::notImplemented(call, E_NOTIMPL); }

}  // namespace platform::d3dx9
