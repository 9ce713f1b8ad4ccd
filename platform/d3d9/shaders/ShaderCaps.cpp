/*
 * Fills in the shader part of the device capabilities: shader model 3.0 for both stages, with the
 * model 2.x limits at the maximums the Direct3D headers define. Fields not assigned here keep the
 * values the caller put in the structure.
 */
#include "d3d9/shaders/ShaderCaps.h"

#include "d3d9/device/RecordedState.h"

namespace platform::d3d9::shaders {

void describeShaderCaps(D3DCAPS9& caps) {
    caps.VertexShaderVersion = D3DVS_VERSION(3, 0);
    caps.PixelShaderVersion = D3DPS_VERSION(3, 0);
    // Taken from the recorded state's own constant, so the advertised count follows it when it
    // changes.
    caps.MaxVertexShaderConst = RecordedState::kVertexFloatConstants;
    // Pixel shaders compute in floats; model 1 values are not clamped to 1.
    caps.PixelShader1xMaxValue = 8.0f;
    caps.VS20Caps.DynamicFlowControlDepth = D3DVS20_MAX_DYNAMICFLOWCONTROLDEPTH;
    caps.VS20Caps.NumTemps = D3DVS20_MAX_NUMTEMPS;
    caps.VS20Caps.StaticFlowControlDepth = D3DVS20_MAX_STATICFLOWCONTROLDEPTH;
    caps.PS20Caps.Caps = D3DPS20CAPS_ARBITRARYSWIZZLE | D3DPS20CAPS_GRADIENTINSTRUCTIONS |
                         D3DPS20CAPS_NODEPENDENTREADLIMIT | D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT;
    caps.PS20Caps.DynamicFlowControlDepth = D3DPS20_MAX_DYNAMICFLOWCONTROLDEPTH;
    caps.PS20Caps.NumTemps = D3DPS20_MAX_NUMTEMPS;
    caps.PS20Caps.StaticFlowControlDepth = D3DPS20_MAX_STATICFLOWCONTROLDEPTH;
    caps.PS20Caps.NumInstructionSlots = D3DPS20_MAX_NUMINSTRUCTIONSLOTS;
    // Point and linear are offered for minifying and magnifying; no mip filter bit is set for
    // vertex textures.
    caps.VertexTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MINFLINEAR |
                                   D3DPTFILTERCAPS_MAGFLINEAR;
    // Instructions executed, which loops can raise above the number of slots a shader occupies.
    caps.MaxVShaderInstructionsExecuted = 65535;
    caps.MaxPShaderInstructionsExecuted = 65535;
    caps.MaxVertexShader30InstructionSlots = D3DMAX30SHADERINSTRUCTIONS;
    caps.MaxPixelShader30InstructionSlots = D3DMAX30SHADERINSTRUCTIONS;
}

}  // namespace platform::d3d9::shaders
