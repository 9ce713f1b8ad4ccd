/*
 * Patches generated GLSL by text search, so each pattern has to match the translator's exact
 * spelling, and text that does not match stays as it was. definedFloats first reads the def values
 * from the token stream; correctGlsl then takes them with the same stream's version and runs the
 * rewrites that version calls for.
 */
#include "d3d9/shaders/GlslCorrections.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>

namespace platform::d3d9::shaders {

namespace {

// Asked in two places that must agree: definedFloats clamps the values, and needsOwnLine then has
// the def lines rewritten so that the GLSL holds the clamped numbers.
bool clampsConstants(const StreamVersion& version) { return !version.vertex && version.major == 1; }

// A float as a GLSL expression of the same value.
std::string literal(float value) {
    if (std::isnan(value)) {
        return "(0.0 / 0.0)";
    }
    if (std::isinf(value)) {
        return value > 0 ? "(1.0 / 0.0)" : "(-1.0 / 0.0)";
    }
    char text[32];
    // Nine significant digits are enough to bring back the same float.
    std::snprintf(text, sizeof text, "%.9g", double(value));
    std::string out = text;
    // A whole number prints without a point, so 1 becomes 1.0; 1e+10 already reads as a float.
    if (out.find_first_of(".e") == std::string::npos) {
        out += ".0";
    }
    return out;
}

bool needsOwnLine(const DefinedFloat& defined, const StreamVersion& version) {
    return std::any_of(defined.value.begin(), defined.value.end(),
                       [](float v) { return !std::isfinite(v); }) ||
           clampsConstants(version);
}

void writeDefinitions(std::string& glsl, const StreamVersion& version, const std::vector<DefinedFloat>& defined) {
    const std::string prefix = std::string("const vec4 ") + (version.vertex ? "vs_c" : "ps_c");
    for (const DefinedFloat& d : defined) {
        if (!needsOwnLine(d, version)) {
            continue;
        }
        // The trailing " = " keeps c1 from matching the line of c10. Two defs of one register both
        // replace the first match, so the later value stays.
        const std::string start = prefix + std::to_string(d.reg) + " = ";
        const size_t at = glsl.find(start);
        if (at == std::string::npos) {
            continue;
        }
        const size_t end = glsl.find(';', at);
        if (end == std::string::npos) {
            continue;
        }
        const std::string value = "vec4(" + literal(d.value[0]) + ", " + literal(d.value[1]) + ", " +
                                  literal(d.value[2]) + ", " + literal(d.value[3]) + ")";
        glsl.replace(at + start.size(), end - at - start.size(), value);
    }
}

void roundAddressDown(std::string& glsl) {
    static const std::regex assignment(R"(\b(vs_a0\.x = )([^;\n]+);)");
    glsl = std::regex_replace(glsl, assignment, "$1int(floor($2));");
}

void countLoopTurns(std::string& glsl) {
    // With a count of 3, start 0 and step 2, testing aL against the end value 3 stops after aL = 0
    // and 2; counting turns also runs aL = 4.
    static const std::regex loop(R"(for \(int aL = (\w+)\.y; aL < aLend\w*; aL \+= \1\.z\))");
    glsl = std::regex_replace(glsl, loop, "for (int tv_turn = 0, aL = $1.y; tv_turn < $1.x; tv_turn++, aL += $1.z)");
}

void killOnAnyComponent(std::string& glsl) {
    static const std::regex test(R"(any\(lessThan\(([\w\[\]]+)\.xyz, vec3\(0\.0\)\)\))");
    glsl = std::regex_replace(glsl, test, "any(lessThan($1, vec4(0.0)))");
}

void offsetLuminance(std::string& glsl) {
    // The back reference ties both names to one sampler; the replacement only adds an l, turning
    // ps_s0_texbem.y into ps_s0_texbeml.y.
    static const std::regex offset(R"((\* ps_s(\d+)_texbeml\.x\) \+ ps_s\2_texbem)\.y)");
    glsl = std::regex_replace(glsl, offset, "$1l.y");
}

}  // namespace

std::vector<DefinedFloat> definedFloats(const uint32_t* tokens, const MeasuredStream& measured) {
    std::vector<DefinedFloat> defined;
    forEachInstruction(tokens, measured, [&](uint32_t token, const uint32_t* parameters, size_t count) {
        // A def has five parameters: the register, then four floats copied bit for bit.
        if ((token & 0xFFFF) != op::kDef || count != 5) {
            return;
        }
        DefinedFloat d;
        d.reg = uint16_t(registerNumber(parameters[0]));
        std::memcpy(d.value.data(), parameters + 1, sizeof d.value);
        if (clampsConstants(measured.version)) {
            for (float& v : d.value) {
                v = std::isnan(v) ? v : std::clamp(v, -1.0f, 1.0f);
            }
        }
        defined.push_back(d);
    });
    return defined;
}

void correctGlsl(std::string& glsl, const StreamVersion& version, const std::vector<DefinedFloat>& defined) {
    writeDefinitions(glsl, version, defined);
    if (version.vertex && version.major == 1) {
        roundAddressDown(glsl);
    }
    countLoopTurns(glsl);
    if (!version.vertex && version.major >= 2) {
        killOnAnyComponent(glsl);
    }
    if (!version.vertex && version.major == 1) {
        offsetLuminance(glsl);
    }
}

}  // namespace platform::d3d9::shaders
