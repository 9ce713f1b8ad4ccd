// The vertex half of the fixed-function pipeline: transform, lighting in
// camera space, texture coordinate generation and transforms, vertex fog,
// point size and the clip vertex, written as GLSL for one FixedVertexKey.
//
// Matrices are Direct3D's, uploaded row-major as they are, so GLSL's column
// reading makes `M * v` the row-vector product `v·M`.
#include <string>

#include "d3d9/pipeline/FixedFunctionKey.h"

namespace platform::d3d9 {

namespace {

// Inputs sit at fixed locations (FixedAttribute), so any linker binds them alike.
const char* kDeclarations = R"(#version 130
#extension GL_ARB_explicit_attrib_location : require
layout(location = 0) in vec4 ffp_position;
layout(location = 2) in vec4 ffp_diffuse;
layout(location = 3) in vec4 ffp_specular;
layout(location = 4) in float ffp_psize;
// World matrices 0..3 (vertex blending uses up to four), with the view.
uniform mat4 ffp_worldView[4];
uniform mat4 ffp_projection;      // with the change to GL's clip space
uniform mat3 ffp_normalMatrix[4]; // inverse transposes of the world-view rotation parts
uniform mat4 ffp_world[4];
uniform vec4 ffp_screen;       // pretransformed: 2/width, 2/height, viewport origin
uniform vec2 ffp_depth;        // pretransformed: z to GL depth
uniform mat4 ffp_textureMatrix[8];
uniform vec4 ffp_materialDiffuse;
uniform vec4 ffp_materialAmbient;
uniform vec4 ffp_materialSpecular;
uniform vec4 ffp_materialEmissive;
uniform float ffp_materialPower;
uniform vec4 ffp_globalAmbient;
uniform vec4 ffp_lightDiffuse[8];
uniform vec4 ffp_lightSpecular[8];
uniform vec4 ffp_lightAmbient[8];
uniform vec3 ffp_lightPosition[8];    // camera space
uniform vec3 ffp_lightDirection[8];   // camera space, normalised
uniform vec4 ffp_lightAttenuation[8]; // constant, linear, quadratic, range
uniform vec3 ffp_lightSpot[8];        // cos(theta / 2), cos(phi / 2), falloff
uniform vec3 ffp_fog;                 // start, end, density
uniform vec4 ffp_pointSize;           // size, minimum, maximum, viewport height
uniform vec3 ffp_pointScale;          // A, B, C
vec3 unit(vec3 v) { float l = length(v); return l > 0.0 ? v / l : vec3(0.0); }
)";

// Callers pass array indices and attribute set numbers here, and the digits go into the GLSL text
// as they are.
std::string number(int value) { return std::to_string(value); }

// A vertex set padded as Direct3D pads it for a texture transform: the first
// missing component is 1, the others 0.
std::string paddedSet(int set, int size) {
    std::string name = fixed_names::kTexCoordAttribute + number(set);
    // With two components given, (0.25, 0.5) becomes (0.25, 0.5, 1, 0). In the row-vector product
    // the 1 picks the matrix's third row, so that row acts as the translation of a 2D transform.
    // Size 0 means the vertex lacks the set, so the text must not name an attribute that is never
    // declared.
    switch (size) {
        case 0: return "vec4(0.0, 0.0, 0.0, 1.0)";
        case 1: return "vec4(" + name + ".x, 1.0, 0.0, 0.0)";
        case 2: return "vec4(" + name + ".xy, 1.0, 0.0)";
        case 3: return "vec4(" + name + ".xyz, 1.0)";
        default: return name;
    }
}

// Picks the GLSL expression for one material colour: a vertex colour, or the uniform named by the
// caller for every other source value.
std::string colorSource(uint8_t source, const char* material) {
    switch (source) {
        case D3DMCS_COLOR1: return "ffp_diffuse";
        case D3DMCS_COLOR2: return "ffp_specular";
        default: return material;
    }
}

// sum over the blended matrices of weight * (matrix[i] * value); matrix 0
// alone without vertex blending. The last weight makes the sum 1.
std::string blended(const FixedVertexKey& key, const char* matrix, const char* value) {
    // Without blending, placePosition declares no blend array, so the text must not mention it.
    if (key.vertexBlend == 0) {
        return std::string(matrix) + "[0] * " + value;
    }
    std::string sum;
    // The bound is inclusive because n stored weights blend n + 1 matrices. A vertexBlend of 1
    // gives blend[0] * (M[0] * v) + blend[1] * (M[1] * v). The uniform arrays hold four matrices,
    // so vertexBlend must not exceed 3.
    for (int i = 0; i <= key.vertexBlend; ++i) {
        sum += std::string(i > 0 ? " + " : "") + "blend[" + number(i) + "] * (" + matrix + "[" + number(i) + "] * " +
               value + ")";
    }
    return sum;
}

void placePosition(const FixedVertexKey& key, std::string& out) {
    if (key.pretransformed) {
        // Screen x, y and depth z as given; 1/rhw restores w for perspective-
        // correct interpolation.
        out += "    float w = ffp_position.w > 0.0 ? 1.0 / ffp_position.w : 1.0;\n"
               "    vec2 ndc = (ffp_position.xy - ffp_screen.zw) * ffp_screen.xy - 1.0;\n"
               "    gl_Position = vec4(ndc, ffp_position.z * ffp_depth.x + ffp_depth.y, 1.0) * w;\n"
               "    vec3 eye = vec3(0.0);\n";
        return;
    }
    if (key.vertexBlend != 0) {
        static const char* kComponent = "xyzw";
        out += "    float blend[4];\n    float rest = 1.0;\n";
        for (int i = 0; i < key.vertexBlend; ++i) {
            out += "    blend[" + number(i) + "] = ffp_blendweight." + kComponent[i] + ";\n"
                   "    rest -= blend[" + number(i) + "];\n";
        }
        out += "    blend[" + number(key.vertexBlend) + "] = rest;\n";
    }
    out += "    vec4 eye4 = " + blended(key, "ffp_worldView", "ffp_position") + ";\n" +
           // Camera space is homogeneous: a world matrix that is not affine
           // leaves a w to divide by before lighting.
           "    vec3 eye = eye4.xyz / (eye4.w != 0.0 ? eye4.w : 1.0);\n"
           "    gl_Position = ffp_projection * eye4;\n";
    if (key.clipPlanes != 0) {
        // User clip planes are given in world space: the legacy modelview stays
        // identity, so GL compares them with the world position.
        out += "    gl_ClipVertex = " + blended(key, "ffp_world", "ffp_position") + ";\n";
    }
}

// Declares normal in camera space for lighting and texture generation. It is declared on every
// path, so later text can name it without checking the key.
void computeNormal(const FixedVertexKey& key, std::string& out) {
    if (key.pretransformed || !key.hasNormal) {
        // A zero normal makes every dot product with a light direction 0, so a lit vertex without
        // a normal gets only emissive and ambient light.
        out += "    vec3 normal = vec3(0.0);\n";
        return;
    }
    // The same blend weights as for the position apply, each with its own inverse transpose, which
    // keeps normals perpendicular under uneven scaling.
    out += "    vec3 normal = " + blended(key, "ffp_normalMatrix", "ffp_normal") + ";\n";
    // Scaling in the world-view matrix changes the length of the normal, and with it the
    // brightness, unless the key asks for this step.
    if (key.normalizeNormals) {
        out += "    normal = normalize(normal);\n";
    }
}

// One light, unrolled: its contributions go into ambient, diffuse and
// specular sums.
void addLight(const FixedVertexKey& key, int index, std::string& out) {
    const std::string i = "[" + number(index) + "]";
    const uint8_t type = key.lightType[index];
    // The braces give each light its own scope, so names such as toLight and attenuation can
    // repeat when several lights are unrolled into one main.
    out += "    {\n";
    // A directional light has no position, so neither distance nor range weakens it. Its direction
    // points away from the light and is negated to point towards it.
    if (type == D3DLIGHT_DIRECTIONAL) {
        out += "        vec3 toLight = -ffp_lightDirection" + i + ";\n"
               "        float attenuation = 1.0;\n";
    } else {
        // Attenuation is zero beyond the range in k.w. Inside it, factors 1, 0, 0.01 at distance
        // 10 give 1 / (1 + 0 + 1) = 0.5. The 1e-6 floor avoids a division by zero when all three
        // factors are 0, and a vertex exactly at the light gets a fixed direction instead of 0 /
        // 0.
        out += "        vec3 offset = ffp_lightPosition" + i + " - eye;\n"
               "        float distance = length(offset);\n"
               "        vec3 toLight = distance > 0.0 ? offset / distance : vec3(0.0, 0.0, -1.0);\n"
               "        vec4 k = ffp_lightAttenuation" + i + ";\n"
               "        float attenuation = distance > k.w ? 0.0\n"
               "            : 1.0 / max(k.x + k.y * distance + k.z * distance * distance, 1e-6);\n";
        // rho is the cosine of the angle off the spot's axis, so larger means closer to the
        // centre. With an inner cosine of 0.9, an outer one of 0.5 and falloff 1, a rho of 0.7
        // gives 0.2 / 0.4 = 0.5. At or below the outer cosine there is no light, and above the
        // inner one the attenuation stays as it was.
        if (type == D3DLIGHT_SPOT) {
            out += "        vec3 spot = ffp_lightSpot" + i + ";\n"
                   "        float rho = dot(-ffp_lightDirection" + i + ", toLight);\n"
                   "        if (rho <= spot.y) attenuation = 0.0;\n"
                   "        else if (rho <= spot.x)\n"
                   "            attenuation *= pow((rho - spot.y) / max(spot.x - spot.y, 1e-6), spot.z);\n";
        }
    }
    // Ambient light ignores the normal but is still weakened by distance and cone. Diffuse light
    // is also scaled by the cosine, held at 0 for surfaces facing away.
    out += "        float lambert = max(dot(normal, toLight), 0.0);\n"
           "        ambientSum += ffp_lightAmbient" + i + ".rgb * attenuation;\n"
           "        diffuseSum += ffp_lightDiffuse" + i + ".rgb * (lambert * attenuation);\n";
    if (key.specular) {
        // pow(0, 0) is undefined in GLSL: the base stays above zero, so a
        // power of 0 gives the full highlight wherever the light reaches.
        std::string viewer = key.localViewer ? "unit(-eye)" : "vec3(0.0, 0.0, -1.0)";
        // Surfaces turned away from the light get no highlight, even where the halfway vector
        // would still give one. Without a local viewer, the direction to the eye is the constant
        // -z, as Direct3D's camera looks along +z.
        out += "        if (lambert > 0.0) {\n"
               "            vec3 halfway = unit(toLight + " + viewer + ");\n"
               "            specularSum += ffp_lightSpecular" + i +
               ".rgb * (pow(max(dot(normal, halfway), 1e-20), ffp_materialPower) * attenuation);\n"
               "        }\n";
    }
    out += "    }\n";
}

// Writes the two vertex colours. computeFog may read the secondary alpha back as a fog factor, so
// this step must run before it.
void computeColors(const FixedVertexKey& key, std::string& out) {
    // Unlit and pretransformed vertices pass both colours through unclamped, including the
    // specular alpha.
    if (!key.lighting || key.pretransformed) {
        out += "    gl_FrontColor = ffp_diffuse;\n"
               "    gl_FrontSecondaryColor = ffp_specular;\n";
        return;
    }
    out += "    vec3 ambientSum = vec3(0.0);\n"
           "    vec3 diffuseSum = vec3(0.0);\n"
           "    vec3 specularSum = vec3(0.0);\n";
    // The second bound keeps the index inside the eight-element light arrays that the declarations
    // give the shader.
    for (int light = 0; light < key.lightCount && light < kFixedLights; ++light) {
        addLight(key, light, out);
    }
    // Light sums are gathered first and multiplied by the material once, so each material colour
    // may come from a vertex colour. The output alpha is the diffuse material's alone; lights do
    // not change it. The highlight goes to the secondary colour and is not added to the first.
    out += "    vec4 materialDiffuse = " + colorSource(key.diffuseSource, "ffp_materialDiffuse") + ";\n" +
           "    vec4 materialAmbient = " + colorSource(key.ambientSource, "ffp_materialAmbient") + ";\n" +
           "    vec4 materialSpecular = " + colorSource(key.specularSource, "ffp_materialSpecular") + ";\n" +
           "    vec4 materialEmissive = " + colorSource(key.emissiveSource, "ffp_materialEmissive") + ";\n" +
           "    vec3 lit = materialEmissive.rgb + materialAmbient.rgb * (ffp_globalAmbient.rgb + ambientSum)\n"
           "        + materialDiffuse.rgb * diffuseSum;\n"
           "    gl_FrontColor = vec4(clamp(lit, 0.0, 1.0), clamp(materialDiffuse.a, 0.0, 1.0));\n"
           "    gl_FrontSecondaryColor = vec4(clamp(materialSpecular.rgb * specularSum, 0.0, 1.0),\n"
           "                                  clamp(materialSpecular.a, 0.0, 1.0));\n";
}

// The coordinate a generation mode gives, before the transform.
std::string generated(const FixedVertexKey& key, int stage) {
    switch (key.texGen[stage]) {
        case D3DTSS_TCI_CAMERASPACENORMAL >> 16: return "vec4(unit(normal), 1.0)";
        case D3DTSS_TCI_CAMERASPACEPOSITION >> 16: return "vec4(eye, 1.0)";
        case D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16: return "vec4(reflection, 1.0)";
        case D3DTSS_TCI_SPHEREMAP >> 16: return "sphere";
        default: {
            // The mask keeps the set number within 0 to 7, so an index of 9 reads set 1.
            int set = key.texCoordIndex[stage] & 7;
            int size = key.texCoordSize[set];
            if (key.texTransform[stage] != 0) {
                return paddedSet(set, size);
            }
            // Without a transform the attribute is used as GL delivers it, with missing components
            // filled as 0, 0, 1. Only a transform needs Direct3D's own padding.
            return size == 0 ? std::string("vec4(0.0, 0.0, 0.0, 1.0)") : fixed_names::kTexCoordAttribute + number(set);
        }
    }
}

void computeTexCoords(const FixedVertexKey& key, std::string& out) {
    bool reflects = false;
    bool sphere = false;
    // This first pass finds which shared vectors the stages need, so each is declared once however
    // many stages use it, and not at all when none does.
    for (int stage = 0; stage < key.texCoordOutputs; ++stage) {
        reflects |= key.texGen[stage] == D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR >> 16;
        sphere |= key.texGen[stage] == D3DTSS_TCI_SPHEREMAP >> 16;
    }
    // Sphere mapping is computed from the reflection vector, so it needs that declaration too.
    if (reflects || sphere) {
        // The ray from the eye to the vertex reflected about the normal; it
        // always starts at the eye (LOCALVIEWER is the highlight's only).
        out += "    vec3 reflection = reflect(unit(eye), unit(normal));\n";
    }
    if (sphere) {
        // Maps the reflected ray to a place in the sphere image. A reflection of (0, 0, 1) gives m
        // = 4 and the centre (0.5, 0.5); (1, 0, 0) gives m of about 2.83 and u of about 0.85.
        out += "    float m = 2.0 * sqrt(reflection.x * reflection.x + reflection.y * reflection.y\n"
               "                         + (reflection.z + 1.0) * (reflection.z + 1.0));\n"
               "    vec4 sphere = vec4(reflection.x / m + 0.5, reflection.y / m + 0.5, 0.0, 1.0);\n";
    }
    for (int stage = 0; stage < key.texCoordOutputs; ++stage) {
        std::string value = generated(key, stage);
        // The matrix is chosen by stage, not by vertex set, so two stages can read one set and
        // transform it differently.
        if (key.texTransform[stage] != 0) {
            value = "ffp_textureMatrix[" + number(stage) + "] * " + value;
        }
        out += "    gl_TexCoord[" + number(stage) + "] = " + value + ";\n";
    }
}

void computeFog(const FixedVertexKey& key, std::string& out) {
    if (key.vertexFog == D3DFOG_NONE || key.pretransformed) {
        // The vertex brings its own fog factor in the specular alpha.
        out += "    gl_FogFragCoord = gl_FrontSecondaryColor.a;\n";
        return;
    }
    out += std::string("    float fogDistance = ") + (key.rangeFog ? "length(eye)" : "abs(eye.z)") + ";\n";
    switch (key.vertexFog) {
        case D3DFOG_EXP: out += "    float fog = exp(-ffp_fog.z * fogDistance);\n"; break;
        case D3DFOG_EXP2:
            out += "    float fog = exp(-(ffp_fog.z * fogDistance) * (ffp_fog.z * fogDistance));\n";
            break;
        default:
            // FOGSTART == FOGEND fogs everything fully.
            out += "    float fog = ffp_fog.y != ffp_fog.x ? (ffp_fog.y - fogDistance) / (ffp_fog.y - ffp_fog.x) : 0.0;\n";
            break;
    }
    out += "    gl_FogFragCoord = clamp(fog, 0.0, 1.0);\n";
}

void computePointSize(const FixedVertexKey& key, std::string& out) {
    out += std::string("    float pointSize = ") + (key.hasPointSize ? "ffp_psize" : "ffp_pointSize.x") + ";\n";
    // The scaled size is size * height * sqrt(1 / (A + B*d + C*d*d)). A size of 1 on a 480 high
    // viewport with A = B = 0 and C = 1 gives 48 at distance 10. The small floor guards against
    // all three factors being 0.
    if (key.pointScale && !key.pretransformed) {
        out += "    float eyeDistance = length(eye);\n"
               "    pointSize *= ffp_pointSize.w * sqrt(1.0 / max(ffp_pointScale.x + ffp_pointScale.y * eyeDistance\n"
               "                                 + ffp_pointScale.z * eyeDistance * eyeDistance, 1e-12));\n";
    }
    // The minimum is applied last, so it wins if it is larger than the maximum.
    out += "    gl_PointSize = max(min(pointSize, ffp_pointSize.z), ffp_pointSize.y);\n";
}

}  // namespace

// Pretransformed vertices hand the elements no fixed-function input reads on
// to a pixel shader's inputs of the same usage, under the names the
// translated shaders give them (fog goes in gl_FogFragCoord, as there).
void declarePassedElements(const FixedVertexKey& key, std::string& out) {
    if (key.passedCount == 0) {
        out += "layout(location = " + number(kAttributeNormal) + ") in vec3 ffp_normal;\n" +
               "layout(location = " + number(kAttributeBlendWeight) + ") in vec4 ffp_blendweight;\n";
        return;
    }
    for (int i = 0; i < key.passedCount && i < kPassedElements; ++i) {
        out += "layout(location = " + number(kPassedLocations[i]) + ") in vec4 ffp_passed" + number(i) + ";\n";
        if (key.passedUsage[i] != D3DDECLUSAGE_FOG) {
            out += "out vec4 io_" + number(key.passedUsage[i]) + "_" + number(key.passedIndex[i]) + ";\n";
        }
    }
}

void passElements(const FixedVertexKey& key, std::string& out) {
    for (int i = 0; i < key.passedCount && i < kPassedElements; ++i) {
        const std::string value = "ffp_passed" + number(i);
        if (key.passedUsage[i] == D3DDECLUSAGE_FOG) {
            out += "    gl_FogFragCoord = " + value + ".x;\n";
        } else {
            out += "    io_" + number(key.passedUsage[i]) + "_" + number(key.passedIndex[i]) + " = " + value + ";\n";
        }
    }
}

std::string fixedVertexSource(const FixedVertexKey& key) {
    std::string out = kDeclarations;
    declarePassedElements(key, out);
    for (int set = 0; set < kFixedStages; ++set) {
        if (key.texCoordSize[set] != 0) {
            out += "layout(location = " + number(kAttributeTexCoord0 + set) + ") in vec4 " +
                   fixed_names::kTexCoordAttribute + number(set) + ";\n";
        }
    }
    out += "void main() {\n";
    placePosition(key, out);
    computeNormal(key, out);
    computeColors(key, out);
    computeTexCoords(key, out);
    computeFog(key, out);
    computePointSize(key, out);
    passElements(key, out);
    out += "}\n";
    return out;
}

}  // namespace platform::d3d9
