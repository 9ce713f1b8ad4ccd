/*
 * Creates the COM shader objects and answers their interface calls. create measures the tokens,
 * checks their kind, then asks the device's cache for live code; only on a miss does
 * translateStage translate and compile, and the new code goes into the cache. Each object shares
 * its code and keeps a plain device pointer, which orphan clears when the device goes first, so
 * later calls must allow for null.
 */
#include "d3d9/shaders/ShaderObject.h"

#include <cstdio>
#include <cstring>

#include "d3d9/device/Device.h"
#include "d3d9/shaders/Translation.h"

namespace platform::d3d9::shaders {

namespace {

// Maps the template's interface to its IID; the unspecialised form has no body, so another
// interface type does not build.
template <typename Interface>
constexpr const GUID& interfaceId();
template <>
constexpr const GUID& interfaceId<IDirect3DVertexShader9>() {
    return IID_IDirect3DVertexShader9;
}
template <>
constexpr const GUID& interfaceId<IDirect3DPixelShader9>() {
    return IID_IDirect3DPixelShader9;
}

// The stage of a measured stream, translated and compiled; null with the
// fault in `error`.
std::unique_ptr<TranslatedStage> translateStage(Device* device, const uint32_t* tokens, const MeasuredStream& measured,
                                                 std::string& error) {
    Translation translation;
    if (!translate(tokens, measured, translation, error)) {
        return nullptr;
    }
    // Compiling makes GL shaders, so the device's context has to be current first.
    if (!device->makeCurrent()) {
        error = "the device's window has gone";
        return nullptr;
    }
    return TranslatedStage::compile(std::move(translation), PixelOperations{}, error);
}

template <typename Interface>
HRESULT create(Device* device, const DWORD* function, Interface** shader, bool vertex) {
    const char* call = vertex ? "CreateVertexShader" : "CreatePixelShader";
    if (shader == nullptr) {
        std::fprintf(stderr, "d3d9: %s: no place for the shader\n", call);
        return D3DERR_INVALIDCALL;
    }
    *shader = nullptr;
    // The result is already null here, so a caller sees no stale pointer after any refusal below.
    MeasuredStream measured;
    std::string error;
    const auto* tokens = reinterpret_cast<const uint32_t*>(function);
    // Measuring comes first because it yields both the version, for the kind check, and the length
    // that the cache look-up compares.
    bool ok = measureTokenStream(tokens, measured, error);
    if (ok && measured.version.vertex != vertex) {
        error = vertex ? "the bytecode is a pixel shader" : "the bytecode is a vertex shader";
        ok = false;
    }
    std::shared_ptr<ShaderCode> code = ok ? device->shaderCodes().find(tokens, measured.dwords) : nullptr;
    if (ok && code == nullptr) {
        std::unique_ptr<TranslatedStage> stage = translateStage(device, tokens, measured, error);
        ok = stage != nullptr;
        if (ok) {
            code = std::make_shared<ShaderCode>(tokens, measured.dwords, std::move(stage));
            device->shaderCodes().add(code);
        }
    }
    if (!ok) {
        for (char& c : error) {
            c = c == '\n' ? ' ' : c;  // one line in the log
        }
        std::fprintf(stderr, "d3d9: %s refuses the bytecode: %s\n", call, error.c_str());
        return D3DERR_INVALIDCALL;
    }
    auto* made = new ShaderObject<Interface>(device, std::move(code));
    device->adopt(made);
    *shader = made;
    return D3D_OK;
}

}  // namespace

template <typename Interface>
ShaderObject<Interface>::ShaderObject(Device* owner, std::shared_ptr<ShaderCode> shared)
    : device(owner), code(std::move(shared)) {}

template <typename Interface>
ShaderObject<Interface>::~ShaderObject() {
    // code is released after this body, and its GL shaders may go with it, so the context is made
    // current here. If it cannot be, orphan() leaves the GL shaders to the context. A null device
    // means orphan() has already run.
    if (device != nullptr) {
        device->forget(this);
        if (!device->makeCurrent()) {
            orphan();
        }
    }
}

template <typename Interface>
HRESULT ShaderObject<Interface>::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (std::memcmp(&riid, &interfaceId<Interface>(), sizeof(GUID)) == 0 ||
        std::memcmp(&riid, &IID_IUnknown, sizeof(GUID)) == 0) {
        // The caller gets a reference of its own and owes a Release for it.
        AddRef();
        *object = static_cast<Interface*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

template <typename Interface>
HRESULT ShaderObject<Interface>::GetDevice(IDirect3DDevice9** out) {
    if (out == nullptr || device == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    device->AddRef();
    *out = device;
    return D3D_OK;
}

template <typename Interface>
HRESULT ShaderObject<Interface>::GetFunction(void* data, UINT* sizeOfData) {
    if (sizeOfData == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    const std::vector<uint32_t>& function = code->tokens();
    const UINT bytes = UINT(function.size() * sizeof(DWORD));
    // A null buffer asks for the size alone, in bytes: 5 tokens give 20. Otherwise sizeOfData
    // carries the buffer's capacity in and the bytes written out.
    if (data == nullptr) {
        *sizeOfData = bytes;
        return D3D_OK;
    }
    // A buffer too small is refused whole; neither it nor the size is changed.
    if (*sizeOfData < bytes) {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(data, function.data(), bytes);
    *sizeOfData = bytes;
    return D3D_OK;
}

template <typename Interface>
std::vector<uint64_t> ShaderObject<Interface>::stageIds() const {
    // The cache holds codes weakly: the count is of shader objects alone.
    return code.use_count() == 1 ? code->stageIds() : std::vector<uint64_t>{};
}

template <typename Interface>
void ShaderObject<Interface>::orphan() {
    device = nullptr;
    code->orphan();
}

// The member definitions live in this source file, so both versions are instantiated here for
// other files to link against.
template class ShaderObject<IDirect3DVertexShader9>;
template class ShaderObject<IDirect3DPixelShader9>;

HRESULT createVertexShader(Device* device, const DWORD* function, IDirect3DVertexShader9** shader) {
    return create(device, function, shader, true);
}

HRESULT createPixelShader(Device* device, const DWORD* function, IDirect3DPixelShader9** shader) {
    return create(device, function, shader, false);
}

}  // namespace platform::d3d9::shaders
