// One constant of a shader as its constant table describes it.
#pragma once

#include <string>
#include <vector>

#include "d3dx9shader.h"

namespace platform::d3dx9 {

struct ShaderConstant {
    std::string name;
    D3DXREGISTER_SET registerSet = D3DXRS_FLOAT4;
    UINT registerIndex = 0;
    UINT registerCount = 0;
    D3DXPARAMETER_CLASS parameterClass = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    UINT rows = 1;
    UINT columns = 1;
    UINT elements = 1;              // 1 for a single value, else the array length
    std::vector<float> defaultValue;  // registerCount * 4 floats when the source gives one

    // Registers one element takes.
    UINT registersPerElement() const { return elements ? registerCount / elements : registerCount; }
};

}  // namespace platform::d3dx9
