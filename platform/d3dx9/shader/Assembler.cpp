#include "d3dx9/shader/Assembler.h"

#include <mojoshader.h>

#include <cstring>

#include "d3d9/shaders/Assembly.h"
#include "d3d9/shaders/MojoShaderCall.h"
#include "d3dx9/shader/HlslFrontEnd.h"

namespace platform::d3dx9 {

namespace {

struct IncludeContext {
    IncludeResolver& includes;
    std::string error;
};

int openInclude(MOJOSHADER_includeType type, const char* name, const char* parent, const char** data,
                unsigned int* bytes, MOJOSHADER_malloc, MOJOSHADER_free, void* user) {
    auto* context = static_cast<IncludeContext*>(d3d9::shaders::MojoShaderCall::includeData(user));
    auto opened = context->includes.open(name ? name : "", parent ? parent : "", type == MOJOSHADER_INCLUDETYPE_SYSTEM,
                                         context->error);
    if (!opened) {
        return 0;
    }
    *data = opened->data;
    *bytes = unsigned(opened->bytes);
    return 1;
}

// The resolver keeps what it opened until the assembly ends.
void closeInclude(const char*, MOJOSHADER_malloc, MOJOSHADER_free, void*) {}

}  // namespace

AssembledShader assembleShader(const SourceText& source, const D3DXMACRO* defines, IncludeResolver& includes) {
    std::vector<MOJOSHADER_preprocessorDefine> macros;
    for (int i = 0; defines && i < 1024 && defines[i].Name; ++i) {
        macros.push_back({defines[i].Name, defines[i].Definition ? defines[i].Definition : ""});
    }
    IncludeContext context{includes, {}};
    // Through the device's guard: an assertion MojoShader fails on odd
    // source ends this assembly, not the process.
    d3d9::shaders::MojoShaderCall call;
    const MOJOSHADER_parseData* data = call.assemble(
        source.text, {source.name.c_str(), macros.data(), unsigned(macros.size()), openInclude, closeInclude, &context});
    AssembledShader assembled;
    if (!data) {
        assembled.errors = errorLine(source.name, 1, 1, "the assembler gave up on this source (an internal check failed)");
        return assembled;
    }
    for (int i = 0; i < data->error_count; ++i) {
        const MOJOSHADER_error& e = data->errors[i];
        std::string message = e.error ? e.error : "error";
        if (!context.error.empty() && message.find("include") != std::string::npos) {
            message += " (" + context.error + ")";
        }
        assembled.errors += errorLine(e.filename ? e.filename : source.name,
                                      e.error_position > 0 ? unsigned(e.error_position) : 1, 1, message);
    }
    if (data->error_count == 0 && data->output && data->output_len >= 4) {
        std::vector<uint32_t> tokens(size_t(data->output_len) / 4);
        std::memcpy(tokens.data(), data->output, tokens.size() * 4);
        // The assembler writes every ps_3_0 input as POSITION0; the source's dcl_ lines say what they are.
        d3d9::shaders::mendPixelInputUsages(source.text, tokens);
        assembled.tokens.assign(tokens.begin(), tokens.end());   // DWORD is not uint32_t on Windows
    } else if (assembled.errors.empty()) {
        assembled.errors = errorLine(source.name, 1, 1, "the assembler wrote no shader");
    }
    return assembled;
}

}  // namespace platform::d3dx9
