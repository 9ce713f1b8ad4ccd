/*
 * Picks the compiler by the request's kind and gathers what it returns into one result. Assembly
 * and full compilation fill tokens and errors, preprocessing fills text and errors, and all of
 * them open their includes through the resolver passed in.
 */
#include "shader-worker/RunRequest.h"

#include "d3dx9/shader/Assembler.h"
#include "d3dx9/shader/HlslCompiler.h"

namespace platform::shaderworker {

using namespace d3dx9;

namespace {

// The defines again as the {null, null}-terminated array the compilers read.
std::vector<D3DXMACRO> macroArray(const worker::CompileRequest& request) {
    // The entries borrow the request's strings, so the request must outlive the array unchanged.
    // Two defines give three entries, none gives just the terminator.
    std::vector<D3DXMACRO> macros;
    for (const auto& [name, definition] : request.defines) {
        macros.push_back({name.c_str(), definition.c_str()});
    }
    macros.push_back({nullptr, nullptr});
    return macros;
}

}  // namespace

worker::CompileResult runRequest(const worker::CompileRequest& request, IncludeResolver& includes) {
    std::vector<D3DXMACRO> macros = macroArray(request);
    worker::CompileResult result;
    if (request.kind == worker::CompileKind::Assembly) {
        AssembledShader assembled = assembleShader({request.name, request.text, false}, macros.data(), includes);
        result.tokens.assign(assembled.tokens.begin(), assembled.tokens.end());  // DWORD is not uint32_t on Windows
        result.errors = std::move(assembled.errors);
        return result;
    }
    // Every kind but Assembly comes through here, and the defines go in as the result of
    // macroLines, not as the array.
    HlslSource source{request.name, request.text, macroLines(macros.data()), request.entryPoint, false,
                      request.rowMajorMatrices};
    if (request.kind == worker::CompileKind::HlslPreprocess) {
        result.errors = preprocessHlsl(source, includes, result.text).errors;
        return result;
    }
    // Any kind not matched above is compiled in full; only this path reads the profile.
    CompiledHlsl compiled = compileHlslShader(source, request.profile, includes);
    result.tokens.assign(compiled.tokens.begin(), compiled.tokens.end());  // DWORD is not uint32_t on Windows
    result.errors = std::move(compiled.errors);
    return result;
}

}  // namespace platform::shaderworker
