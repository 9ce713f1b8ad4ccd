#include "d3d9/shaders/TextureReads.h"

#include "d3d9/shaders/CompiledContainer.h"
#include "d3d9/shaders/TextureStageReads.h"

namespace platform::d3d9::shaders {

namespace {

constexpr uint32_t kModifierDivideZ = 9;
constexpr uint32_t kModifierDivideW = 10;
constexpr uint32_t kCoissue = 0x40000000u;
constexpr uint32_t kIdentitySwizzle = 0xE4;

// A constant register source, swizzle .xyzw, no modifier.
uint32_t constantSource(uint32_t number) { return 0x80000000u | (2u << 28) | (kIdentitySwizzle << 16) | number; }

std::string coordinates(uint32_t stage) { return "gl_TexCoord[" + std::to_string(stage) + "]"; }

// ps_1_4 reads t registers as coordinates; ps_1_1 to 1_3 as what earlier
// instructions left in them.
std::string registerName(uint32_t type, uint32_t number, bool model14) {
    if (type == reg::kTexture) {
        return model14 ? coordinates(number) : "ps_t" + std::to_string(number);
    }
    return "ps_r" + std::to_string(number);
}

std::string dot3(uint32_t stage, const std::string& source) {
    return "dot(" + coordinates(stage) + ".xyz, " + source + ".xyz)";
}

// Depth from r.x / r.y in 0..1, 1 where y is 0; the register passes on.
constexpr const char* kDepthFunction =
    "vec4 tv_texdepth(vec4 r)\n{\n    gl_FragDepth = r.y == 0.0 ? 1.0 : clamp(r.x / r.y, 0.0, 1.0);\n    return r;\n}\n";

}  // namespace

// Notes the sampler as a side effect, because the translator is given a mov in place of the
// texture instruction and may leave the uniform undeclared. apply reads this mask.
std::string TextureReads::sample(uint32_t stage, const std::string& at) {
    samplers |= 1u << (stage & 31);
    return "texture2D(ps_s" + std::to_string(stage) + ", " + at + ")";
}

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
    const std::string coordinate = registerName(type, registerNumber(source), true);
    std::string projected = coordinate;
    if (modifier == kModifierDivideZ) {
        projected = "(" + coordinate + " / " + coordinate + ".z)";
    } else if (modifier == kModifierDivideW) {
        projected = "(" + coordinate + " / " + coordinate + ".w)";
    }
    // The sampler comes from the destination number, not from the source: a read into r2 from t0
    // divided by w samples ps_s2 at (gl_TexCoord[0] / gl_TexCoord[0].w).xy. The texcoord form
    // passes the coordinate on without sampling.
    read.expression = opcode == op::kTexcoord ? projected : sample(registerNumber(destination), projected + ".xy");
    return true;
}

// False has two meanings. With error still empty the instruction is not one handled here and
// rewrite copies it; with error set the whole stream is refused.
bool TextureReads::readOf(uint32_t opcode, const uint32_t* parameters, size_t count, bool model14, Read& read,
                          std::string& error) {
    const uint32_t target = registerNumber(parameters[0]);
    if (model14) {
        if ((opcode == op::kTex || opcode == op::kTexcoord) && count == 2) {
            return readOf14(opcode, parameters, read, error);
        }
        if (opcode == op::kTexdepth && count == 1 && registerType(parameters[0]) == reg::kTemp) {
            read.expression = "tv_texdepth(ps_r" + std::to_string(target) + ")";
            writesDepth = true;
            return true;
        }
        if (opcode == op::kBem && count == 3) {
            // dst.rg = src0.rg + BUMPENVMAT(stage dst) * src1.rg, the matrix in the stand-in's element.
            std::string names[2];
            for (int s = 0; s < 2; ++s) {
                const uint32_t p = parameters[1 + s];
                const uint32_t type = registerType(p);
                if ((type != reg::kTemp && type != reg::kTexture) || ((p >> 16) & 0xFF) != kIdentitySwizzle ||
                    ((p >> 24) & 0x0F) != 0) {
                    error = "ps_1_4 bem with an operand form this device does not translate";
                    return false;
                }
                names[s] = registerName(type, registerNumber(p), true);
            }
            const std::string& a = names[0];
            const std::string& b = names[1];
            read.expression = "vec4(" + a + ".x + $uniform.x * " + b + ".x + $uniform.z * " + b + ".y, " + a +
                              ".y + $uniform.y * " + b + ".x + $uniform.w * " + b + ".y, 0.0, 0.0)";
            read.upload = uint16_t(kBumpMatrixRegister + (target & 7));
            return true;
        }
        return false;
    }
    if (count < 1 || registerType(parameters[0]) != reg::kTexture) {
        return false;
    }
    if (opcode == op::kTexcoord && count == 1) {
        // Coordinates saturated to 0..1, w = 1.
        read.expression = "vec4(clamp(" + coordinates(target) + ".xyz, 0.0, 1.0), 1.0)";
        return true;
    }
    if (count != 2 || registerType(parameters[1]) != reg::kTexture) {
        return false;
    }
    const std::string source = "ps_t" + std::to_string(registerNumber(parameters[1]));
    switch (opcode) {
        case op::kTexreg2ar: read.expression = sample(target, source + ".wx"); return true;
        case op::kTexreg2gb: read.expression = sample(target, source + ".yz"); return true;
        case op::kTexreg2rgb: read.expression = sample(target, source + ".xy"); return true;
        case op::kTexdp3: read.expression = "vec4(" + dot3(target, source) + ")"; return true;
        case op::kTexdp3tex: read.expression = sample(target, "vec2(" + dot3(target, source) + ", 0.0)"); return true;
        case op::kTexm3x3:
            // The rows are the coordinates of three successive stages ending at the target: 3 uses
            // stages 1, 2 and 3. A target below 2 would wrap the unsigned subtraction.
            if (target < 2) {
                return false;
            }
            read.expression = "vec4(" + dot3(target - 2, source) + ", " + dot3(target - 1, source) + ", " +
                              dot3(target, source) + ", 1.0)";
            return true;
        case op::kTexm3x2depth:
            if (target < 1) {
                return false;
            }
            // The first dot product is the dividend and the second the divisor: 0.25 and 0.5 give
            // a depth of 0.5.
            read.expression = "tv_texdepth(vec4(" + dot3(target - 1, source) + ", " + dot3(target, source) + ", 0.0, 0.0))";
            writesDepth = true;
            return true;
        default: return false;
    }
}

bool TextureReads::rewrite(const uint32_t* tokens, const MeasuredStream& measured, std::vector<uint32_t>& out,
                           std::string& error) {
    const bool model14 = measured.version.minor == 4;
    out.assign(tokens, tokens + 1);
    const size_t end = measured.dwords - 1;
    for (size_t at = 1; at < end;) {
        const uint32_t token = tokens[at];
        const bool comment = (token & 0xFFFF) == kCommentOpcode;
        // A comment's length sits in its own token. Skipping by it keeps payload dwords from being
        // taken for instructions.
        const size_t count = comment ? (token >> 16) & kMaxCommentDwords : parameterCount(tokens, at, end, 1);
        Read read;
        if (comment || !readOf(token & 0xFFFF, tokens + at + 1, count, model14, read, error)) {
            // error must arrive empty, since a message is what tells a refusal from an instruction
            // to copy.
            if (!error.empty()) {
                return false;
            }
            out.insert(out.end(), tokens + at, tokens + at + 1 + count);
            at += 1 + count;
            continue;
        }
        read.destination = tokens[at + 1];
        const uint32_t standIn = kStandInRegister + uint32_t(reads.size());
        // The destination token goes over whole, so its write mask and modifiers still apply to
        // the mov, and the co-issue bit keeps an instruction paired with the one before it.
        out.insert(out.end(), {op::kMov | (token & kCoissue), read.destination, constantSource(standIn)});
        reads.push_back(std::move(read));
        at += 1 + count;
    }
    out.push_back(kEndToken);
    return true;
}

void TextureReads::apply(std::string& glsl, std::vector<uint16_t>& floatRegisters) const {
    std::string declarations = writesDepth ? kDepthFunction : "";
    for (size_t i = 0; i < reads.size(); ++i) {
        // The trailing space stops the search for one register from matching a longer number, as
        // ps_c10 would match ps_c100.
        const std::string define = "#define ps_c" + std::to_string(kStandInRegister + i) + " ";
        const size_t at = glsl.find(define);
        if (at != std::string::npos) {
            const size_t valueAt = at + define.size();
            const size_t lineEnd = glsl.find('\n', at);
            const std::string uniform = glsl.substr(valueAt, lineEnd - valueAt);
            std::string expression = reads[i].expression;
            for (size_t u = expression.find("$uniform"); u != std::string::npos; u = expression.find("$uniform", u)) {
                expression.replace(u, 8, uniform);
                u += uniform.size();
            }
            // A macro is expanded where it is used, so the expression is evaluated at the mov and
            // reads the registers as earlier instructions left them.
            glsl.replace(at, lineEnd - at, define + "(" + expression + ")");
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
        if ((samplers & (1u << bit)) && glsl.find(" " + sampler) == std::string::npos) {
            declarations += "uniform sampler2D " + sampler + "\n";
        }
    }
    // #version has to stay first, and the declarations have to precede their uses.
    const size_t firstLine = glsl.find('\n') + 1;  // after #version
    glsl.insert(firstLine, declarations);
    for (uint16_t& number : floatRegisters) {
        if (number >= kStandInRegister && number < kStandInRegister + reads.size()) {
            number = reads[number - kStandInRegister].upload;
        }
    }
}

}  // namespace platform::d3d9::shaders
