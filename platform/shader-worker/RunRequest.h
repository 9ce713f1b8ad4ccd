// One request of the host, run by the compilers it names.
#pragma once

#include "d3dx9/shader/SourceFiles.h"
#include "d3dx9/shader/WorkerProtocol.h"

namespace platform::shaderworker {

d3dx9::worker::CompileResult runRequest(const d3dx9::worker::CompileRequest& request,
                                        d3dx9::IncludeResolver& includes);

}  // namespace platform::shaderworker
