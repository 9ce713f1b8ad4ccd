// Shader source under arbitrary input, through the public calls a module
// makes: D3DXCompileShader (glslang, SPIRV-Cross) and D3DXAssembleShader
// (MojoShader's assembler). The compilers run in the compiler worker, so
// what this finds is anything that takes the caller down or holds it: a
// crash or leak of our own, a compile that outlasts the time limit. A
// source the compilers crash on is an error result, as any other.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "d3dx9.h"
#include "d3dx9shader.h"
#include "d3dx9/shader/IsolatedCompile.h"

namespace {

// A call's buffers: a shader on success, a message on failure, never neither.
void check(HRESULT result, ID3DXBuffer* code, ID3DXBuffer* errors) {
    if (SUCCEEDED(result) ? !code || D3DXGetShaderSize(static_cast<const DWORD*>(code->GetBufferPointer())) == 0
                          : !errors || std::strncmp(static_cast<const char*>(errors->GetBufferPointer()), "ERROR ", 6)) {
        __builtin_trap();
    }
    if (code) {
        code->Release();
    }
    if (errors) {
        errors->Release();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Well inside the fuzzer's own limit for one input (-timeout=5).
    platform::testing::setShaderWorkerTimeLimit(2000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // A vertex profile where the source speaks of positions, else a pixel one.
    const char* profile = text.find("POSITION") != std::string::npos ? "vs_3_0" : "ps_2_0";
    ID3DXBuffer *code = nullptr, *errors = nullptr;
    ID3DXConstantTable* table = nullptr;
    HRESULT result = D3DXCompileShader(text.data(), UINT(text.size()), nullptr, nullptr, "main", profile, 0, &code,
                                       &errors, &table);
    if (table) {
        table->Release();
    }
    check(result, code, errors);
    code = errors = nullptr;
    check(D3DXAssembleShader(text.data(), UINT(text.size()), nullptr, nullptr, 0, &code, &errors), code, errors);
    return 0;
}
