/*
 * Turns the recorded Direct3D render states into GL calls before a draw. apply() builds one plain
 * struct of Direct3D values for each of five groups (depth, stencil, blend, raster, clipping) and
 * hands it to that group's method, which returns early when the struct equals the one it last
 * sent. The shared flag valid overrides that comparison: while it is false every group is sent
 * again, and apply() sets it only after the last group. The GL context must be current when
 * apply() runs.
 */
#include "d3d9/pipeline/RasterState.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "d3d9/pipeline/ClipSpace.h"
#include "d3d9/pipeline/StateTranslation.h"

namespace platform::d3d9 {

namespace {

// Compares raw bytes, so T must be a plain struct without padding, filled from a zeroed or fully
// listed initialiser; stray padding bytes would make equal states look different. Floats are held
// as their DWORD bits, so a NaN equals itself here and does not force a resend.
template <typename T>
bool differs(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) != 0;
}

void enable(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

}  // namespace

void RasterState::apply(const RecordedState& state, const DrawSetup& setup) {
    const auto& rs = state.renderStates;
    if (!valid) {
        // Once per context: sprites replace every unit's coordinates, with
        // v = 0 at the top of the sprite on the device's top-down rows.
        for (GLenum unit = 0; unit < GLenum(8); ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glTexEnvi(GL_POINT_SPRITE, GL_COORD_REPLACE, GL_TRUE);
        }
        // The loop leaves unit 7 active, so unit 0 is selected again for texture calls that
        // follow.
        glActiveTexture(GL_TEXTURE0);
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    }

    // A target without a depth buffer turns both the test and the writes off, whatever the
    // recorded states ask for.
    const bool depthOn = rs[D3DRS_ZENABLE] != D3DZB_FALSE && setup.targetHasDepth;
    // Pretransformed vertices are never clipped in depth (the device has no
    // CLIPTLVERTS): their depth is clamped to the range instead, whatever the
    // depth test and CLIPPING say. Other vertices are always clipped at the
    // near and far planes.
    const bool clampDepth = setup.pretransformed;
    applyDepth({depthOn, rs[D3DRS_ZWRITEENABLE] != FALSE && setup.targetHasDepth, rs[D3DRS_ZFUNC], clampDepth});

    const bool stencilOn = rs[D3DRS_STENCILENABLE] != FALSE && setup.targetHasStencil;
    applyStencil({stencilOn, rs[D3DRS_STENCILFAIL], rs[D3DRS_STENCILZFAIL], rs[D3DRS_STENCILPASS],
                  rs[D3DRS_STENCILFUNC], rs[D3DRS_STENCILREF], rs[D3DRS_STENCILMASK], rs[D3DRS_STENCILWRITEMASK],
                  rs[D3DRS_TWOSIDEDSTENCILMODE] != FALSE, rs[D3DRS_CCW_STENCILFAIL], rs[D3DRS_CCW_STENCILZFAIL],
                  rs[D3DRS_CCW_STENCILPASS], rs[D3DRS_CCW_STENCILFUNC]});

    // With separate alpha blending off, the alpha fields copy the colour ones. Alpha then blends
    // like colour, and changes to the ignored alpha states do not make the group differ.
    const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE;
    applyBlend({rs[D3DRS_ALPHABLENDENABLE] != FALSE, rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], rs[D3DRS_BLENDOP],
                separate, separate ? rs[D3DRS_SRCBLENDALPHA] : rs[D3DRS_SRCBLEND],
                separate ? rs[D3DRS_DESTBLENDALPHA] : rs[D3DRS_DESTBLEND],
                separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP], rs[D3DRS_BLENDFACTOR]});

    Raster next{};
    next.cull = rs[D3DRS_CULLMODE];
    next.fill = rs[D3DRS_FILLMODE];
    next.shade = rs[D3DRS_SHADEMODE];
    next.bias = rs[D3DRS_DEPTHBIAS];
    next.slopeBias = rs[D3DRS_SLOPESCALEDEPTHBIAS];
    next.depthBits = DWORD(setup.depthBits);
    next.scissorTest = rs[D3DRS_SCISSORTESTENABLE] != FALSE;
    next.pointSprite = rs[D3DRS_POINTSPRITEENABLE] != FALSE;
    next.programPointSize = setup.vertexPointSize;
    next.pointSize = rs[D3DRS_POINTSIZE];
    next.clampVertexColors = setup.clampVertexColors;
    // Targets the fragment half does not write keep their pixels (GL
    // would give them gl_FragColor, or leave them undefined).
    const DWORD writeStates[4] = {D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
                                  D3DRS_COLORWRITEENABLE3};
    // Bit i of colorOutputs decides whether target i takes its recorded write mask or 0. For
    // example, colorOutputs 5 (binary 101) keeps the masks of targets 0 and 2 and blocks writes to
    // 1 and 3.
    for (int i = 0; i < 4; ++i) {
        next.masks[i] = (setup.colorOutputs >> i) & 1 ? rs[writeStates[i]] : 0;
    }
    // While the scissor test is off the rectangle is stored as zeros, so moving an unused scissor
    // does not resend the whole raster group.
    next.scissor = next.scissorTest ? state.scissor : RECT{};
    applyRaster(next);

    // The key holds version numbers instead of the plane equations themselves, so a changed plane
    // or viewport is noticed only through its version. CLIPPLANEENABLE 5 selects planes 0 and 2.
    Clipping planes{};
    planes.planes = rs[D3DRS_CLIPPING] ? rs[D3DRS_CLIPPLANEENABLE] & 0x3f : 0;
    planes.vertexShader = setup.vertexShader;
    planes.planeVersion = state.clipPlaneVersion;
    // The viewport takes part in the equations only for vertex shaders, so for fixed function it
    // is kept at 0 and viewport changes cost nothing.
    planes.viewportVersion = setup.vertexShader ? state.viewportVersion : 0;
    applyClipping(planes, state);
    // Must stay after all five groups: set earlier, it would let the later ones compare against
    // values GL may no longer hold.
    valid = true;
}

void RasterState::applyDepth(const Depth& next) {
    if (valid && !differs(next, depth)) {
        return;
    }
    enable(GL_DEPTH_TEST, next.enable);
    glDepthFunc(glCompareFunction(next.func));
    // GL writes no depth while GL_DEPTH_TEST is disabled, so the mask matters only together with
    // the enable above.
    glDepthMask(next.write ? GL_TRUE : GL_FALSE);
    enable(GL_DEPTH_CLAMP, next.clampDepth);
    depth = next;
}

void RasterState::applyStencil(const Stencil& next) {
    if (valid && !differs(next, stencil)) {
        return;
    }
    enable(GL_STENCIL_TEST, next.enable);
    // Direct3D's clockwise triangles are GL's front faces on the device's targets.
    const GLint ref = GLint(next.ref & 0xff);
    glStencilFuncSeparate(GL_FRONT, glCompareFunction(next.func), ref, next.mask);
    glStencilOpSeparate(GL_FRONT, glStencilOperation(next.fail), glStencilOperation(next.zfail),
                        glStencilOperation(next.pass));
    // Two-sided mode gives back faces the CCW states, while reference and masks stay common to
    // both sides. Otherwise both faces get the same settings, which also overwrites what an
    // earlier two-sided draw left on GL_BACK.
    if (next.twoSided) {
        glStencilFuncSeparate(GL_BACK, glCompareFunction(next.ccwFunc), ref, next.mask);
        glStencilOpSeparate(GL_BACK, glStencilOperation(next.ccwFail), glStencilOperation(next.ccwZfail),
                            glStencilOperation(next.ccwPass));
    } else {
        glStencilFuncSeparate(GL_BACK, glCompareFunction(next.func), ref, next.mask);
        glStencilOpSeparate(GL_BACK, glStencilOperation(next.fail), glStencilOperation(next.zfail),
                            glStencilOperation(next.pass));
    }
    glStencilMask(next.writeMask);
    stencil = next;
}

void RasterState::applyBlend(const Blend& next) {
    if (valid && !differs(next, blend)) {
        return;
    }
    enable(GL_BLEND, next.enable);
    // Source and destination are translated together because some Direct3D source values also
    // decide the destination factor.
    BlendFactors color = glBlendFactors(next.source, next.destination);
    BlendFactors alpha = glBlendFactors(next.sourceAlpha, next.destinationAlpha);
    glBlendFuncSeparate(color.source, color.destination, alpha.source, alpha.destination);
    glBlendEquationSeparate(glBlendEquationOf(next.op), glBlendEquationOf(next.opAlpha));
    const D3DCOLOR f = next.factor;
    // D3DCOLOR is packed as ARGB from the top byte down, while GL takes RGBA floats. 0x80FF4000
    // becomes red 1.0, green about 0.25, blue 0 and alpha about 0.5.
    glBlendColor(float((f >> 16) & 0xff) / 255.0f, float((f >> 8) & 0xff) / 255.0f, float(f & 0xff) / 255.0f,
                 float(f >> 24) / 255.0f);
    blend = next;
}

void RasterState::applyRaster(const Raster& next) {
    if (valid && !differs(next, raster)) {
        return;
    }
    // Direct3D's clockwise (on a y-down target) is GL's counter-clockwise.
    switch (next.cull) {
        case D3DCULL_NONE: glDisable(GL_CULL_FACE); break;
        case D3DCULL_CW:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        // D3DCULL_CCW and unknown values land here and cull GL's back faces.
        default:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
    }
    switch (next.fill) {
        case D3DFILL_POINT: glPolygonMode(GL_FRONT_AND_BACK, GL_POINT); break;
        case D3DFILL_WIREFRAME: glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); break;
        default: glPolygonMode(GL_FRONT_AND_BACK, GL_FILL); break;
    }
    glShadeModel(next.shade == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);

    // The constant bias is in depth units: GL counts in steps of the buffer.
    const float bias = bitsFloat(next.bias), slope = bitsFloat(next.slopeBias);
    const bool offset = bias != 0.0f || slope != 0.0f;
    enable(GL_POLYGON_OFFSET_FILL, offset);
    enable(GL_POLYGON_OFFSET_LINE, offset);
    enable(GL_POLYGON_OFFSET_POINT, offset);
    // Multiplying by 2 to the power of depthBits turns the Direct3D bias into buffer steps: with
    // 24 bits, a bias of 1/16777216 becomes 1 unit. The slope factor needs no scaling.
    glPolygonOffset(slope, bias * std::ldexp(1.0f, int(next.depthBits)));

    enable(GL_SCISSOR_TEST, next.scissorTest);
    if (next.scissorTest) {
        const RECT& r = next.scissor;
        // The top edge is passed as GL's y unflipped, since the device's targets store their rows
        // top-down. An inverted rectangle becomes empty (left 10, right 4 gives width 0), because
        // GL rejects negative sizes and would keep the previous scissor.
        glScissor(GLint(r.left), GLint(r.top), GLsizei(std::max<LONG>(0, r.right - r.left)),
                  GLsizei(std::max<LONG>(0, r.bottom - r.top)));
    }
    enable(GL_POINT_SPRITE, next.pointSprite);
    enable(GL_PROGRAM_POINT_SIZE, next.programPointSize);
    const float size = bitsFloat(next.pointSize);
    // Sizes are held to 1..255: 0.5 gives 1 and 300 gives 255. The comparison is false for NaN,
    // which therefore gives 1.
    glPointSize(size >= 1.0f ? std::min(size, 255.0f) : 1.0f);  // NaN too
    glClampColor(GL_CLAMP_VERTEX_COLOR, next.clampVertexColors ? GL_TRUE : GL_FALSE);
    // COLORWRITEENABLE1..3 mask render targets 1..3, when there are any.
    for (int i = 0; i < 4; ++i) {
        const DWORD m = next.masks[i];
        // The mask bits are red 1, green 2, blue 4 and alpha 8, so a mask of 7 writes colour and
        // keeps the target's alpha.
        glColorMaski(GLuint(i), m & 1 ? GL_TRUE : GL_FALSE, m & 2 ? GL_TRUE : GL_FALSE, m & 4 ? GL_TRUE : GL_FALSE,
                     m & 8 ? GL_TRUE : GL_FALSE);
    }
    raster = next;
}

void RasterState::applyClipping(const Clipping& next, const RecordedState& state) {
    if (valid && !differs(next, clipping)) {
        return;
    }
    for (DWORD i = 0; i < RecordedState::kClipPlanes; ++i) {
        const bool on = (next.planes >> i) & 1;
        enable(GL_CLIP_DISTANCE0 + i, on);
        // The equation of a disabled plane is not sent. Enabling the plane later changes
        // next.planes, so this method runs again and sends it then.
        if (!on) {
            continue;
        }
        // Fixed function compares world positions (gl_ClipVertex) with the
        // planes as given; shaders' planes are in clip space.
        double equation[4];
        if (next.vertexShader) {
            glClipPlaneOf(state.clipPlanes[i].data(), state.viewport, equation);
        } else {
            for (int k = 0; k < 4; ++k) {
                equation[k] = state.clipPlanes[i][k];
            }
        }
        glClipPlane(GL_CLIP_PLANE0 + i, equation);
    }
    clipping = next;
}

}  // namespace platform::d3d9
