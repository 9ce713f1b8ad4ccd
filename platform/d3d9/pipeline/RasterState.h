// The render states that are GL state rather than shader code: depth,
// stencil, blending, colour masks, culling, fill mode, depth bias, scissor,
// user clip planes, point sprites and shading. Each group remembers the
// Direct3D values it last gave GL and calls GL only when they differ
// (platform-internal).
#pragma once

#include <cstdint>

#include "d3d9/device/RecordedState.h"

namespace platform::d3d9 {

// What the draw and its target add to the recorded state.
struct DrawSetup {
    bool targetHasDepth = true;
    bool targetHasStencil = true;
    int depthBits = 24;
    bool pretransformed = false;  // the vertices are POSITIONT
    bool vertexShader = false;    // clip planes are in clip space
    bool vertexPointSize = true;  // the vertex half writes gl_PointSize
    uint8_t colorOutputs = 1;     // the colour targets the fragment half writes
    bool clampVertexColors = true;  // false after a vs_3_0: its colours reach the pixels unclamped
};

class RasterState {
public:
    // Brings GL's state in line with the record for the next draw.
    void apply(const RecordedState& state, const DrawSetup& setup);
    // Something else (Clear, StretchRect) changed masks, scissor or other
    // GL state: everything is given to GL again on the next apply.
    void invalidate() { valid = false; }

private:
    struct Depth {
        DWORD enable, write, func, clampDepth;
    };
    struct Stencil {
        DWORD enable, fail, zfail, pass, func, ref, mask, writeMask;
        DWORD twoSided, ccwFail, ccwZfail, ccwPass, ccwFunc;
    };
    struct Blend {
        DWORD enable, source, destination, op, separate, sourceAlpha, destinationAlpha, opAlpha, factor;
    };
    struct Raster {
        DWORD cull, fill, shade, bias, slopeBias, depthBits, scissorTest, pointSprite;
        DWORD programPointSize, pointSize;  // shaders without PSIZE draw POINTSIZE
        DWORD clampVertexColors;
        DWORD masks[4];
        RECT scissor;
    };
    struct Clipping {
        DWORD planes;  // enabled planes, 0 when clipping is off
        DWORD vertexShader;
        Version planeVersion, viewportVersion;
    };

    void applyDepth(const Depth& next);
    void applyStencil(const Stencil& next);
    void applyBlend(const Blend& next);
    void applyRaster(const Raster& next);
    void applyClipping(const Clipping& next, const RecordedState& state);

    bool valid = false;
    Depth depth{};
    Stencil stencil{};
    Blend blend{};
    Raster raster{};
    Clipping clipping{};
};

}  // namespace platform::d3d9
