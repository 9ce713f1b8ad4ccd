// Fixed-function lighting on the CPU side: the lights as the vertex stage
// takes them (in camera space), how normals go to camera space, and one
// vertex lit the way the generated vertex half lights it, for the calls
// that light on the CPU (ProcessVertices) (platform-internal).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "d3d9.h"
#include "d3d9/device/RecordedState.h"

namespace platform::d3d9 {

using Float4 = std::array<float, 4>;

struct CameraLight {
    DWORD type = D3DLIGHT_DIRECTIONAL;  // POINT, SPOT, or DIRECTIONAL for any other
    Float4 diffuse{}, specular{}, ambient{};
    std::array<float, 3> position{};   // moved by the view
    std::array<float, 3> direction{};  // turned by the view, normalised
    Float4 attenuation{};              // constant, linear, quadratic, range
    std::array<float, 3> spot{};       // cos(theta / 2), cos(phi / 2), falloff
};

CameraLight cameraLight(const D3DLIGHT9& light, const D3DMATRIX& view);

// The transpose of the inverse of m's upper 3 x 3, as a row-major 3 x 3
// for row vectors: how normals go to camera space.
void normalMatrix(const D3DMATRIX& m, float out[9]);

// Where a material colour comes from (D3DMCS_*): the vertex's colour the
// source names when COLORVERTEX is on and the vertex has it, else the material.
uint8_t materialColorSource(DWORD source, bool colorVertex, bool vertexDiffuse, bool vertexSpecular);

// A lit vertex's colours: diffuse (emissive, ambient and diffuse terms) and
// specular, each saturated.
struct LitColors {
    Float4 diffuse{}, specular{};
};

// Everything of the state the lighting of a vertex reads, gathered once.
class VertexLighting {
public:
    // vertexDiffuse/vertexSpecular: whether the vertices bring those colours.
    VertexLighting(const RecordedState& state, bool vertexDiffuse, bool vertexSpecular);
    // eye: the position in camera space; normal: in camera space (normalised
    // here when NORMALIZENORMALS says so).
    LitColors light(const std::array<float, 3>& eye, std::array<float, 3> normal, const Float4& diffuse,
                    const Float4& specular) const;

private:
    Float4 source(DWORD from, const Float4& material, const Float4& diffuse, const Float4& specular) const;

    std::vector<CameraLight> lights;
    Float4 globalAmbient{};
    D3DMATERIAL9 material{};
    DWORD diffuseSource, ambientSource, specularSource, emissiveSource;
    bool specularOn, localViewer, normalize;
};

}  // namespace platform::d3d9
