#include "d3d9/shaders/Translation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>

#include "d3d9/shaders/BytecodePrepass.h"
#include "d3d9/shaders/CompiledContainer.h"
#include "d3d9/shaders/LoopIndexedRegisters.h"
#include "d3d9/shaders/MojoShaderCall.h"
#include "d3d9/shaders/PixelOperations.h"
#include "d3d9/shaders/SrgbReads.h"
#include "d3d9/shaders/TextureReads.h"
#include "d3d9/shaders/TextureStageReads.h"

namespace platform::d3d9::shaders {

namespace {

constexpr int kUsagePointSize = 4;
constexpr const char* kProfile = MOJOSHADER_PROFILE_GLSL120;

std::string parseError(const MOJOSHADER_parseData& data) {
    const MOJOSHADER_error& first = data.errors[0];
    std::string message = first.error != nullptr ? first.error : "unknown error";
    if (first.error_position >= 0) {
        message += " (at byte " + std::to_string(first.error_position) + ")";
    }
    return message;
}

// MojoShader's enumerations carry what the bytecode said, which need not be
// one of their values: read as plain integers.
template <typename Enumeration>
int plain(const Enumeration& value) {
    int number;
    static_assert(sizeof number == sizeof value);
    std::memcpy(&number, &value, sizeof number);
    return number;
}

void mapRegisters(const MOJOSHADER_parseData& data, RegisterMap& map) {
    for (int i = 0; i < data.uniform_count; ++i) {
        const MOJOSHADER_uniform& uniform = data.uniforms[i];
        const int type = plain(uniform.type);
        std::vector<uint16_t>* list = type == MOJOSHADER_UNIFORM_FLOAT  ? &map.floats
                                      : type == MOJOSHADER_UNIFORM_INT  ? &map.integers
                                      : type == MOJOSHADER_UNIFORM_BOOL ? &map.bools
                                                                        : nullptr;
        if (list == nullptr) {
            continue;
        }
        const int count = std::max(1, uniform.array_count);
        for (int r = 0; r < count; ++r) {
            list->push_back(uint16_t(uniform.index + r));
        }
    }
}

// Fog leaves MojoShader's vertex code as a varying of its own (io_11_n) and
// enters its 3.0 pixel code as one; the device carries it in gl_FogFragCoord.
// Returns the statement the wrapper main runs for it (empty without fog).
std::string carryFog(std::string& glsl, bool vertex) {
    static const std::regex fogVarying(R"(varying (float|vec4) (io_11_\d+);)");
    std::smatch match;
    if (!std::regex_search(glsl, match, fogVarying)) {
        return {};
    }
    const std::string type = match[1];
    const std::string name = match[2];
    glsl = std::regex_replace(glsl, fogVarying, "$1 $2;");
    if (vertex) {
        return "    gl_FogFragCoord = " + name + (type == "vec4" ? ".x" : "") + ";\n";
    }
    return "    " + name + " = " + (type == "vec4" ? "vec4(gl_FogFragCoord)" : "gl_FogFragCoord") + ";\n";
}

// MojoShader names model 1 and 2 point size outputs by their register.
void fixPointSize(std::string& glsl) {
    static const std::regex numbered(R"(gl_PointSize\d+)");
    glsl = std::regex_replace(glsl, numbered, "gl_PointSize");
}

// Loops over an integer constant register keep their count in a const int
// that GLSL 1.20 refuses to initialise from a uniform.
void fixLoopBounds(std::string& glsl) {
    static const std::regex bound(R"(\bconst int (aLend\w*) =)");
    glsl = std::regex_replace(glsl, bound, "int $1 =");
}

// vPos counts from the top-left pixel's centre as 0; the targets' rows run
// top-down already, so only the half pixel comes off.
void fixPixelPosition(std::string& glsl) {
    const std::string from = "vec4(gl_FragCoord.x,";
    const size_t at = glsl.find(from);
    if (at != std::string::npos) {
        glsl.replace(at, from.size(), "vec4(gl_FragCoord.x - 0.5,");
    }
}

// Vertex inputs get their locations in the source (input n at location n),
// so any program a vertex half is linked into reads them where the device
// feeds them; explicit locations need GLSL 3.30, whose compatibility profile
// keeps every built-in the translated code uses.
bool bindInputLocations(std::string& glsl, const std::vector<ShaderInput>& inputs, std::string& error) {
    const size_t version = glsl.find("#version");
    if (version == std::string::npos) {
        glsl.insert(0, "#version 330 compatibility\n");
    } else {
        glsl.replace(version, glsl.find('\n', version) - version, "#version 330 compatibility");
    }
    static const std::regex declaration(R"(\b(attribute|in)\s+(float|vec[234])\s+(\w+)\s*;)");
    std::string bound;
    size_t found = 0;
    auto from = glsl.cbegin();
    for (std::sregex_iterator it(glsl.begin(), glsl.end(), declaration), end; it != end; ++it) {
        const std::smatch& m = *it;
        auto input = std::find_if(inputs.begin(), inputs.end(), [&](const ShaderInput& in) { return in.name == m[3]; });
        if (input == inputs.end()) {
            continue;
        }
        bound.append(from, m[0].first);
        bound += "layout(location = " + std::to_string(input - inputs.begin()) + ") in " + m[2].str() + " " + m[3].str() + ";";
        from = m[0].second;
        ++found;
    }
    if (found != inputs.size()) {
        error = "the GLSL does not declare each of its vertex inputs once";
        return false;
    }
    bound.append(from, glsl.cend());
    glsl = std::move(bound);
    return true;
}

// Renames the shader's main and appends the device's own, which runs it
// between what comes in and what goes out.
bool wrapMain(std::string& glsl, bool vertex, const std::string& before, const std::string& after, std::string& error) {
    static const std::regex entry(R"(\bvoid\s+main\s*\(\s*(void)?\s*\))");
    std::smatch match;
    if (!std::regex_search(glsl, match, entry)) {
        error = "the GLSL has no main function";
        return false;
    }
    glsl.replace(size_t(match.position(0)), size_t(match.length(0)), "void tv_shader_main()");
    std::string wrapper = "\n";
    std::string start = before;
    std::string end = after;
    if (vertex) {
        wrapper += std::string("uniform vec4 ") + kPositionFixup + ";\n";
        // Colours the shader does not write reach the pixels as opaque white.
        start = "    gl_FrontColor = vec4(1.0);\n    gl_FrontSecondaryColor = vec4(1.0);\n" + start;
        if (glsl.find("gl_PointSize") != std::string::npos) {
            end += std::string("    gl_PointSize = clamp(gl_PointSize, ") + kPositionFixup + ".z, " + kPositionFixup +
                   ".w);\n";
        }
    }
    wrapper += "void main()\n{\n" + start + "    tv_shader_main();\n" + end;
    if (!vertex) {
        wrapper += kPixelOperationsMark;
    }
    if (vertex) {
        wrapper += std::string("    gl_Position = vec4(gl_Position.x + ") + kPositionFixup + ".x * gl_Position.w, " +
                   kPositionFixup + ".y * gl_Position.w - gl_Position.y, 2.0 * gl_Position.z - gl_Position.w, gl_Position.w);\n";
        // User clip planes of shaders are given to GL in GL's clip space.
        wrapper += "    gl_ClipVertex = gl_Position;\n";
    }
    wrapper += "}\n";
    glsl += wrapper;
    return true;
}

bool isIdentifier(const std::string& name) {
    static const std::regex identifier(R"([A-Za-z_][A-Za-z0-9_]*)");
    return std::regex_match(name, identifier);
}

bool fromRecord(const CompiledShader& record, Translation& out, std::string& error) {
    out.glsl = record.source;
    out.registersByIndex = true;
    for (const CompiledInput& input : record.inputs) {
        if (!isIdentifier(input.name)) {
            error = "its compiled GLSL record names a vertex input that is no identifier";
            return false;
        }
        out.inputs.push_back({input.usage, input.usageIndex, input.name});
    }
    out.writesPointSize = out.glsl.find("gl_PointSize") != std::string::npos;
    decodeSrgbReads(out.glsl);
    return (!out.version.vertex || bindInputLocations(out.glsl, out.inputs, error)) &&
           wrapMain(out.glsl, out.version.vertex, "", "", error);
}

bool fromBytecode(const uint32_t* original, const MeasuredStream& given, Translation& out, std::string& error) {
    std::vector<uint32_t> prepared;
    MeasuredStream measured;
    if (!prepareForTranslation(original, given, prepared, measured, error)) {
        return false;
    }
    const uint32_t* tokens = prepared.data();
    LoopIndexedRegisters indexed;
    std::vector<uint32_t> unindexed;
    MeasuredStream unindexedMeasure;
    if (indexed.rewrite(tokens, measured, unindexed, unindexedMeasure)) {
        tokens = unindexed.data();
        measured = unindexedMeasure;
    }
    // Model 1 texture reads MojoShader does not translate are rewritten next.
    TextureReads reads;
    std::vector<uint32_t> rewritten;
    if (!measured.version.vertex && measured.version.major == 1) {
        if (!reads.rewrite(tokens, measured, rewritten, error)) {
            return false;
        }
        tokens = rewritten.data();
        measured.dwords = rewritten.size();
    }
    MojoShaderCall call;
    const MOJOSHADER_parseData* parse = call.parse(kProfile, tokens, measured.dwords);
    if (parse == nullptr) {
        error = "the translator gave up on it (its assertion above)";
        return false;
    }
    if (parse->error_count > 0) {
        error = parseError(*parse);
        return false;
    }
    out.glsl.assign(parse->output, size_t(parse->output_len));
    fixLoopBounds(out.glsl);
    indexed.apply(out.glsl);
    out.defined = definedFloats(tokens, measured);
    correctGlsl(out.glsl, out.version, out.defined);
    mapRegisters(*parse, out.registers);
    if (out.version.vertex) {
        for (int i = 0; i < parse->attribute_count; ++i) {
            const MOJOSHADER_attribute& attribute = parse->attributes[i];
            if (attribute.name == nullptr) {
                error = "the translation names no attribute for a vertex input";
                return false;
            }
            out.inputs.push_back({uint8_t(plain(attribute.usage)), uint8_t(attribute.index), attribute.name});
        }
        for (int i = 0; i < parse->output_count; ++i) {
            out.writesPointSize |= plain(parse->outputs[i].usage) == kUsagePointSize;
        }
        fixPointSize(out.glsl);
    } else {
        fixPixelPosition(out.glsl);
        reads.apply(out.glsl, out.registers.floats);
        if (out.version.major == 1 && out.version.minor < 4) {
            out.projectedStages = readStageValues(out.glsl, out.registers.floats);
        }
    }
    decodeSrgbReads(out.glsl);
    const std::string fog = carryFog(out.glsl, out.version.vertex);
    if (out.version.vertex && !bindInputLocations(out.glsl, out.inputs, error)) {
        return false;
    }
    return wrapMain(out.glsl, out.version.vertex, out.version.vertex ? "" : fog, out.version.vertex ? fog : "", error);
}

}  // namespace

bool translate(const uint32_t* tokens, const MeasuredStream& measured, Translation& out, std::string& error) {
    out = Translation{};
    out.version = measured.version;
    size_t dwords = 0;
    if (const uint32_t* payload = findComment(tokens, measured, kCompiledFourCC, dwords)) {
        std::optional<CompiledShader> record = readCompiledPayload(payload, dwords);
        if (!record) {
            error = "its compiled GLSL record is damaged";
            return false;
        }
        return fromRecord(*record, out, error);
    }
    return fromBytecode(tokens, measured, out, error);
}

}  // namespace platform::d3d9::shaders
