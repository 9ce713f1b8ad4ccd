#include "d3d9/shaders/ShaderObject.h"

#include <cstdio>
#include <cstring>

#include "d3d9/device/Device.h"
#include "d3d9/shaders/Translation.h"

namespace platform::d3d9::shaders {

namespace {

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

template <typename Interface>
HRESULT create(Device* device, const DWORD* function, Interface** shader, bool vertex) {
    const char* call = vertex ? "CreateVertexShader" : "CreatePixelShader";
    if (shader == nullptr) {
        std::fprintf(stderr, "d3d9: %s: no place for the shader\n", call);
        return D3DERR_INVALIDCALL;
    }
    *shader = nullptr;
    MeasuredStream measured;
    Translation translation;
    std::string error;
    const auto* tokens = reinterpret_cast<const uint32_t*>(function);
    bool ok = measureTokenStream(tokens, measured, error);
    if (ok && measured.version.vertex != vertex) {
        error = vertex ? "the bytecode is a pixel shader" : "the bytecode is a vertex shader";
        ok = false;
    }
    ok = ok && translate(tokens, measured, translation, error);
    std::unique_ptr<TranslatedStage> stage;
    if (ok) {
        if (!device->makeCurrent()) {
            std::fprintf(stderr, "d3d9: %s: the device's window has gone\n", call);
            return D3DERR_INVALIDCALL;
        }
        stage = TranslatedStage::compile(std::move(translation), PixelOperations{}, error);
        ok = stage != nullptr;
    }
    if (!ok) {
        for (char& c : error) {
            c = c == '\n' ? ' ' : c;  // one line in the log
        }
        std::fprintf(stderr, "d3d9: %s refuses the bytecode: %s\n", call, error.c_str());
        return D3DERR_INVALIDCALL;
    }
    auto* made = new ShaderObject<Interface>(device, function, measured.dwords, std::move(stage));
    device->adopt(made);
    *shader = made;
    return D3D_OK;
}

}  // namespace

template <typename Interface>
ShaderObject<Interface>::ShaderObject(Device* owner, const DWORD* tokens, size_t dwords,
                                      std::unique_ptr<TranslatedStage> stage)
    : device(owner), function(tokens, tokens + dwords), translated(std::move(stage)) {}

template <typename Interface>
ShaderObject<Interface>::~ShaderObject() {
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
    const UINT bytes = UINT(function.size() * sizeof(DWORD));
    if (data == nullptr) {
        *sizeOfData = bytes;
        return D3D_OK;
    }
    if (*sizeOfData < bytes) {
        return D3DERR_INVALIDCALL;
    }
    std::memcpy(data, function.data(), bytes);
    *sizeOfData = bytes;
    return D3D_OK;
}

template <typename Interface>
std::vector<uint64_t> ShaderObject<Interface>::stageIds() const {
    std::vector<uint64_t> ids = {translated->id()};
    for (const auto& [key, variant] : variants) {
        if (variant != nullptr) {
            ids.push_back(variant->id());
        }
    }
    return ids;
}

template <typename Interface>
const TranslatedStage& ShaderObject<Interface>::stageFor(const RecordedState& state) {
    if (translated->vertex()) {
        return *translated;
    }
    const PixelOperations operations = pixelOperationsOf(state, translated->source().version);
    if (operations.none()) {
        return *translated;
    }
    auto found = variants.find(operations.packed());
    if (found == variants.end()) {
        std::string error;
        auto variant = TranslatedStage::compile(translated->source(), operations, error);
        if (variant == nullptr) {
            std::fprintf(stderr, "d3d9: a pixel shader with alpha test, fog or sRGB write does not compile: %s\n",
                         error.c_str());
        }
        found = variants.emplace(operations.packed(), std::move(variant)).first;
    }
    return found->second != nullptr ? *found->second : *translated;
}

template <typename Interface>
void ShaderObject<Interface>::orphan() {
    device = nullptr;
    translated->orphan();
    for (auto& [key, variant] : variants) {
        if (variant != nullptr) {
            variant->orphan();
        }
    }
}

template class ShaderObject<IDirect3DVertexShader9>;
template class ShaderObject<IDirect3DPixelShader9>;

HRESULT createVertexShader(Device* device, const DWORD* function, IDirect3DVertexShader9** shader) {
    return create(device, function, shader, true);
}

HRESULT createPixelShader(Device* device, const DWORD* function, IDirect3DPixelShader9** shader) {
    return create(device, function, shader, false);
}

}  // namespace platform::d3d9::shaders
