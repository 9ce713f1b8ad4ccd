/*
 * Turns recorded lights, material and render states into camera-space data and lights single
 * vertices with it on the CPU. Constructing VertexLighting runs cameraLight on the enabled lights
 * and settles where each material colour comes from; light() then reads only that snapshot, so
 * later state changes need a new object. The arithmetic mirrors the GLSL written by addLight and
 * computeColors in the vertex source generator, so a change to a formula, guard or clamp here
 * belongs there too. Positions and normals must already be in camera space when they reach
 * light().
 */
#include "d3d9/pipeline/Lighting.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/pipeline/FixedFunctionKey.h"

namespace platform::d3d9 {

namespace {

using Float3 = std::array<float, 3>;

Float4 colorValue(const D3DCOLORVALUE& c) { return {c.r, c.g, c.b, c.a}; }

// Unpacks alpha, red, green, blue from the high byte down into r, g, b, a order: 0x80FF4000
// becomes about {1.0, 0.251, 0.0, 0.502}.
Float4 colorOf(D3DCOLOR color) {
    return {float((color >> 16) & 0xff) / 255.0f, float((color >> 8) & 0xff) / 255.0f, float(color & 0xff) / 255.0f,
            float(color >> 24) / 255.0f};
}

float dot(const Float3& a, const Float3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// A zero vector stays zero instead of becoming NaN, so later dot products with it give 0.
Float3 unit(const Float3& v) {
    const float length = std::sqrt(dot(v, v));
    return length > 0.0f ? Float3{v[0] / length, v[1] / length, v[2] / length} : Float3{};
}

}  // namespace

uint8_t materialColorSource(DWORD source, bool colorVertex, bool vertexDiffuse, bool vertexSpecular) {
    if (!colorVertex || (source == D3DMCS_COLOR1 && !vertexDiffuse) || (source == D3DMCS_COLOR2 && !vertexSpecular)) {
        return D3DMCS_MATERIAL;
    }
    // Values above COLOR2 also fall back to the material, which keeps the narrowing to uint8_t
    // from wrapping a large value into a valid one.
    return source <= D3DMCS_COLOR2 ? uint8_t(source) : uint8_t(D3DMCS_MATERIAL);
}

CameraLight cameraLight(const D3DLIGHT9& l, const D3DMATRIX& v) {
    CameraLight out;
    out.type = l.Type == D3DLIGHT_POINT || l.Type == D3DLIGHT_SPOT ? DWORD(l.Type) : DWORD(D3DLIGHT_DIRECTIONAL);
    out.diffuse = colorValue(l.Diffuse);
    out.specular = colorValue(l.Specular);
    out.ambient = colorValue(l.Ambient);
    const D3DVECTOR& p = l.Position;
    // Row vector times view with w taken as 1, so the fourth row adds the translation. The
    // direction below leaves that row out, since moving the camera must not turn a light.
    out.position = {p.x * v._11 + p.y * v._21 + p.z * v._31 + v._41, p.x * v._12 + p.y * v._22 + p.z * v._32 + v._42,
                    p.x * v._13 + p.y * v._23 + p.z * v._33 + v._43};
    const D3DVECTOR& d = l.Direction;
    out.direction = unit({d.x * v._11 + d.y * v._21 + d.z * v._31, d.x * v._12 + d.y * v._22 + d.z * v._32,
                          d.x * v._13 + d.y * v._23 + d.z * v._33});
    out.attenuation = {l.Attenuation0, l.Attenuation1, l.Attenuation2, l.Range};
    // Cosines of half angles let light() compare against a dot product without acos. A wider cone
    // has a smaller cosine: theta 60 and phi 90 degrees give about 0.866 and 0.707.
    out.spot = {std::cos(l.Theta * 0.5f), std::cos(l.Phi * 0.5f), l.Falloff};
    return out;
}

void normalMatrix(const D3DMATRIX& m, float out[9]) {
    const float a = m._11, b = m._12, c = m._13, d = m._21, e = m._22, f = m._23, g = m._31, h = m._32, i = m._33;
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    // A matrix with almost no volume has no usable inverse; dividing by 1 keeps the cofactors
    // finite. Otherwise a scale of 2 along x gives det 2 and the diagonal 0.5, 1, 1.
    if (std::fabs(det) < 1e-20f) {
        det = 1.0f;
    }
    const float s = 1.0f / det;
    // inverse = adjugate / det; its transpose is the cofactor matrix / det.
    const float cofactor[9] = {A,
                               B,
                               C,
                               -(b * i - c * h),
                               a * i - c * g,
                               -(a * h - b * g),
                               b * f - c * e,
                               -(a * f - c * d),
                               a * e - b * d};
    for (int k = 0; k < 9; ++k) {
        out[k] = cofactor[k] * s;
    }
}

VertexLighting::VertexLighting(const RecordedState& state, bool vertexDiffuse, bool vertexSpecular)
    : globalAmbient(colorOf(state.renderStates[D3DRS_AMBIENT])), material(state.material) {
    for (const auto& [index, recorded] : state.lights) {
        // Enabled lights beyond kFixedLights are dropped, in the order the container yields them;
        // disabled ones take no slot.
        if (recorded.enabled && lights.size() < size_t(kFixedLights)) {
            lights.push_back(cameraLight(recorded.light, state.view));
        }
    }
    const auto& rs = state.renderStates;
    const bool colorVertex = rs[D3DRS_COLORVERTEX] != FALSE;
    diffuseSource = materialColorSource(rs[D3DRS_DIFFUSEMATERIALSOURCE], colorVertex, vertexDiffuse, vertexSpecular);
    ambientSource = materialColorSource(rs[D3DRS_AMBIENTMATERIALSOURCE], colorVertex, vertexDiffuse, vertexSpecular);
    specularSource = materialColorSource(rs[D3DRS_SPECULARMATERIALSOURCE], colorVertex, vertexDiffuse, vertexSpecular);
    emissiveSource = materialColorSource(rs[D3DRS_EMISSIVEMATERIALSOURCE], colorVertex, vertexDiffuse, vertexSpecular);
    specularOn = rs[D3DRS_SPECULARENABLE] != FALSE;
    localViewer = rs[D3DRS_LOCALVIEWER] != FALSE;
    normalize = rs[D3DRS_NORMALIZENORMALS] != FALSE;
}

Float4 VertexLighting::source(DWORD from, const Float4& materialColor, const Float4& diffuse,
                              const Float4& specular) const {
    return from == D3DMCS_COLOR1 ? diffuse : from == D3DMCS_COLOR2 ? specular : materialColor;
}

LitColors VertexLighting::light(const Float3& eye, Float3 normal, const Float4& diffuse, const Float4& specular) const {
    if (normalize) {
        // Without this step a scaled normal scales the result: one of length 2 doubles the lambert
        // term before the final clamp.
        normal = unit(normal);
    }
    Float3 ambientSum{}, diffuseSum{}, specularSum{};
    for (const CameraLight& l : lights) {
        // A light's direction points away from it, so it is negated to face the light. Point and
        // spot lights replace this value below.
        Float3 toLight{-l.direction[0], -l.direction[1], -l.direction[2]};
        float attenuation = 1.0f;
        if (l.type != D3DLIGHT_DIRECTIONAL) {
            const Float3 offset{l.position[0] - eye[0], l.position[1] - eye[1], l.position[2] - eye[2]};
            const float distance = std::sqrt(dot(offset, offset));
            toLight = distance > 0.0f ? Float3{offset[0] / distance, offset[1] / distance, offset[2] / distance}
                                      : Float3{0.0f, 0.0f, -1.0f};
            const Float4& k = l.attenuation;
            // Past the range the light gives nothing, its ambient included. The floor of 1e-6
            // prevents division by zero when all factors are 0. With factors 1, 0, 0.25 and
            // distance 2 the result is 1 / (1 + 1) = 0.5.
            attenuation = distance > k[3] ? 0.0f
                                          : 1.0f / std::max(k[0] + k[1] * distance + k[2] * distance * distance, 1e-6f);
            if (l.type == D3DLIGHT_SPOT) {
                const float rho = -dot(l.direction, toLight);
                if (rho <= l.spot[1]) {
                    attenuation = 0.0f;
                } else if (rho <= l.spot[0]) {
                    // Between the cones the light fades from 1 at the inner edge to 0 at the
                    // outer. With cosines 0.866 and 0.707, rho 0.8 and falloff 1, the factor is
                    // about 0.58.
                    attenuation *= std::pow((rho - l.spot[1]) / std::max(l.spot[0] - l.spot[1], 1e-6f), l.spot[2]);
                }
            }
        }
        const float lambert = std::max(dot(normal, toLight), 0.0f);
        for (int c = 0; c < 3; ++c) {
            ambientSum[c] += l.ambient[c] * attenuation;
            diffuseSum[c] += l.diffuse[c] * lambert * attenuation;
        }
        // Surfaces facing away get no highlight, even where the halfway vector would still yield
        // one.
        if (specularOn && lambert > 0.0f) {
            // Camera space looks along +z, so the fixed viewer direction is -z; with localViewer
            // it runs from the vertex to the origin.
            const Float3 viewer = localViewer ? unit({-eye[0], -eye[1], -eye[2]}) : Float3{0.0f, 0.0f, -1.0f};
            const Float3 halfway = unit({toLight[0] + viewer[0], toLight[1] + viewer[1], toLight[2] + viewer[2]});
            const float highlight = std::pow(std::max(dot(normal, halfway), 1e-20f), material.Power) * attenuation;
            for (int c = 0; c < 3; ++c) {
                specularSum[c] += l.specular[c] * highlight;
            }
        }
    }
    const Float4 materialDiffuse = source(diffuseSource, colorValue(material.Diffuse), diffuse, specular);
    const Float4 materialAmbient = source(ambientSource, colorValue(material.Ambient), diffuse, specular);
    const Float4 materialSpecular = source(specularSource, colorValue(material.Specular), diffuse, specular);
    const Float4 materialEmissive = source(emissiveSource, colorValue(material.Emissive), diffuse, specular);
    LitColors out;
    for (int c = 0; c < 3; ++c) {
        // Global ambient joins once, outside the light loop, so neither distance nor cone weakens
        // it. Sums stay unclamped until here, so several bright lights saturate together.
        const float lit = materialEmissive[c] + materialAmbient[c] * (globalAmbient[c] + ambientSum[c]) +
                          materialDiffuse[c] * diffuseSum[c];
        out.diffuse[c] = std::clamp(lit, 0.0f, 1.0f);
        out.specular[c] = std::clamp(materialSpecular[c] * specularSum[c], 0.0f, 1.0f);
    }
    // Alpha comes from the chosen diffuse source alone; lights don't affect it.
    out.diffuse[3] = std::clamp(materialDiffuse[3], 0.0f, 1.0f);
    out.specular[3] = std::clamp(materialSpecular[3], 0.0f, 1.0f);
    return out;
}

}  // namespace platform::d3d9
