// Mesh: the generated shapes of the "object" effect (a torus knot and a
// plain torus), as positions, normals, texture coordinates and 16-bit
// triangle indices.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "KernelInterface.h"

namespace tarvine::fx {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    float u, v;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

inline Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector3 cross(Vector3 a, Vector3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vector3 normalise(Vector3 a) {
    float length = std::sqrt(dot(a, a));
    return length > 0.0f ? a * (1.0f / length) : Vector3{0, 0, 1};
}

// A tube of the given radius around a closed curve, with `around` segments
// round the tube and `along` segments along the curve. p and q wind the knot
// (p 2, q 3 makes a trefoil); q 0 gives a plain torus.
inline Mesh makeKnot(int p, int q, float tubeRadius, int along, int around) {
    auto curve = [&](float t) {
        if (q == 0) return Vector3{std::cos(t), std::sin(t), 0.0f};
        float r = 0.6f + 0.3f * std::cos(static_cast<float>(q) * t);
        return Vector3{r * std::cos(static_cast<float>(p) * t), r * std::sin(static_cast<float>(p) * t),
                       0.3f * std::sin(static_cast<float>(q) * t)};
    };
    const float tau = 6.2831853f;
    Mesh mesh;
    for (int i = 0; i <= along; ++i) {
        float t = tau * static_cast<float>(i) / static_cast<float>(along);
        Vector3 centre = curve(t);
        Vector3 tangent = normalise(curve(t + 0.001f) - centre);
        Vector3 side = normalise(cross(tangent, Vector3{0, 0, 1}));
        Vector3 up = cross(side, tangent);
        for (int j = 0; j <= around; ++j) {
            float a = tau * static_cast<float>(j) / static_cast<float>(around);
            Vector3 normal = side * std::cos(a) + up * std::sin(a);
            mesh.vertices.push_back({centre + normal * tubeRadius, normal,
                                     static_cast<float>(i) / static_cast<float>(along) * 8.0f,
                                     static_cast<float>(j) / static_cast<float>(around)});
        }
    }
    for (int i = 0; i < along; ++i) {
        for (int j = 0; j < around; ++j) {
            auto index = [&](int a, int b) { return static_cast<uint16_t>(a * (around + 1) + b); };
            mesh.indices.insert(mesh.indices.end(), {index(i, j), index(i + 1, j), index(i, j + 1),
                                                     index(i, j + 1), index(i + 1, j), index(i + 1, j + 1)});
        }
    }
    return mesh;
}

}  // namespace tarvine::fx
