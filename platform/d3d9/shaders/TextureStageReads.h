// What model 1.1 to 1.3 pixel shaders read of the texture stage states, on
// the GLSL side (platform-internal; TextureStageUniforms uploads them):
//   - texbem and texbeml read BUMPENVMAT00..11, BUMPENVLSCALE and
//     BUMPENVLOFFSET of the destination's stage from slots MojoShader puts
//     after the float constants; the register map names those slots with
//     codes of their own, filled from the stage states at upload;
//   - tex and texbem divide their stage's coordinates when its
//     TEXTURETRANSFORMFLAGS say PROJECTED: by w for COUNT4, z for COUNT3, y
//     for COUNT2 and by the last component of the coordinate's own size when
//     no count is given. A per-stage uniform selects the divisor.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::d3d9::shaders {

// Register map codes: the stage's bump matrix (00, 01, 10, 11) and its
// luminance scale and offset.
constexpr uint16_t kBumpMatrixRegister = 0xF000;
constexpr uint16_t kBumpLuminanceRegister = 0xF100;
constexpr bool isStageValue(uint16_t code) { return code >= kBumpMatrixRegister && code < kBumpLuminanceRegister + 8; }

// Names texbem's slots in the float register map and routes tex and texbem
// coordinates through the projection; returns the stages that may project.
uint8_t readStageValues(std::string& glsl, std::vector<uint16_t>& floatRegisters);

// The uniform selecting stage s's divisor.
std::string projectionName(int stage);

}  // namespace platform::d3d9::shaders
