#include "d3d9/shaders/SrgbReads.h"

#include <regex>
#include <utility>
#include <vector>

namespace platform::d3d9::shaders {

namespace {

// The switch is uniform: with it off, no lane pays for the decode.
constexpr const char* kDecodeFunction =
    "vec4 tv_srgbRead(vec4 c, float on)\n{\n"
    "    if (on == 0.0) return c;\n"
    "    vec3 decoded = mix(c.rgb / 12.92, pow((max(c.rgb, vec3(0.0)) + 0.055) / 1.055, vec3(2.4)),\n"
    "                       step(vec3(0.04045), c.rgb));\n"
    "    return vec4(decoded, c.a);\n}\n";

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

std::string srgbSwitchName(const std::string& sampler) { return "tv_srgb_" + sampler; }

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
        const std::string name = srgbSwitchName(it->second);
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

}  // namespace platform::d3d9::shaders
