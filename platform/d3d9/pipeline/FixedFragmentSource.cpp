// The fragment half of the fixed-function pipeline: the texture stage
// cascade, the specular add, fog and the alpha test, written as GLSL for one
// FixedFragmentKey. Every stage result is saturated, as Direct3D's stages are.
#include <string>

#include "d3d9/pipeline/FixedFunctionKey.h"

namespace platform::d3d9 {

namespace {

// GLSL wants the version line before any other code, so the text starts with it and the samplers
// are appended later. In both conversions step yields 0 or 1 per component, so mix picks the
// linear piece below the threshold and the power curve from it upwards. toSrgb clamps first
// because pow is undefined for a negative base.
const char* kDeclarations = R"(#version 120
uniform vec4 ffp_factor;          // TEXTUREFACTOR
uniform vec4 ffp_constant[8];     // each stage's CONSTANT
uniform float ffp_alphaRef;       // 0..255
uniform vec4 ffp_fogColor;
uniform vec4 ffp_fogTable;        // start, end, density, 1 when the depth is w
uniform vec4 ffp_bumpMatrix[8];   // BUMPENVMAT00, 01, 10, 11
uniform vec2 ffp_bumpLuminance[8]; // BUMPENVLSCALE, BUMPENVLOFFSET
vec3 toLinear(vec3 c) {
    return mix(c / 12.92, pow((c + 0.055) / 1.055, vec3(2.4)), step(vec3(0.04045), c));
}
vec3 toSrgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
)";

std::string number(int value) { return std::to_string(value); }

// Must agree with the sampling function that sample picks for the same kind; there too, what is
// neither cube nor volume is treated as 2D.
const char* samplerType(uint8_t kind) {
    switch (kind) {
        case kTextureCube: return "samplerCube";
        case kTextureVolume: return "sampler3D";
        default: return "sampler2D";
    }
}

// The value of an argument as a vec4, with its modifiers.
std::string argument(uint8_t arg, int stage) {
    // The result is a name, a vec4(...) or a parenthesised term, so operation can put it in a
    // product or append .a without changing its meaning. With both modifiers on, TFACTOR becomes
    // (1.0 - vec4(ffp_factor.a)).
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
        case D3DTA_DIFFUSE: value = "gl_Color"; break;
        case D3DTA_TEXTURE: value = "tex" + number(stage); break;
        case D3DTA_TFACTOR: value = "ffp_factor"; break;
        case D3DTA_SPECULAR: value = "gl_SecondaryColor"; break;
        case D3DTA_TEMP: value = "temp"; break;
        case D3DTA_CONSTANT: value = "ffp_constant[" + number(stage) + "]"; break;
        default: value = "current"; break;  // CURRENT, and what is not defined
    }
    if (arg & D3DTA_ALPHAREPLICATE) {
        value = "vec4(" + value + ".a)";
    }
    if (arg & D3DTA_COMPLEMENT) {
        value = "(1.0 - " + value + ")";
    }
    return value;
}

// Argument 0 matters to MULTIPLYADD and LERP alone. The bump operations count as using none, as
// addStage emits no colour result for them.
bool opUsesArg(uint8_t op, int which) {
    switch (op) {
        case D3DTOP_DISABLE:
        case D3DTOP_BUMPENVMAP:
        case D3DTOP_BUMPENVMAPLUMINANCE: return false;
        case D3DTOP_SELECTARG1: return which == 1;
        case D3DTOP_SELECTARG2: return which == 2;
        case D3DTOP_MULTIPLYADD:
        case D3DTOP_LERP: return true;
        default: return which != 0;
    }
}

bool readsTexture(uint8_t op, uint8_t arg0, uint8_t arg1, uint8_t arg2) {
    const uint8_t args[3] = {arg0, arg1, arg2};
    for (int which = 0; which < 3; ++which) {
        // Arguments the operation ignores do not count: SELECTARG2 with TEXTURE left in argument 1
        // and DIFFUSE in argument 2 does not read the texture.
        if (opUsesArg(op, which) && (args[which] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) {
            return true;
        }
    }
    // These blend by the texture's alpha whatever their arguments.
    return op == D3DTOP_BLENDTEXTUREALPHA || op == D3DTOP_BLENDTEXTUREALPHAPM;
}

// One operation on vec4 arguments a0, a1, a2 (before saturation). The colour
// and alpha halves use the same formulas; swizzles pick the half afterwards.
std::string operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2, int stage) {
    // The returned text may be a bare sum; stageHalf wraps it in clamp(), which keeps its
    // precedence intact.
    const std::string tex = "tex" + number(stage);
    switch (op) {
        case D3DTOP_SELECTARG1: return a1;
        case D3DTOP_SELECTARG2: return a2;
        case D3DTOP_MODULATE: return a1 + " * " + a2;
        case D3DTOP_MODULATE2X: return a1 + " * " + a2 + " * 2.0";
        case D3DTOP_MODULATE4X: return a1 + " * " + a2 + " * 4.0";
        case D3DTOP_ADD: return a1 + " + " + a2;
        case D3DTOP_ADDSIGNED: return a1 + " + " + a2 + " - 0.5";
        case D3DTOP_ADDSIGNED2X: return "(" + a1 + " + " + a2 + " - 0.5) * 2.0";
        case D3DTOP_SUBTRACT: return a1 + " - " + a2;
        // The sum less the product: 0.5 and 0.5 give 0.5 + 0.5 * 0.5 = 0.75, and two inputs within
        // 0..1 cannot pass 1.
        case D3DTOP_ADDSMOOTH: return a1 + " + " + a2 + " * (1.0 - " + a1 + ")";
        // In the blends argument 1 is what full alpha shows, so it goes second in mix: alpha 1
        // gives a1, alpha 0 gives a2.
        case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + a2 + ", " + a1 + ", gl_Color.a)";
        case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + a2 + ", " + a1 + ", " + tex + ".a)";
        case D3DTOP_BLENDFACTORALPHA: return "mix(" + a2 + ", " + a1 + ", ffp_factor.a)";
        case D3DTOP_BLENDCURRENTALPHA: return "mix(" + a2 + ", " + a1 + ", current.a)";
        case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + " + " + a2 + " * (1.0 - " + tex + ".a)";
        // The stage's result is modulated with the next stage's texture there.
        case D3DTOP_PREMODULATE: return a1;
        case D3DTOP_MODULATEALPHA_ADDCOLOR: return a1 + " + " + a1 + ".a * " + a2;
        case D3DTOP_MODULATECOLOR_ADDALPHA: return a1 + " * " + a2 + " + " + a1 + ".a";
        case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return "(1.0 - " + a1 + ".a) * " + a2 + " + " + a1;
        case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return "(1.0 - " + a1 + ") * " + a2 + " + " + a1 + ".a";
        // Maps 0..1 to signed vectors and scales back: (1, 0.5, 0.5) with itself gives 4 * 0.25 =
        // 1. The scalar is spread over all four channels.
        case D3DTOP_DOTPRODUCT3: return "vec4(4.0 * dot(" + a1 + ".rgb - 0.5, " + a2 + ".rgb - 0.5))";
        case D3DTOP_MULTIPLYADD: return a0 + " + " + a1 + " * " + a2;
        case D3DTOP_LERP: return "mix(" + a2 + ", " + a1 + ", " + a0 + ")";
        default: return "current";  // DISABLE, the bump operations, what is not defined
    }
}

bool isBump(uint8_t op) { return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE; }

// Samples stage s's texture into texS, with the bump offset of the stage
// before when that is a bump stage.
void sample(const FixedFragmentKey& key, int s, std::string& out) {
    const FixedStageKey& stage = key.stages[s];
    const std::string n = number(s);
    // The variable is declared even without a texture, because later text may name it, for
    // instance the next stage's bump offset. White is neutral where it multiplies.
    if (stage.texture == kTextureNone) {
        out += "    vec4 tex" + n + " = vec4(1.0);\n";
        return;
    }
    // The mask keeps the index within the eight sets, 0 to 7.
    out += "    vec4 coord" + n + " = gl_TexCoord[" + number(stage.texCoord & 7) + "];\n";
    // Projection divides by the last coordinate in use: 3 emits coord /= coord.z. Other values
    // leave the coordinates as they are.
    if (stage.projected >= 2 && stage.projected <= 4) {
        static const char* kComponent[5] = {"", "", "y", "z", "w"};
        out += "    coord" + n + " /= coord" + n + "." + kComponent[stage.projected] + ";\n";
    }
    const FixedStageKey* previous = s > 0 ? &key.stages[s - 1] : nullptr;
    if (previous != nullptr && isBump(previous->colorOp)) {
        const std::string p = number(s - 1);
        // Applied after the projection, so the offset is in final texture coordinates. The matrix
        // is stored 00, 01, 10, 11, so .xz feeds u and .yw feeds v: a bump texel of (0.5, 0) with
        // 00 = 0.1 moves u by 0.05. The previous stage's tex variable exists already because
        // stages are emitted in ascending order.
        out += "    coord" + n + ".xy += vec2(dot(tex" + p + ".xy, ffp_bumpMatrix[" + p + "].xz), dot(tex" + p +
               ".xy, ffp_bumpMatrix[" + p + "].yw));\n";
    }
    switch (stage.texture) {
        case kTextureCube: out += "    vec4 tex" + n + " = textureCube(ffp_sampler" + n + ", coord" + n + ".xyz);\n"; break;
        case kTextureVolume: out += "    vec4 tex" + n + " = texture3D(ffp_sampler" + n + ", coord" + n + ".xyz);\n"; break;
        default: out += "    vec4 tex" + n + " = texture2D(ffp_sampler" + n + ", coord" + n + ".xy);\n"; break;
    }
    if (stage.srgb) {
        out += "    tex" + n + ".rgb = toLinear(tex" + n + ".rgb);\n";
    }
    if (previous != nullptr && previous->colorOp == D3DTOP_BUMPENVMAPLUMINANCE) {
        const std::string p = number(s - 1);
        // The bump texel's third component scaled and offset: 0.5 * 1 + 0.25 dims the colour to
        // 0.75 of itself. It follows the sRGB conversion, so it works on linear values, and leaves
        // alpha alone.
        out += "    tex" + n + ".rgb *= clamp(tex" + p + ".z * ffp_bumpLuminance[" + p + "].x + ffp_bumpLuminance[" + p +
               "].y, 0.0, 1.0);\n";
    }
    if (previous != nullptr && previous->colorOp == D3DTOP_PREMODULATE) {
        // Emitted ahead of this stage's own operation, so an argument that reads CURRENT sees the
        // product.
        out += "    current *= tex" + n + ";\n";
    }
}

// The result of one half (colour or alpha) of a stage. A stage that reads a
// texture it does not have passes the current value on, so untextured draws
// keep their vertex colours.
std::string stageHalf(const FixedStageKey& stage, bool alpha, int s) {
    const uint8_t op = alpha ? stage.alphaOp : stage.colorOp;
    const uint8_t arg0 = alpha ? stage.alphaArg0 : stage.colorArg0;
    const uint8_t arg1 = alpha ? stage.alphaArg1 : stage.colorArg1;
    const uint8_t arg2 = alpha ? stage.alphaArg2 : stage.colorArg2;
    if (op == D3DTOP_DISABLE || (stage.texture == kTextureNone && readsTexture(op, arg0, arg1, arg2))) {
        return "current";
    }
    // MODULATE of TEXTURE and CURRENT in stage 0 gives clamp(tex0 * current, 0.0, 1.0). The clamp
    // matters between stages: MODULATE2X of 0.8 and 0.8 is 1.28 and must enter the next stage as
    // 1.
    return "clamp(" + operation(op, argument(arg0, s), argument(arg1, s), argument(arg2, s), s) + ", 0.0, 1.0)";
}

void addStage(const FixedFragmentKey& key, int s, std::string& out) {
    const FixedStageKey& stage = key.stages[s];
    // Sampling comes first, also for a bump stage that then returns: the next stage needs this
    // texel for its coordinates.
    sample(key, s, out);
    if (isBump(stage.colorOp)) {
        return;  // its texture moves the next stage's coordinates; current stays
    }
    // A stage that writes temp leaves current as it was, so the following stage still sees the
    // earlier result as CURRENT.
    const std::string target = stage.resultTemp ? "temp" : "current";
    const std::string color = stageHalf(stage, false, s);
    if (stage.colorOp == D3DTOP_DOTPRODUCT3) {
        // The dot product goes to all four channels, whatever the alpha operation.
        out += "    " + target + " = " + color + ";\n";
        return;
    }
    // Both halves go into one assignment, so the alpha expression still reads the old current;
    // writing the colour first would change what an alpha half such as a DOTPRODUCT3 reads.
    out += "    " + target + " = vec4((" + color + ").rgb, (" + stageHalf(stage, true, s) + ").a);\n";
}

// The condition for keeping a fragment. Null means no test is needed, which covers ALWAYS and
// undefined values; NEVER yields false, so main discards every fragment.
const char* comparison(uint8_t func) {
    switch (func) {
        case D3DCMP_NEVER: return "false";
        case D3DCMP_LESS: return "alpha8 < ffp_alphaRef";
        case D3DCMP_EQUAL: return "alpha8 == ffp_alphaRef";
        case D3DCMP_LESSEQUAL: return "alpha8 <= ffp_alphaRef";
        case D3DCMP_GREATER: return "alpha8 > ffp_alphaRef";
        case D3DCMP_NOTEQUAL: return "alpha8 != ffp_alphaRef";
        case D3DCMP_GREATEREQUAL: return "alpha8 >= ffp_alphaRef";
        default: return nullptr;
    }
}

void addFog(const FixedFragmentKey& key, std::string& out) {
    if (key.fog == kFogOff) {
        return;
    }
    // The vertex stage hands over a finished factor, not a distance; 1 leaves the colour unfogged
    // and 0 replaces it with the fog colour.
    if (key.fog == kFogVertex) {
        out += "    float fog = clamp(gl_FogFragCoord, 0.0, 1.0);\n";
    } else {
        // Per pixel: the eye distance w for perspective projections, the depth otherwise.
        out += "    float depth = ffp_fogTable.w > 0.5 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;\n";
        // Table modes are stored as kFogTable plus the D3DFOG value, so the difference is the
        // mode. Linear fog is the default: start 10, end 50 and depth 20 give 30 / 40 = 0.75.
        switch (key.fog - kFogTable) {
            case D3DFOG_EXP: out += "    float fog = exp(-ffp_fogTable.z * depth);\n"; break;
            case D3DFOG_EXP2: out += "    float fog = exp(-(ffp_fogTable.z * depth) * (ffp_fogTable.z * depth));\n"; break;
            default:
                // FOGSTART == FOGEND fogs everything fully.
                out += "    float fog = ffp_fogTable.y != ffp_fogTable.x\n"
                       "        ? (ffp_fogTable.y - depth) / (ffp_fogTable.y - ffp_fogTable.x) : 0.0;\n";
                break;
        }
        out += "    fog = clamp(fog, 0.0, 1.0);\n";
    }
    // Alpha is left out, so fog does not influence the alpha test that follows.
    out += "    current.rgb = mix(ffp_fogColor.rgb, current.rgb, fog);\n";
}

}  // namespace

// Builds the whole shader in the order it runs: stages, specular add, fog, alpha test, sRGB
// encoding. The same key gives the same text, as nothing but the key and constants goes into it.
std::string fixedFragmentSource(const FixedFragmentKey& key) {
    std::string out = kDeclarations;
    // The limit keeps the loops within kFixedStages even if the key asks for more.
    const int count = key.stageCount < kFixedStages ? key.stageCount : kFixedStages;
    for (int s = 0; s < count; ++s) {
        if (key.stages[s].texture != kTextureNone) {
            // sample spells this name out as ffp_sampler plus the stage number, so kSampler must
            // hold the same prefix or the shader will not compile.
            out += std::string("uniform ") + samplerType(key.stages[s].texture) + " " + fixed_names::kSampler +
                   number(s) + ";\n";
        }
    }
    // The cascade starts from the diffuse colour, so a key with no stages draws plain vertex
    // colours. temp starts at zero for a stage that reads it before one has written it.
    out += "void main() {\n"
           "    vec4 current = gl_Color;\n"
           "    vec4 temp = vec4(0.0);\n";
    for (int s = 0; s < count; ++s) {
        addStage(key, s, out);
    }
    // Added after the cascade, so textures do not darken the highlight, and before fog, so fog
    // covers it.
    if (key.specularAdd) {
        out += "    current.rgb = clamp(current.rgb + gl_SecondaryColor.rgb, 0.0, 1.0);\n";
    }
    addFog(key, out);
    if (const char* test = comparison(key.alphaFunc)) {
        // Alpha is rounded to a whole number on the reference's 0..255 scale, so that EQUAL and
        // NOTEQUAL can work: 0.5 becomes floor(128.0) = 128.
        out += "    float alpha8 = floor(current.a * 255.0 + 0.5);\n";
        out += std::string("    if (!(") + test + ")) discard;\n";
    }
    // Encoding comes last because the steps before it work on linear colour; fog mixed in
    // afterwards would blend encoded values. Alpha is not encoded.
    if (key.srgbWrite) {
        out += "    current.rgb = toSrgb(current.rgb);\n";
    }
    out += "    gl_FragColor = current;\n}\n";
    return out;
}

}  // namespace platform::d3d9
