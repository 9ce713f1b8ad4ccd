// Shader compilation by code we do not own (glslang and SPIRV-Cross for
// HLSL, MojoShader's assembler), isolated from the host: every request goes
// to the compiler worker, a process of its own beside the platform library,
// so a crash or a hang of those compilers becomes an error result with a
// message; results are kept, so each distinct source is compiled once.
//
// Safe to call from any thread (a live reload may compile off the frame
// thread): build the request and the call's own IncludeResolver on that
// thread, call compileIsolated, use the result there. Requests from several
// threads run one at a time; a cached result comes back without waiting for
// a compile in progress only when it is found before (see CompilerWorker).
// An include handler given to the call is called on the calling thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "d3dx9/shader/SourceFiles.h"
#include "d3dx9/shader/WorkerProtocol.h"

namespace platform::d3dx9 {

using worker::CompileKind;
using worker::CompileRequest;
using worker::CompileResult;

CompileResult compileIsolated(const CompileRequest& request, IncludeResolver& includes);

// The (name, definition) pairs of a {null, null}-terminated macro array
// (at most 1024 entries are read), and the array again for the compilers.
std::vector<std::pair<std::string, std::string>> macroList(const D3DXMACRO* defines);

}  // namespace platform::d3dx9

namespace platform::testing {

// Requests that went to a worker (a cached result does not count).
TARVINE_PLATFORM_API_CPP unsigned long shaderWorkerRequests();
// The running worker's process id, or -1 when none runs.
TARVINE_PLATFORM_API_CPP int shaderWorkerProcess();
// The time a request may take, in milliseconds; 0 restores the default.
TARVINE_PLATFORM_API_CPP void setShaderWorkerTimeLimit(int milliseconds);
// Ends the running worker and starts the next from this path instead of
// beside the library; null restores it.
TARVINE_PLATFORM_API_CPP void setShaderWorkerPath(const char* path);
// Forgets every kept result.
TARVINE_PLATFORM_API_CPP void clearShaderCompileCache();

}  // namespace platform::testing
