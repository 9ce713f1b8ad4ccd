// The D3DX shader calls: assembly and HLSL from memory and files, and the
// readers of shader token streams.
#include "AssetFiles.h"
#include <cstring>

#include "d3d9/device/NotImplemented.h"
#include "d3dx9/shader/Buffer.h"
#include "d3dx9/shader/ConstantTable.h"
#include "d3dx9/shader/IsolatedCompile.h"
#include "d3dx9/shader/Messages.h"
#include "d3dx9/shader/ShaderTokens.h"
#include "d3dx9/texture/ImageSource.h"

using namespace platform::d3dx9;

namespace {

// Source in memory is named as D3DX names it in messages.
constexpr const char* kMemoryName = "memory";

// Turns message text into the result of a failed call: the text goes out as a buffer and the
// status is D3DXERR_INVALIDDATA. Callers have nulled their other out-parameters by then, so a host
// sees no shader beside the messages.
HRESULT failWith(const std::string& errors, ID3DXBuffer** errorMsgs) {
    handBack(errorMsgs, textBuffer(errors));
    return D3DXERR_INVALIDDATA;
}

// Common path of the assembler calls. They differ only in how they obtain the source; readError
// matters only when source is empty.
HRESULT assemble(const std::optional<SourceText>& source, const std::string& readError, const D3DXMACRO* defines,
                 ID3DXInclude* include, ID3DXBuffer** shader, ID3DXBuffer** errors) {
    // Both outputs are nulled before anything can fail, so an early return never leaves a stale
    // pointer with the host.
    if (shader) {
        *shader = nullptr;
    }
    if (errors) {
        *errors = nullptr;
    }
    // Without a source there is no name to show either, so the message stands at memory:1:1 even
    // when a file could not be read.
    if (!source) {
        return failWith(errorLine(kMemoryName, 1, 1, readError), errors);
    }
    HostIncludes includes(include, source->name, source->fromFile);
    // The two empty fields and the false are where compile() puts entry point, profile and matrix
    // packing; assembly has no use for them.
    CompileRequest request{CompileKind::Assembly, source->name, source->text, macroList(defines), {}, {}, false};
    CompileResult assembled = compileIsolated(request, includes);
    // Missing tokens, not the presence of error text, mark a failure. On success the errors output
    // stays null.
    if (assembled.tokens.empty()) {
        return failWith(assembled.errors, errors);
    }
    // The buffer is sized in bytes and tokens are 32-bit words: 10 tokens make 40 bytes.
    handBack(shader, new Buffer(assembled.tokens.data(), assembled.tokens.size() * 4));
    return D3D_OK;
}

// Common path of the HLSL calls from memory and from files. The shader buffer and the optional
// constant table both come from the one token stream the worker returns.
HRESULT compile(const std::optional<SourceText>& source, const std::string& readError, const D3DXMACRO* defines,
                ID3DXInclude* include, LPCSTR functionName, LPCSTR profile, DWORD flags, ID3DXBuffer** shader,
                ID3DXBuffer** errorMsgs, ID3DXConstantTable** constantTable) {
    if (shader) {
        *shader = nullptr;
    }
    if (errorMsgs) {
        *errorMsgs = nullptr;
    }
    if (constantTable) {
        *constantTable = nullptr;
    }
    if (!source) {
        return failWith(errorLine(kMemoryName, 1, 1, readError), errorMsgs);
    }
    // Tested after the source, so an unreadable source still yields its message even if these are
    // null too. It must stay ahead of the request, which is built from functionName and profile.
    if (!functionName || !profile || !shader) {
        return D3DERR_INVALIDCALL;
    }
    // Of flags, only the row-major bit goes into the request. Calls that differ in other bits
    // build the same request, so they can share one kept result.
    CompileRequest request{CompileKind::Hlsl, source->name, source->text, macroList(defines), functionName, profile,
                           (flags & D3DXSHADER_PACKMATRIX_ROWMAJOR) != 0};
    HostIncludes includes(include, source->name, source->fromFile);
    CompileResult compiled = compileIsolated(request, includes);
    if (compiled.tokens.empty()) {
        return failWith(compiled.errors, errorMsgs);
    }
    *shader = new Buffer(compiled.tokens.data(), compiled.tokens.size() * 4);
    // The table is read back from the "CTAB" comment in the tokens, just as
    // D3DXGetShaderConstantTable would do later with the same shader. Its outcome does not change
    // the status, since the compile itself succeeded.
    if (constantTable) {
        *constantTable = constantTableOf(reinterpret_cast<const DWORD*>(compiled.tokens.data()));  // 32-bit words both
    }
    return D3D_OK;
}

}  // namespace

HRESULT D3DXAssembleShader(LPCSTR data, UINT dataLength, const D3DXMACRO* defines, ID3DXInclude* include, DWORD,
                           ID3DXBuffer** shader, ID3DXBuffer** errors) {
    std::string error;
    std::optional<SourceText> source = sourceFromMemory(data, dataLength, error);
    return assemble(source, error, defines, include, shader, errors);
}

HRESULT D3DXAssembleShaderFromFileA(LPCSTR srcFile, const D3DXMACRO* defines, ID3DXInclude* include, DWORD,
                                    ID3DXBuffer** shader, ID3DXBuffer** errors) {
    std::string error;
    std::optional<SourceText> source = sourceFromFile(srcFile, error);
    // The path is passed on only if the file was read; otherwise the call gets null.
    TarvineFileRead(source ? srcFile : nullptr, nullptr);
    return assemble(source, error, defines, include, shader, errors);
}

HRESULT D3DXAssembleShaderFromFileW(LPCWSTR srcFile, const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags,
                                    ID3DXBuffer** shader, ID3DXBuffer** errors) {
    // The narrowed name must live in this frame until the call below returns, because only its
    // c_str() is passed on. A null path is forwarded as null, not as an empty name.
    std::string name = narrowName(srcFile);
    return D3DXAssembleShaderFromFileA(srcFile ? name.c_str() : nullptr, defines, include, flags, shader, errors);
}

HRESULT D3DXCompileShader(LPCSTR srcData, UINT srcDataLen, const D3DXMACRO* defines, ID3DXInclude* include,
                          LPCSTR functionName, LPCSTR profile, DWORD flags, ID3DXBuffer** shader,
                          ID3DXBuffer** errorMsgs, ID3DXConstantTable** constantTable) {
    std::string error;
    std::optional<SourceText> source = sourceFromMemory(srcData, srcDataLen, error);
    return compile(source, error, defines, include, functionName, profile, flags, shader, errorMsgs, constantTable);
}

HRESULT D3DXCompileShaderFromFileA(LPCSTR srcFile, const D3DXMACRO* defines, ID3DXInclude* include,
                                   LPCSTR functionName, LPCSTR profile, DWORD flags, ID3DXBuffer** shader,
                                   ID3DXBuffer** errorMsgs, ID3DXConstantTable** constantTable) {
    std::string error;
    std::optional<SourceText> source = sourceFromFile(srcFile, error);
    TarvineFileRead(source ? srcFile : nullptr, nullptr);
    return compile(source, error, defines, include, functionName, profile, flags, shader, errorMsgs, constantTable);
}

HRESULT D3DXCompileShaderFromFileW(LPCWSTR srcFile, const D3DXMACRO* defines, ID3DXInclude* include,
                                   LPCSTR functionName, LPCSTR profile, DWORD flags, ID3DXBuffer** shader,
                                   ID3DXBuffer** errorMsgs, ID3DXConstantTable** constantTable) {
    std::string name = narrowName(srcFile);
    return D3DXCompileShaderFromFileA(srcFile ? name.c_str() : nullptr, defines, include, functionName, profile, flags,
                                      shader, errorMsgs, constantTable);
}

// Runs only the preprocessor, in the same worker as a compile. The text buffer counts its closing
// zero, so a result of "abc" is 4 bytes long.
HRESULT D3DXPreprocessShader(LPCSTR srcData, UINT srcDataSize, const D3DXMACRO* defines, ID3DXInclude* include,
                             ID3DXBuffer** shaderText, ID3DXBuffer** errorMsgs) {
    if (shaderText) {
        *shaderText = nullptr;
    }
    if (errorMsgs) {
        *errorMsgs = nullptr;
    }
    std::string error;
    std::optional<SourceText> source = sourceFromMemory(srcData, srcDataSize, error);
    // Unlike compile(), an unreadable source gives D3DERR_INVALIDCALL here and no message buffer.
    if (!source || !shaderText) {
        return D3DERR_INVALIDCALL;
    }
    // The caller names no entry point for this call, so a fixed "main" fills the field; the
    // profile stays empty.
    CompileRequest request{CompileKind::HlslPreprocess, source->name, source->text, macroList(defines), "main", {},
                           false};
    HostIncludes includes(include, source->name, source->fromFile);
    CompileResult result = compileIsolated(request, includes);
    // Errors decide here, not an empty result: a source made only of directives may properly
    // preprocess to nothing.
    if (!result.errors.empty()) {
        return failWith(result.errors, errorMsgs);
    }
    *shaderText = new Buffer(result.text.c_str(), result.text.size() + 1);
    return D3D_OK;
}

// Gives 0 for null and for a first token that is no vertex or pixel version up to model 3:
// 0xFFFE0300 comes back unchanged, 0xFFFE0400 gives 0.
DWORD D3DXGetShaderVersion(const DWORD* function) {
    return function && isShaderVersion(function[0]) ? function[0] : 0;
}

// Size in bytes, with the version and end tokens included: 0xFFFE0200 followed by 0x0000FFFF is 2
// dwords, so 8. Null, an unknown version or a stream with no end token within kMaxShaderDwords
// gives 0.
UINT D3DXGetShaderSize(const DWORD* function) {
    std::optional<size_t> length = shaderLength(function);
    return length ? UINT(*length * 4) : 0;
}

// Hands back a pointer into the caller's own stream, not a copy, so it is good only as long as
// function is. It points past the fourCC, and the size leaves that tag out: a comment of 5 dwords
// reports 16 bytes.
HRESULT D3DXFindShaderComment(const DWORD* function, DWORD fourCC, LPCVOID* data, UINT* sizeInBytes) {
    if (data) {
        *data = nullptr;
    }
    if (sizeInBytes) {
        *sizeInBytes = 0;
    }
    if (!function) {
        return D3DERR_INVALIDCALL;
    }
    std::optional<TokenSpan> comment = findComment(function, fourCC);
    // S_FALSE passes SUCCEEDED(), so a caller must compare with S_OK or look at data to know
    // whether a comment was found. A stream whose length cannot be determined ends here as well.
    if (!comment) {
        return S_FALSE;
    }
    if (data) {
        *data = comment->data;
    }
    if (sizeInBytes) {
        *sizeInBytes = UINT(comment->dwords * 4);
    }
    return D3D_OK;
}

// On success the caller owns the table and must Release it. A null function and a stream that
// yields no table both give D3DXERR_INVALIDDATA, with the output set to null.
HRESULT D3DXGetShaderConstantTableEx(const DWORD* function, DWORD, ID3DXConstantTable** constantTable) {
    if (!constantTable) {
        return D3DERR_INVALIDCALL;
    }
    *constantTable = function ? constantTableOf(function) : nullptr;
    return *constantTable ? D3D_OK : D3DXERR_INVALIDDATA;
}

HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** constantTable) {
    return D3DXGetShaderConstantTableEx(function, 0, constantTable);
}

// Fills samplers by register number, with null for unused registers: names at s0 and s2 give a
// count of 3 and a null samplers[1]. Pass null samplers to learn the count first; the array needs
// room for that many entries, at most 16.
HRESULT D3DXGetShaderSamplers(const DWORD* function, LPCSTR* samplers, UINT* count) {
    if (count) {
        *count = 0;
    }
    ID3DXConstantTable* table = nullptr;
    if (FAILED(D3DXGetShaderConstantTable(function, &table))) {
        return D3D_OK;  // a shader without a table names no samplers
    }
    // The names live in the table; a static copy keeps them after it goes.
    static thread_local std::vector<std::string> names;
    // Overwrites the strings of the previous call, so pointers handed out earlier on this thread
    // end here, even when this call only asks for the count.
    names.assign(16, std::string());
    UINT highest = 0;
    D3DXCONSTANTTABLE_DESC desc;
    table->GetDesc(&desc);
    for (UINT i = 0; i < desc.Constants; ++i) {
        D3DXCONSTANT_DESC constant;
        UINT one = 1;
        // The count is both input and output of GetConstantDesc, which is why it is set to 1 again
        // for each constant. The bound on RegisterIndex keeps the write below inside the 16 names.
        if (SUCCEEDED(table->GetConstantDesc(table->GetConstant(nullptr, i), &constant, &one)) &&
            constant.RegisterSet == D3DXRS_SAMPLER && constant.RegisterIndex < 16) {
            names[constant.RegisterIndex] = constant.Name;
            highest = std::max(highest, constant.RegisterIndex + 1);
        }
    }
    // Must come after the loop: constant.Name belongs to the table and is copied into names before
    // the table goes.
    table->Release();
    for (UINT i = 0; samplers && i < highest; ++i) {
        samplers[i] = names[i].empty() ? nullptr : names[i].c_str();
    }
    if (count) {
        *count = highest;
    }
    return D3D_OK;
}

namespace {

// Picks a profile from the device's caps by major version alone: 0xFFFF0200 gives (version >> 8) &
// 0xFF = 2, so "ps_2_0", and a higher minor changes nothing. Null means no device, failed caps or
// major version 0. The results are string literals, so nobody frees them.
LPCSTR profileFor(IDirect3DDevice9* device, bool pixel) {
    D3DCAPS9 caps;
    if (!device || FAILED(device->GetDeviceCaps(&caps))) {
        return nullptr;
    }
    DWORD version = pixel ? caps.PixelShaderVersion : caps.VertexShaderVersion;
    unsigned major = (version >> 8) & 0xFF;
    if (major >= 3) {
        return pixel ? "ps_3_0" : "vs_3_0";
    }
    if (major == 2) {
        return pixel ? "ps_2_0" : "vs_2_0";
    }
    if (major == 1) {
        return pixel ? "ps_1_4" : "vs_1_1";
    }
    return nullptr;
}

}  // namespace

LPCSTR D3DXGetVertexShaderProfile(IDirect3DDevice9* device) { return profileFor(device, false); }
LPCSTR D3DXGetPixelShaderProfile(IDirect3DDevice9* device) { return profileFor(device, true); }

// ---- Left out ----

namespace {

// The calls below null the buffers and zero the counts they were given before coming here, so a
// host that ignores the status finds nothing to use.
HRESULT leftOut(const char* call) { return platform::d3d9::notImplemented(call, E_NOTIMPL); }

}  // namespace

HRESULT D3DXDisassembleShader(const DWORD*, BOOL, LPCSTR, ID3DXBuffer** disassembly) {
    handBack(disassembly, nullptr);
    return leftOut("D3DXDisassembleShader");
}

HRESULT D3DXGetShaderInputSemantics(const DWORD*, D3DXSEMANTIC*, UINT* count) {
    if (count) {
        *count = 0;
    }
    return leftOut("D3DXGetShaderInputSemantics");
}

HRESULT D3DXGetShaderOutputSemantics(const DWORD*, D3DXSEMANTIC*, UINT* count) {
    if (count) {
        *count = 0;
    }
    return leftOut("D3DXGetShaderOutputSemantics");
}

HRESULT D3DXAssembleShaderFromResourceA(HMODULE, LPCSTR, const D3DXMACRO*, ID3DXInclude*, DWORD,
                                        ID3DXBuffer** shader, ID3DXBuffer** errors) {
    handBack(shader, nullptr);
    handBack(errors, nullptr);
    return leftOut("D3DXAssembleShaderFromResourceA");
}

HRESULT D3DXCompileShaderFromResourceA(HMODULE, LPCSTR, const D3DXMACRO*, ID3DXInclude*, LPCSTR, LPCSTR, DWORD,
                                       ID3DXBuffer** shader, ID3DXBuffer** errorMsgs,
                                       ID3DXConstantTable** constantTable) {
    handBack(shader, nullptr);
    handBack(errorMsgs, nullptr);
    if (constantTable) {
        *constantTable = nullptr;
    }
    return leftOut("D3DXCompileShaderFromResourceA");
}

// The resource name is dropped because the A form reads none; the call is therefore reported under
// the A form's name.
HRESULT D3DXAssembleShaderFromResourceW(HMODULE module, LPCWSTR, const D3DXMACRO* defines, ID3DXInclude* include,
                                        DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors) {
    return D3DXAssembleShaderFromResourceA(module, nullptr, defines, include, flags, shader, errors);
}

HRESULT D3DXCompileShaderFromResourceW(HMODULE module, LPCWSTR, const D3DXMACRO* defines, ID3DXInclude* include,
                                       LPCSTR functionName, LPCSTR profile, DWORD flags, ID3DXBuffer** shader,
                                       ID3DXBuffer** errorMsgs, ID3DXConstantTable** constantTable) {
    return D3DXCompileShaderFromResourceA(module, nullptr, defines, include, functionName, profile, flags, shader,
                                          errorMsgs, constantTable);
}
