/*
 * Splices fog, alpha test and sRGB encoding into a pixel shader's GLSL and feeds the uniforms they
 * read. pixelOperationsOf reduces the render states to a small key, withPixelOperations turns that
 * key into statements at the marked place in main, and upload sends the values that may change
 * without a new variant. The statements share the local tv_colour and run in a fixed order: fog,
 * alpha test, sRGB encoding, then the write back to the output.
 */
#include "d3d9/shaders/PixelOperations.h"

namespace platform::d3d9::shaders {

namespace {

// Null stands for no test, which is how ALWAYS and values outside the enumeration leave the shader
// without a discard.
const char* comparison(uint8_t func) {
    switch (func) {
        case D3DCMP_NEVER: return "false";
        case D3DCMP_LESS: return "tv_alpha8 < tv_alphaRef";
        case D3DCMP_EQUAL: return "tv_alpha8 == tv_alphaRef";
        case D3DCMP_LESSEQUAL: return "tv_alpha8 <= tv_alphaRef";
        case D3DCMP_GREATER: return "tv_alpha8 > tv_alphaRef";
        case D3DCMP_NOTEQUAL: return "tv_alpha8 != tv_alphaRef";
        case D3DCMP_GREATEREQUAL: return "tv_alpha8 >= tv_alphaRef";
        default: return nullptr;
    }
}

std::string fogStatements(uint8_t fog) {
    if (fog == 0) {
        return {};
    }
    std::string out;
    if (fog == 1) {
        out += "    float tv_fog = clamp(gl_FogFragCoord, 0.0, 1.0);\n";
    } else {
        // The eye distance w for perspective projections, the depth otherwise.
        out += "    float tv_depth = tv_fogTable.w > 0.5 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;\n";
        switch (fog - 1) {
            case D3DFOG_EXP: out += "    float tv_fog = exp(-tv_fogTable.z * tv_depth);\n"; break;
            case D3DFOG_EXP2: out += "    float tv_fog = exp(-pow(tv_fogTable.z * tv_depth, 2.0));\n"; break;
            default:
                // With start 10, end 50 and depth 20 the factor is 30 / 40 = 0.75, so three
                // quarters of the shader's colour remain. Equal start and end skip the division
                // and give 0, which is fog alone.
                out += "    float tv_fog = tv_fogTable.y != tv_fogTable.x ? (tv_fogTable.y - tv_depth) / "
                       "(tv_fogTable.y - tv_fogTable.x) : 0.0;\n";
                break;
        }
        out += "    tv_fog = clamp(tv_fog, 0.0, 1.0);\n";
    }
    return out + "    tv_colour.rgb = mix(tv_fogColor.rgb, tv_colour.rgb, tv_fog);\n";
}

float renderFloat(const RecordedState& state, D3DRENDERSTATETYPE type) { return bitsFloat(state.renderStates[type]); }

// D3DCOLOR packs alpha in the top byte, then red, green and blue: 0xFF804000 gives about (0.502,
// 0.251, 0.0, 1.0).
void colourToVec4(D3DCOLOR colour, float out[4]) {
    out[0] = float((colour >> 16) & 0xff) / 255.0f;
    out[1] = float((colour >> 8) & 0xff) / 255.0f;
    out[2] = float(colour & 0xff) / 255.0f;
    out[3] = float(colour >> 24) / 255.0f;
}

}  // namespace

PixelOperations pixelOperationsOf(const RecordedState& state, const StreamVersion& version) {
    const auto& rs = state.renderStates;
    PixelOperations operations;
    if (rs[D3DRS_ALPHATESTENABLE] && rs[D3DRS_ALPHAFUNC] >= D3DCMP_NEVER && rs[D3DRS_ALPHAFUNC] < D3DCMP_ALWAYS) {
        operations.alphaFunc = uint8_t(rs[D3DRS_ALPHAFUNC]);
    }
    // Model 3.0 shaders do their own fog.
    if (rs[D3DRS_FOGENABLE] && version.major < 3) {
        const DWORD table = rs[D3DRS_FOGTABLEMODE];
        // The table mode is stored one higher so that 1 stays free for vertex fog: D3DFOG_LINEAR,
        // 3, becomes 4. A mode past LINEAR falls back to vertex fog.
        operations.fog = table != D3DFOG_NONE && table <= D3DFOG_LINEAR ? uint8_t(1 + table) : uint8_t(1);
    }
    operations.srgbWrite = rs[D3DRS_SRGBWRITEENABLE] != FALSE;
    return operations;
}

std::string withPixelOperations(const std::string& glsl, const PixelOperations& operations) {
    const size_t mark = glsl.rfind(kPixelOperationsMark);
    const size_t entry = glsl.rfind("\nvoid main()");
    if (operations.none() || mark == std::string::npos || entry == std::string::npos) {
        return glsl;
    }
    const std::string output = glsl.find("gl_FragData") != std::string::npos ? "gl_FragData[0]" : "gl_FragColor";
    std::string statements = "    vec4 tv_colour = " + output + ";\n" + fogStatements(operations.fog);
    if (const char* test = comparison(operations.alphaFunc)) {
        // Alpha is rounded to the 8-bit scale of the reference, so EQUAL compares whole numbers:
        // 0.5 becomes floor(128.0) = 128.
        statements += "    float tv_alpha8 = floor(clamp(tv_colour.a, 0.0, 1.0) * 255.0 + 0.5);\n";
        statements += std::string("    if (!(") + test + ")) discard;\n";
    }
    if (operations.srgbWrite) {
        statements += "    vec3 tv_linear = clamp(tv_colour.rgb, 0.0, 1.0);\n"
                      "    tv_colour.rgb = mix(tv_linear * 12.92, 1.055 * pow(tv_linear, vec3(1.0 / 2.4)) - 0.055,\n"
                      "                        step(vec3(0.0031308), tv_linear));\n";
    }
    statements += "    " + output + " = tv_colour;\n";
    std::string out = glsl;
    // The mark sits after entry, inside main, so replacing it first leaves the offset in entry
    // valid for the insertion.
    out.replace(mark, std::char_traits<char>::length(kPixelOperationsMark), statements);
    out.insert(entry + 1, "uniform float tv_alphaRef;\nuniform vec4 tv_fogColor;\nuniform vec4 tv_fogTable;\n");
    return out;
}

PixelOperationUniforms::PixelOperationUniforms(GLuint program)
    : alphaRef(glGetUniformLocation(program, "tv_alphaRef")),
      fogColor(glGetUniformLocation(program, "tv_fogColor")),
      fogTable(glGetUniformLocation(program, "tv_fogTable")) {}

void PixelOperationUniforms::upload(const RecordedState& state) {
    if (alphaRef < 0 && fogColor < 0 && fogTable < 0) {
        return;
    }
    if (seenRenderStates == state.renderStateVersion && seenTransforms == state.transformVersion) {
        return;
    }
    seenRenderStates = state.renderStateVersion;
    seenTransforms = state.transformVersion;
    const auto& rs = state.renderStates;
    glUniform1f(alphaRef, float(rs[D3DRS_ALPHAREF] & 0xff));
    float rgba[4];
    colourToVec4(rs[D3DRS_FOGCOLOR], rgba);
    glUniform4fv(fogColor, 1, rgba);
    // A non-zero _34 means clip w depends on view z, as in a perspective projection, and selects
    // eye distance for table fog. This is why the transform version is checked as well.
    const bool byW = state.projection._34 != 0.0f;
    glUniform4f(fogTable, renderFloat(state, D3DRS_FOGSTART), renderFloat(state, D3DRS_FOGEND),
                renderFloat(state, D3DRS_FOGDENSITY), byW ? 1.0f : 0.0f);
}

}  // namespace platform::d3d9::shaders
