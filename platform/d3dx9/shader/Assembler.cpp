#include "d3dx9/shader/Assembler.h"

#include <mojoshader.h>

#include <cstring>
#include <map>
#include <memory>

#include "d3d9/shaders/Assembly.h"
#include "d3d9/shaders/MojoShaderCall.h"
#include "d3dx9/shader/HlslFrontEnd.h"

namespace platform::d3dx9 {

namespace {

// The assembly this thread runs. MojoShader hands its include callbacks a
// data pointer of its own, not the one given to it, so the callbacks find
// their context here; and it names the including file by its text, which
// the context maps back to the file's name.
struct IncludeContext {
    IncludeResolver& includes;
    std::map<const char*, std::string> namesByText;
    std::vector<std::unique_ptr<std::string>> texts;
    std::string error;
};
thread_local IncludeContext* currentAssembly = nullptr;

// MojoShader's lexer never returns from a quote still open at the end of its
// text; a last newline closes every quote.
const std::string* withLastNewline(IncludeContext& context, const char* data, size_t bytes) {
    auto text = std::make_unique<std::string>(data, bytes);
    if (text->empty() || text->back() != '\n') {
        *text += '\n';
    }
    context.texts.push_back(std::move(text));
    return context.texts.back().get();
}

int openInclude(MOJOSHADER_includeType type, const char* name, const char* parent, const char** data,
                unsigned int* bytes, MOJOSHADER_malloc, MOJOSHADER_free, void*) {
    IncludeContext* context = currentAssembly;
    if (!context) {
        return 0;
    }
    auto includer = context->namesByText.find(parent);
    auto opened =
        context->includes.open(name ? name : "", includer == context->namesByText.end() ? "" : includer->second,
                               type == MOJOSHADER_INCLUDETYPE_SYSTEM, context->error);
    if (!opened) {
        return 0;
    }
    const std::string* text = withLastNewline(*context, opened->data, opened->bytes);
    context->namesByText[text->c_str()] = opened->name;
    *data = text->c_str();
    *bytes = unsigned(text->size());
    return 1;
}

// The context keeps what it opened until the assembly ends.
void closeInclude(const char*, MOJOSHADER_malloc, MOJOSHADER_free, void*) {}

}  // namespace

AssembledShader assembleShader(const SourceText& source, const D3DXMACRO* defines, IncludeResolver& includes) {
    std::vector<MOJOSHADER_preprocessorDefine> macros;
    for (int i = 0; defines && i < 1024 && defines[i].Name; ++i) {
        macros.push_back({defines[i].Name, defines[i].Definition ? defines[i].Definition : ""});
    }
    IncludeContext context{includes, {}, {}, {}};
    const std::string* text = withLastNewline(context, source.text.data(), source.text.size());
    context.namesByText[text->c_str()] = source.name;
    currentAssembly = &context;
    // Through the device's guard: an assertion MojoShader fails on odd
    // source ends this assembly, not the process.
    d3d9::shaders::MojoShaderCall call;
    const MOJOSHADER_parseData* data = call.assemble(
        *text, {source.name.c_str(), macros.data(), unsigned(macros.size()), openInclude, closeInclude});
    currentAssembly = nullptr;
    AssembledShader assembled;
    if (!data) {
        assembled.errors = errorLine(source.name, 1, 1, "the assembler gave up on this source (an internal check failed)");
        return assembled;
    }
    for (int i = 0; i < data->error_count; ++i) {
        const MOJOSHADER_error& e = data->errors[i];
        std::string message = e.error ? e.error : "error";
        if (!context.error.empty() && message.find("nclude") != std::string::npos) {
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
