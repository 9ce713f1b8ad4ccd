#include "d3d9/shaders/TextureReads.h"

#include "d3d9/shaders/CompiledContainer.h"

namespace platform::d3d9::shaders {

namespace {

constexpr uint32_t kModifierDivideZ = 9;
constexpr uint32_t kModifierDivideW = 10;
constexpr uint32_t kCoissue = 0x40000000u;

// A constant register source, swizzle .xyzw, no modifier.
uint32_t constantSource(uint32_t number) { return 0x80000000u | (2u << 28) | (0xE4u << 16) | number; }

std::string registerName(uint32_t type, uint32_t number) {
    return type == reg::kTexture ? "gl_TexCoord[" + std::to_string(number) + "]" : "ps_r" + std::to_string(number);
}

// Depth from r5.x / r5.y in 0..1, 1 where y is 0; the register passes on.
constexpr const char* kTexdepthFunction =
    "vec4 tv_texdepth(vec4 r)\n{\n    gl_FragDepth = r.y == 0.0 ? 1.0 : clamp(r.x / r.y, 0.0, 1.0);\n    return r;\n}\n";

}  // namespace

bool TextureReads::readOf14(uint32_t opcode, const uint32_t* parameters, Read& read, std::string& error) {
    const uint32_t destination = parameters[0];
    const uint32_t source = parameters[1];
    const uint32_t type = registerType(source);
    const uint32_t modifier = (source >> 24) & 0x0F;
    if (registerType(destination) != reg::kTemp || (type != reg::kTexture && type != reg::kTemp) ||
        (modifier != 0 && modifier != kModifierDivideZ && modifier != kModifierDivideW)) {
        error = "ps_1_4 texture read with an operand form this device does not translate";
        return false;
    }
    const std::string coordinate = registerName(type, registerNumber(source));
    std::string projected = coordinate;
    if (modifier == kModifierDivideZ) {
        projected = "(" + coordinate + " / " + coordinate + ".z)";
    } else if (modifier == kModifierDivideW) {
        projected = "(" + coordinate + " / " + coordinate + ".w)";
    }
    const uint32_t target = registerNumber(destination);
    if (opcode == op::kTexcoord) {
        read.expression = projected;
    } else {
        read.expression = "texture2D(ps_s" + std::to_string(target) + ", " + projected + ".xy)";
        samplers |= 1u << (target & 31);
    }
    return true;
}

bool TextureReads::rewrite(const uint32_t* tokens, const MeasuredStream& measured, std::vector<uint32_t>& out,
                           std::string& error) {
    const bool model14 = measured.version.minor == 4;
    out.assign(tokens, tokens + 1);
    const size_t end = measured.dwords - 1;
    for (size_t at = 1; at < end;) {
        const uint32_t token = tokens[at];
        size_t count = (token & 0xFFFF) == kCommentOpcode ? (token >> 16) & kMaxCommentDwords
                                                          : parameterCount(tokens, at, end, 1);
        const uint32_t opcode = token & 0xFFFF;
        Read read;
        bool replaced = false;
        if (model14 && (opcode == op::kTex || opcode == op::kTexcoord) && count == 2) {
            if (!readOf14(opcode, tokens + at + 1, read, error)) {
                return false;
            }
            replaced = true;
        } else if (!model14 && opcode == op::kTexcoord && count == 1 && registerType(tokens[at + 1]) == reg::kTexture) {
            // Coordinates saturated to 0..1, w = 1.
            const std::string coordinate = registerName(reg::kTexture, registerNumber(tokens[at + 1]));
            read.expression = "vec4(clamp(" + coordinate + ".xyz, 0.0, 1.0), 1.0)";
            replaced = true;
        } else if (model14 && opcode == op::kTexdepth && count == 1 && registerType(tokens[at + 1]) == reg::kTemp) {
            read.expression = "tv_texdepth(" + registerName(reg::kTemp, registerNumber(tokens[at + 1])) + ")";
            writesDepth = true;
            replaced = true;
        }
        if (!replaced) {
            out.insert(out.end(), tokens + at, tokens + at + 1 + count);
            at += 1 + count;
            continue;
        }
        read.destination = tokens[at + 1];
        const uint32_t standIn = kStandInRegister + uint32_t(reads.size());
        out.insert(out.end(), {op::kMov | (token & kCoissue), read.destination, constantSource(standIn)});
        reads.push_back(std::move(read));
        at += 1 + count;
    }
    out.push_back(kEndToken);
    return true;
}

void TextureReads::apply(std::string& glsl, std::vector<uint16_t>& floatRegisters) const {
    std::string declarations = writesDepth ? kTexdepthFunction : "";
    for (size_t i = 0; i < reads.size(); ++i) {
        const std::string name = "ps_c" + std::to_string(kStandInRegister + i);
        const std::string define = "#define " + name + " ";
        const size_t at = glsl.find(define);
        if (at != std::string::npos) {
            const size_t lineEnd = glsl.find('\n', at);
            glsl.replace(at, lineEnd - at, define + "(" + reads[i].expression + ")");
        }
        if (registerType(reads[i].destination) != reg::kTemp) {
            continue;
        }
        const std::string temp = "ps_r" + std::to_string(registerNumber(reads[i].destination));
        if (glsl.find("vec4 " + temp + ";") == std::string::npos && declarations.find("vec4 " + temp + ";") == std::string::npos) {
            declarations += "vec4 " + temp + ";\n";
        }
    }
    for (uint32_t bit = 0; bit < 32; ++bit) {
        const std::string sampler = "ps_s" + std::to_string(bit) + ";";
        if ((samplers & (1u << bit)) && glsl.find("sampler2D " + sampler) == std::string::npos) {
            declarations += "uniform sampler2D " + sampler + "\n";
        }
    }
    const size_t firstLine = glsl.find('\n') + 1;  // after #version
    glsl.insert(firstLine, declarations);
    for (uint16_t& number : floatRegisters) {
        if (number >= kStandInRegister) {
            number = 0xFFFF;
        }
    }
}

}  // namespace platform::d3d9::shaders
