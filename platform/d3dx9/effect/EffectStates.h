// The states an effect pass or sampler_state block may assign: their names,
// what each sets on the device, and the names of their values.
#pragma once

#include <optional>
#include <string>

#include "windows.h"

namespace platform::d3dx9::fx {

enum class StateKind {
    Render,         // SetRenderState(id, value)
    TextureStage,   // SetTextureStageState(index, id, value)
    Sampler,        // SetSamplerState(index, id, value)
    Texture,        // SetTexture(index, texture parameter)
    SamplerObject,  // Sampler[n] = (sampler parameter): its sampler_state on sampler n
    VertexShader,
    PixelShader,
    Transform,      // SetTransform(id + index, matrix parameter)
};

enum class ValueKind { Number, Bool, Float, Colour, Enumeration };

struct StateInfo {
    StateKind kind;
    DWORD id;
    ValueKind value;
    const char* enumeration = nullptr;  // the value names' table, for Enumeration
};

// The state of that name (without regard to case), or nothing.
std::optional<StateInfo> findState(const std::string& name);

// The value of a name of the state's enumeration ("SrcAlpha", "D3DBLEND_SRCALPHA",
// "RED | GREEN"), or nothing.
std::optional<DWORD> enumerationValue(const StateInfo& state, const std::string& name);

}  // namespace platform::d3dx9::fx
