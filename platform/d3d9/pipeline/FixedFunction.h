// The fixed-function pipeline of Direct3D 9 as GLSL programs: one program per
// combination of vertex kind, texture stage 0 operations, alpha test and
// shading mode, compiled on first use and kept (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "d3d9.h"

namespace platform::d3d9 {

// What selects a program. Stage operations and arguments keep their D3D values.
struct PipelineKey {
    bool pretransformed = false;
    bool textured = false;
    bool flatShading = false;
    DWORD colorOp = D3DTOP_MODULATE;
    DWORD colorArg1 = D3DTA_TEXTURE;
    DWORD colorArg2 = D3DTA_CURRENT;
    DWORD alphaOp = D3DTOP_SELECTARG1;
    DWORD alphaArg1 = D3DTA_TEXTURE;
    DWORD alphaArg2 = D3DTA_CURRENT;
    DWORD alphaFunc = D3DCMP_ALWAYS;  // ALWAYS when the alpha test is off

    uint64_t packed() const;
};

// Vertex attribute locations every program shares.
enum : GLuint { kPositionAttribute = 0, kDiffuseAttribute = 1, kTexCoordAttribute = 2 };

struct Program {
    GLuint name = 0;
    GLint transform = -1;  // mat4: world * view * projection * GL fix-up
    GLint screen = -1;     // vec4: pretransformed x, y to NDC
    GLint depth = -1;      // vec2: pretransformed z to NDC
    GLint alphaRef = -1;   // float, 0..255
    GLint factor = -1;     // vec4: D3DRS_TEXTUREFACTOR
    // Which device state the uniforms last received, by version number.
    uint64_t transformVersion = 0;
    uint64_t viewportVersion = 0;
    uint64_t alphaRefVersion = 0;
    uint64_t factorVersion = 0;
};

class ProgramCache {
public:
    ProgramCache() = default;
    ProgramCache(const ProgramCache&) = delete;
    ProgramCache& operator=(const ProgramCache&) = delete;
    // GL names are freed with the context; nothing to do here.
    ~ProgramCache() = default;

    // The program for the key, or null when it does not compile.
    Program* get(const PipelineKey& key);

private:
    std::unordered_map<uint64_t, std::unique_ptr<Program>> programs;
};

}  // namespace platform::d3d9
