#include "d3d9/shaders/SrgbReads.h"

#include <regex>
#include <utility>
#include <vector>

namespace platform::d3d9::shaders {

namespace {

constexpr const char* kDecodeFunction =
    "vec4 tv_srgbRead(vec4 c, float on)\n{\n"
    "    vec3 decoded = mix(c.rgb / 12.92, pow((max(c.rgb, vec3(0.0)) + 0.055) / 1.055, vec3(2.4)),\n"
    "                       step(vec3(0.04045), c.rgb));\n"
    "    return on != 0.0 ? vec4(decoded, c.a) : c;\n}\n";

std::string switchName(const std::string& sampler) { return "tv_srgb_" + sampler; }

// The index just past the parenthesis that closes the one at `open`; npos when it is not closed.
size_t pastClose(const std::string& text, size_t open) {
    int depth = 0;
    for (size_t i = open; i < text.size(); ++i) {
        if (text[i] == '(') {
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string::npos;
}

// Before the first line that is not a preprocessor directive: after
// #version, #extension and the #if blocks around them.
size_t declarationPlace(const std::string& glsl) {
    size_t line = 0;
    while (line < glsl.size() && glsl[line] == '#') {
        const size_t next = glsl.find('\n', line);
        if (next == std::string::npos) {
            return glsl.size();
        }
        line = next + 1;
    }
    return line;
}

}  // namespace

void decodeSrgbReads(std::string& glsl) {
    static const std::regex read(R"(\btexture(?:1D|2D|3D|Cube)?(?:Proj)?(?:Lod|Grad)?(?:Offset)?(?:ARB|EXT)?\(\s*((?:vs|ps)_s(?:1[0-5]|[0-9]))\b)");
    std::vector<std::pair<size_t, std::string>> reads;
    for (std::sregex_iterator it(glsl.begin(), glsl.end(), read), end; it != end; ++it) {
        reads.emplace_back(size_t(it->position(0)), (*it)[1]);
    }
    // From the last read back, so that a read in another's coordinates is
    // wrapped before the one around it and earlier positions stay put.
    std::string switches;
    for (auto it = reads.rbegin(); it != reads.rend(); ++it) {
        const size_t close = pastClose(glsl, glsl.find('(', it->first));
        if (close == std::string::npos) {
            continue;
        }
        const std::string name = switchName(it->second);
        if (switches.find(" " + name + ";") == std::string::npos) {
            switches += "uniform float " + name + ";\n";
        }
        glsl.insert(close, ", " + name + ")");
        glsl.insert(it->first, "tv_srgbRead(");
    }
    if (!switches.empty()) {
        glsl.insert(declarationPlace(glsl), switches + kDecodeFunction);
    }
}

SrgbReadUniforms::SrgbReadUniforms(GLuint program, bool vertexHalf) : vertex(vertexHalf) {
    const int samplers = vertex ? 4 : 16;
    locations.fill(-1);
    for (int s = 0; s < samplers; ++s) {
        const std::string sampler = (vertex ? "vs_s" : "ps_s") + std::to_string(s);
        locations[size_t(s)] = glGetUniformLocation(program, switchName(sampler).c_str());
        any |= locations[size_t(s)] >= 0;
    }
}

void SrgbReadUniforms::upload(const RecordedState& state) {
    if (!any || seenSamplers == state.samplerVersion) {
        return;
    }
    seenSamplers = state.samplerVersion;
    for (size_t s = 0; s < locations.size(); ++s) {
        if (locations[s] >= 0) {
            const size_t slot = vertex ? RecordedState::kPixelSamplers + s : s;
            glUniform1f(locations[s], state.samplerStates[slot][D3DSAMP_SRGBTEXTURE] != FALSE ? 1.0f : 0.0f);
        }
    }
}

}  // namespace platform::d3d9::shaders
