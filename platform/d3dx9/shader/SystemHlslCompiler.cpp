// Windows: HLSL goes to the system's own compiler, d3dcompiler_47.dll, loaded
// when the first shader is compiled, and comes back as real Direct3D 9
// bytecode with its constant table. Where the library is missing the
// compile fails with a line that says so.
#include <windows.h>

#include <d3dcompiler.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "d3dx9/shader/HlslCompiler.h"

namespace platform::d3dx9 {

namespace {

constexpr const char* kCompilerLibrary = "d3dcompiler_47.dll";

struct CompilerCalls {
    pD3DCompile compile = nullptr;
    pD3DPreprocess preprocess = nullptr;
};

// The library is looked up once per process and the outcome kept, a failed load included: a DLL
// put in place later is not seen until a restart. call_once makes concurrent first callers wait
// for the pointers. The library is not freed, so they stay valid. Either pointer can be null, and
// callers test the one they need.
const CompilerCalls& compilerCalls() {
    static CompilerCalls calls;
    static std::once_flag loaded;
    std::call_once(loaded, [] {
        HMODULE library = LoadLibraryA(kCompilerLibrary);
        if (library != nullptr) {
            calls.compile = reinterpret_cast<pD3DCompile>(reinterpret_cast<void*>(GetProcAddress(library, "D3DCompile")));
            calls.preprocess =
                reinterpret_cast<pD3DPreprocess>(reinterpret_cast<void*>(GetProcAddress(library, "D3DPreprocess")));
        }
    });
    return calls;
}

std::string missingCompiler(const HlslSource& source) {
    return errorLine(source.name, 1, 1,
                     std::string("HLSL needs the system's shader compiler, ") + kCompilerLibrary +
                         ", which cannot be loaded: install the DirectX runtime or put the DLL beside tarvine.exe");
}

// The module's includes (or the including file's folder) answer the
// compiler's #include lines; each file's data stands for its name when its
// own includes are resolved.
class IncludeBridge : public ID3DInclude {
public:
    IncludeBridge(IncludeResolver& includes, std::string rootName) : includes_(includes), rootName_(std::move(rootName)) {}

    // Called by the compiler for each #include it meets. parent is the data pointer of the
    // including file, or null for the root source, which is not found in names_ and so falls back
    // to rootName_.
    HRESULT WINAPI Open(D3D_INCLUDE_TYPE type, const char* file, const void* parent, const void** data,
                        UINT* bytes) override {
        auto includer = names_.find(parent);
        std::string error;
        std::optional<IncludeResolver::Opened> opened =
            includes_.open(file ? file : "", includer != names_.end() ? includer->second : rootName_,
                           type == D3D_INCLUDE_SYSTEM, error);
        if (!opened) {
            // Kept aside because the compiler learns only the E_FAIL; errorsOf adds the text to
            // its messages afterwards.
            lastError_ = error;
            return E_FAIL;
        }
        // The compiler passes this same address back as parent when the file has includes of its
        // own. The key stays unique because the resolver holds the data for as long as it lives,
        // so the address is not reused for another file.
        names_[opened->data] = opened->name;
        *data = opened->data;
        *bytes = UINT(opened->bytes);
        return S_OK;
    }
    HRESULT WINAPI Close(const void*) override { return S_OK; }   // the resolver holds the files

    const std::string& lastError() const { return lastError_; }

private:
    IncludeResolver& includes_;
    std::string rootName_;
    std::map<const void*, std::string> names_;
    std::string lastError_;
};

// Copies the blob's text and releases the blob, so the caller must not touch it again. A null blob
// gives an empty string.
std::string textOf(ID3DBlob* blob) {
    if (blob == nullptr) {
        return {};
    }
    std::string text(static_cast<const char*>(blob->GetBufferPointer()), blob->GetBufferSize());
    // The blob's size may count a closing NUL, which would otherwise sit in the middle of a
    // message once more text is appended.
    while (!text.empty() && (text.back() == '\0' || text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    blob->Release();
    return text;
}

// Takes over messages, which textOf releases. The result is never empty, so a failure can be told
// by its error text alone.
std::string errorsOf(const HlslSource& source, ID3DBlob* messages, const IncludeBridge& bridge) {
    std::string errors = textOf(messages);
    if (!bridge.lastError().empty()) {
        errors += (errors.empty() ? "" : "\n") + bridge.lastError();
    }
    return errors.empty() ? errorLine(source.name, 1, 1, "the shader compiler failed without a message") : errors;
}

// The compiler's output where it succeeded (its warnings dropped), else null
// with its messages, and an include's own error, in errors.
ID3DBlob* takeOutput(HRESULT status, ID3DBlob* output, ID3DBlob* messages, const HlslSource& source,
                     const IncludeBridge& bridge, std::string& errors) {
    // Success without an output blob counts as failure. On either path messages is used up here,
    // and the caller owns only the blob returned.
    if (SUCCEEDED(status) && output != nullptr) {
        if (messages != nullptr) {
            messages->Release();
        }
        return output;
    }
    errors = errorsOf(source, messages, bridge);
    if (output != nullptr) {
        output->Release();
    }
    return nullptr;
}

}  // namespace

CompiledHlsl compileHlslShader(HlslSource source, const std::string& profileName, IncludeResolver& includes) {
    CompiledHlsl compiled;
    const CompilerCalls& calls = compilerCalls();
    if (calls.compile == nullptr) {
        compiled.errors = missingCompiler(source);
        return compiled;
    }
    // The macros go in as #define lines ahead of the source, which is why the compiler's own macro
    // argument is null below.
    std::string text = source.defines + source.text;
    IncludeBridge bridge(includes, source.name);
    UINT flags = D3DCOMPILE_ENABLE_BACKWARDS_COMPATIBILITY;
    if (source.rowMajorMatrices) {
        // Without this flag, matrices that the source does not mark row_major or column_major are
        // packed by column, the HLSL default.
        flags |= D3DCOMPILE_PACK_MATRIX_ROW_MAJOR;
    }
    ID3DBlob* code = nullptr;
    ID3DBlob* messages = nullptr;
    HRESULT result = calls.compile(text.data(), text.size(), source.name.c_str(), nullptr, &bridge,
                                   source.entryPoint.c_str(), profileName.c_str(), flags, 0, &code, &messages);
    code = takeOutput(result, code, messages, source, bridge, compiled.errors);
    if (code == nullptr) {
        return compiled;
    }
    // Less than one 32-bit token would leave tokens empty with no error to explain it.
    if (code->GetBufferSize() < 4) {
        code->Release();
        compiled.errors = errorLine(source.name, 1, 1, "the shader compiler wrote no shader");
        return compiled;
    }
    // The size is in bytes and tokens are four bytes each, so a 200-byte blob gives 50 tokens. The
    // copy is made before the blob is released, as its buffer goes with it.
    compiled.tokens.resize(code->GetBufferSize() / 4);
    std::memcpy(compiled.tokens.data(), code->GetBufferPointer(), compiled.tokens.size() * 4);
    code->Release();
    return compiled;
}

// The preprocessed source goes to text, which is left untouched on failure; the returned module
// carries only the errors.
SpirvModule preprocessHlsl(const HlslSource& source, IncludeResolver& includes, std::string& text) {
    SpirvModule result;
    const CompilerCalls& calls = compilerCalls();
    if (calls.preprocess == nullptr) {
        result.errors = missingCompiler(source);
        return result;
    }
    std::string input = source.defines + source.text;
    IncludeBridge bridge(includes, source.name);
    ID3DBlob* output = nullptr;
    ID3DBlob* messages = nullptr;
    HRESULT status =
        calls.preprocess(input.data(), input.size(), source.name.c_str(), nullptr, &bridge, &output, &messages);
    output = takeOutput(status, output, messages, source, bridge, result.errors);
    if (output != nullptr) {
        // textOf also releases output and trims the line ends at the close of the source.
        text = textOf(output);
    }
    return result;
}

}  // namespace platform::d3dx9
