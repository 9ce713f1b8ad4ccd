// IDirect3DVertexShader9 and IDirect3DPixelShader9: the bytecode a module
// gave, kept for GetFunction, and its translated stage, both in the code the
// object shares with every other live shader of the same bytecode
// (platform-internal).
#pragma once

#include <memory>
#include <vector>

#include "d3d9.h"
#include "d3d9/resources/ReferenceCounts.h"
#include "d3d9/shaders/ShaderCode.h"

namespace platform::d3d9 {
class Device;
}

namespace platform::d3d9::shaders {

// What the device holds of each live shader, to let go of GL when it goes first.
class LiveShader {
public:
    virtual void orphan() = 0;
    virtual const TranslatedStage& stage() const = 0;
    // The ids of the stage and of its variants, for the programs made of
    // them: none while another live shader shares the code.
    virtual std::vector<uint64_t> stageIds() const = 0;

protected:
    ~LiveShader() = default;
};

template <typename Interface>
class ShaderObject final : public Interface, public LiveShader, public ReferenceCounts {
public:
    ShaderObject(Device* owner, std::shared_ptr<ShaderCode> code);

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return addReference(); }
    ULONG Release() override { return releaseReference(); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetFunction(void* data, UINT* sizeOfData) override;

    const TranslatedStage& stage() const override { return code->stage(); }
    std::vector<uint64_t> stageIds() const override;
    const TranslatedStage& stageFor(const RecordedState& state) { return code->stageFor(state); }
    // The device is going: its context frees the GL shader.
    void orphan() override;

private:
    ~ShaderObject() override;

    Device* device;
    std::shared_ptr<ShaderCode> code;
};

using VertexShader = ShaderObject<IDirect3DVertexShader9>;
using PixelShader = ShaderObject<IDirect3DPixelShader9>;

// Creates the shader of a stream for the device; D3DERR_INVALIDCALL with one
// log line naming the call and the fault when the bytecode is refused. The
// bytecode is translated and compiled here, so that every refusal comes from
// the create call; bytecode a live shader of the device already has costs a
// look-up only.
HRESULT createVertexShader(Device* device, const DWORD* function, IDirect3DVertexShader9** shader);
HRESULT createPixelShader(Device* device, const DWORD* function, IDirect3DPixelShader9** shader);

// The stage of one of this device's shaders (never null for a non-null shader).
inline const TranslatedStage* stageOf(IDirect3DVertexShader9* shader) {
    return shader != nullptr ? &static_cast<VertexShader*>(shader)->stage() : nullptr;
}
// A pixel shader's stage for the recorded state.
inline const TranslatedStage* stageOf(IDirect3DPixelShader9* shader, const RecordedState& state) {
    return shader != nullptr ? &static_cast<PixelShader*>(shader)->stageFor(state) : nullptr;
}

}  // namespace platform::d3d9::shaders
