/*
 * Sends constants held as floats, four to a register, to the device call that fits their stage and
 * register set, converting them where the set is not a float one.
 */
#include <vector>

#include "d3dx9/shader/ConstantTable.h"

namespace platform::d3dx9 {

HRESULT writeRegisters(IDirect3DDevice9* device, bool vertexShader, D3DXREGISTER_SET set, UINT start,
                       const float* floats, UINT count) {
    // An empty write succeeds for any register set, samplers included, without reaching the
    // device.
    if (count == 0) {
        return D3D_OK;
    }
    switch (set) {
        case D3DXRS_FLOAT4:
            return vertexShader ? device->SetVertexShaderConstantF(start, floats, count)
                                : device->SetPixelShaderConstantF(start, floats, count);
        case D3DXRS_INT4: {
            // The conversion drops the fraction: 2.7 becomes 2 and -2.7 becomes -2.
            std::vector<int> ints(floats, floats + count * 4);
            return vertexShader ? device->SetVertexShaderConstantI(start, ints.data(), count)
                                : device->SetPixelShaderConstantI(start, ints.data(), count);
        }
        case D3DXRS_BOOL: {
            std::vector<BOOL> bools(count);
            for (UINT r = 0; r < count; ++r) {
                // A boolean register is a single value, taken from the first of its four floats:
                // register 2 reads floats[8].
                bools[r] = floats[r * 4] != 0.0f;
            }
            return vertexShader ? device->SetVertexShaderConstantB(start, bools.data(), count)
                                : device->SetPixelShaderConstantB(start, bools.data(), count);
        }
        default:
            return D3DERR_INVALIDCALL;  // samplers take textures through SetTexture
    }
}

}  // namespace platform::d3dx9
