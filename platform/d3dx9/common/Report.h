// How D3DX calls report what went wrong (platform-internal): one line on
// standard error naming the call and the reason, and the result handed back.
#pragma once

#include <string>

#include "d3d9.h"

namespace platform::d3dx9 {

// Writes "d3dx9: <call>: <why>" and answers result.
HRESULT reportFailure(const char* call, HRESULT result, const std::string& why);

// A call this library leaves out: E_NOTIMPL, its name logged the first time.
HRESULT notOffered(const char* call);

}  // namespace platform::d3dx9
