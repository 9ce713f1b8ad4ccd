/*
 * Edits translated GLSL by pattern matching so that model 1 texture reads can follow the texture
 * stage states. The bump slots found in its #define lines get codes in the float register map, and
 * matching coordinate reads are wrapped in tv_project, whose divisor comes from a uniform per
 * stage.
 */
#include "d3d9/shaders/TextureStageReads.h"

#include <regex>

namespace platform::d3d9::shaders {

namespace {

// The divisor is a selector: (0, 0, 0, 1) makes the dot product t.w, so (2, 4, 0, 2) becomes (1,
// 2, 0, 1). All zeros return t undivided.
constexpr const char* kProjectFunction =
    "vec4 tv_project(vec4 t, vec4 divisor)\n{\n    return divisor == vec4(0.0) ? t : t / dot(t, divisor);\n}\n";

}  // namespace

std::string projectionName(int stage) { return "tv_projection" + std::to_string(stage); }

uint8_t readStageValues(std::string& glsl, std::vector<uint16_t>& floatRegisters) {
    static const std::regex slot(R"(#define ps_s([0-7])_texbem(l?) ps_uniforms_vec4\[(\d{1,4})\])");
    for (std::sregex_iterator it(glsl.begin(), glsl.end(), slot), end; it != end; ++it) {
        // For example, ps_s2_texbem at ps_uniforms_vec4[9] sets element 9 to 0xF002, and
        // ps_s2_texbeml would set 0xF102.
        const size_t element = std::stoul((*it)[3]);
        if (floatRegisters.size() <= element) {
            floatRegisters.resize(element + 1, 0xFFFF);
        }
        const uint16_t stage = uint16_t(std::stoi((*it)[1]));
        floatRegisters[element] = uint16_t(((*it)[2].length() > 0 ? kBumpLuminanceRegister : kBumpMatrixRegister) + stage);
    }
    // tex tN reads ps_tN before it writes it; texbem reads its destination's coordinates.
    static const std::regex texRead(R"(\b(texture2D|texture3D)\(ps_s([0-7]), ps_t\2\.)");
    static const std::regex bumpRead(R"(\bps_t([0-7])\.([xy]) \+ \(ps_s\1_texbem\.)");
    // Stages are collected before the replacements, because the rewritten text no longer matches
    // either pattern.
    uint8_t stages = 0;
    for (const std::regex* pattern : {&texRead, &bumpRead}) {
        for (std::sregex_iterator it(glsl.begin(), glsl.end(), *pattern), end; it != end; ++it) {
            stages |= uint8_t(1u << std::stoi((*it)[pattern == &texRead ? 2 : 1]));
        }
    }
    if (stages == 0) {
        return 0;
    }
    glsl = std::regex_replace(glsl, texRead, "$1(ps_s$2, tv_project(ps_t$2, tv_projection$2).");
    glsl = std::regex_replace(glsl, bumpRead, "tv_project(ps_t$1, tv_projection$1).$2 + (ps_s$1_texbem.");
    std::string declarations = kProjectFunction;
    for (int s = 0; s < 8; ++s) {
        if (stages & (1u << s)) {
            declarations += "uniform vec4 " + projectionName(s) + ";\n";
        }
    }
    glsl.insert(glsl.find('\n') + 1, declarations);
    return stages;
}

}  // namespace platform::d3d9::shaders
