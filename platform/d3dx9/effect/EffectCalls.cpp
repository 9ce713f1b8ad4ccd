// D3DXCreateEffect and its forms: the source preprocessed (#include,
// #define), read by the effect parser and built on the device.
#include <cstring>

#include "AssetFiles.h"
#include "d3dx9/common/Report.h"
#include "d3dx9/effect/Effect.h"
#include "d3dx9/shader/Buffer.h"
#include "d3dx9/shader/IsolatedCompile.h"
#include "d3dx9/shader/Messages.h"
#include "d3dx9/texture/ImageSource.h"

using namespace platform::d3dx9;

namespace {

// Without a device and without a place for the effect (compileOnly), every
// step but the shaders' creation on a device: the compiles are kept.
HRESULT createEffect(IDirect3DDevice9* device, const std::optional<SourceText>& source, const std::string& readError,
                     const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool,
                     ID3DXEffect** effect, ID3DXBuffer** compilationErrors, bool compileOnly = false) {
    // Both out pointers are cleared before the first check, so an early return leaves the caller
    // with null and not with an old pointer.
    if (effect) {
        *effect = nullptr;
    }
    if (compilationErrors) {
        *compilationErrors = nullptr;
    }
    // Two forms pass: device and effect both given, or compileOnly with both null. A compileOnly
    // call with a device but no effect is turned away like any other half-filled call, and its
    // error buffer stays null because fail() is not reached.
    if ((!device || !effect) && !(compileOnly && !device && !effect)) {
        return D3DERR_INVALIDCALL;
    }
    // The errors go back in the buffer and, as code often passes none or
    // goes on with the null effect, their first line to standard error too.
    auto fail = [&](const std::string& errors) {
        // The buffer gets the whole text, standard error only the first line. When errors has no
        // newline, find() gives npos and substr() takes it all.
        handBack(compilationErrors, textBuffer(errors));
        return reportFailure("D3DXCreateEffect", D3DXERR_INVALIDDATA, errors.substr(0, errors.find('\n')));
    };
    // An empty source means that the caller's read failed and readError says why. The argument
    // check comes first, so a bad call with an unreadable source still returns D3DERR_INVALIDCALL.
    if (!source) {
        return fail(errorLine("memory", 1, 1, readError));
    }
    CompileRequest request{CompileKind::HlslPreprocess, source->name, source->text, macroList(defines), "main", {},
                           false};
    // The include handler needs the source's name as well as the caller's own handler, and is told
    // whether that name is a file's.
    HostIncludes includes(include, source->name, source->fromFile);
    CompileResult preprocessed = compileIsolated(request, includes);
    // Success is judged by the error text being empty, so a message from the preprocessor ends the
    // creation here.
    if (!preprocessed.errors.empty()) {
        return fail(preprocessed.errors);
    }
    fx::EffectDescription description;
    std::string errors;
    // The parser works on the preprocessed text, with macros and includes already resolved, but is
    // given the original source's name.
    if (!fx::parseEffect(preprocessed.text, source->name, description, errors)) {
        return fail(errors);
    }
    // Effects of one pool share values; the pool is ours, as every pool is.
    auto* ourPool = static_cast<fx::EffectPool*>(pool);
    // The description is moved from and must not be read after this call. A null result is the
    // sign of failure, with the reason expected in errors for the last line.
    fx::Effect* made = fx::Effect::create(device, std::move(description), ourPool, flags, errors);
    // In a compile-only call the finished effect has no taker, so its one reference is dropped at
    // once and only the result code remains. When made is null this branch is skipped, and the
    // errors are still reported below.
    if (made && !effect) {
        made->Release();
        return D3D_OK;
    }
    // Here effect can be null only after a failed compile-only call. Otherwise the caller takes
    // over the new effect's reference, or gets null.
    if (effect) {
        *effect = made;
    }
    return made ? D3D_OK : fail(errors);
}

}  // namespace

HRESULT D3DXCreateEffect(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataLen, const D3DXMACRO* defines,
                         ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                         ID3DXBuffer** compilationErrors) {
    std::string error;
    // A failed read is not handled here: the empty source and its error go on to createEffect,
    // which checks the other arguments first.
    std::optional<SourceText> source = sourceFromMemory(srcData, srcDataLen, error);
    return createEffect(device, source, error, defines, include, flags, pool, effect, compilationErrors);
}

// The unnamed string argument is accepted for the signature's sake and has no influence on the
// result.
HRESULT D3DXCreateEffectEx(IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataLen, const D3DXMACRO* defines,
                           ID3DXInclude* include, LPCSTR, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                           ID3DXBuffer** compilationErrors) {
    return D3DXCreateEffect(device, srcData, srcDataLen, defines, include, flags, pool, effect, compilationErrors);
}

HRESULT D3DXCreateEffectFromFileA(IDirect3DDevice9* device, LPCSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors) {
    std::string error;
    std::optional<SourceText> source = sourceFromFile(srcFile, error);
    // The name is passed on only after a successful read, null otherwise. This happens before the
    // effect is built, so a file that is read but does not compile has been announced too.
    TarvineFileRead(source ? srcFile : nullptr, nullptr);
    return createEffect(device, source, error, defines, include, flags, pool, effect, compilationErrors);
}

HRESULT TarvineBuildEffect(IDirect3DDevice9* device, LPCSTR name, LPCVOID srcData, UINT srcDataLen,
                           const D3DXMACRO* defines, ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool,
                           ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
    std::string error;
    std::optional<SourceText> source = sourceFromMemory(srcData, srcDataLen, error);
    // A name makes the memory block count as a file of that name, for the parser's places and for
    // the includes. Without one, the source keeps what sourceFromMemory gave it.
    if (source && name) {
        source->name = name;
        source->fromFile = true;
    }
    // Compile-only is derived from both pointers being null. With just one of them null the flag
    // is false, and createEffect returns D3DERR_INVALIDCALL.
    return createEffect(device, source, error, defines, include, flags, pool, effect, compilationErrors,
                        device == nullptr && effect == nullptr);
}

HRESULT D3DXCreateEffectFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile, const D3DXMACRO* defines,
                                  ID3DXInclude* include, DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect,
                                  ID3DXBuffer** compilationErrors) {
    std::string name = narrowName(srcFile);
    // The null test is on srcFile because name.c_str() is never null: a null wide name has to
    // arrive as null, not as a pointer to some string.
    return D3DXCreateEffectFromFileA(device, srcFile ? name.c_str() : nullptr, defines, include, flags, pool, effect,
                                     compilationErrors);
}

HRESULT D3DXCreateEffectFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, const D3DXMACRO* defines,
                                    ID3DXInclude* include, LPCSTR, DWORD flags, ID3DXEffectPool* pool,
                                    ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
    return D3DXCreateEffectFromFileA(device, srcFile, defines, include, flags, pool, effect, compilationErrors);
}

// The unnamed string is ignored here as well. The call goes through the wide form, which narrows
// the name, and ends in D3DXCreateEffectFromFileA.
HRESULT D3DXCreateEffectFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, const D3DXMACRO* defines,
                                    ID3DXInclude* include, LPCSTR, DWORD flags, ID3DXEffectPool* pool,
                                    ID3DXEffect** effect, ID3DXBuffer** compilationErrors) {
    return D3DXCreateEffectFromFileW(device, srcFile, defines, include, flags, pool, effect, compilationErrors);
}
