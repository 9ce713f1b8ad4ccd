/*
 * Turns what a GL context can do into the capability record a device reports. Numbers flow one
 * way: readGlLimits queries whichever context is current and clamps each answer, and describeCaps
 * copies the resulting GlLimits into D3DCAPS9 beside flags fixed in the code. probeGlLimits serves
 * callers that may have no context: it reads the current one, or makes a temporary one and calls
 * readGlLimits on that. describeCaps makes no GL call itself, so it works equally with default
 * limits.
 */
#include "d3d9/device/DeviceCaps.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>

#include "d3d9/shaders/ShaderCaps.h"

namespace platform::d3d9 {

namespace {

// A query that GL rejects leaves the zero in place, and the clamps in readGlLimits then raise it
// to their lower bound, so a failed size query yields 64 rather than garbage.
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Filters the samplers apply to every kind of texture: point and linear in
// and between levels.
constexpr DWORD kFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                              D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;

// All five addressing modes, with u and v free to use different ones.
constexpr DWORD kAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                               D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                               D3DPTADDRESSCAPS_MIRRORONCE;

// Every D3DTOP from DISABLE to LERP: the fixed-function generator writes each.
constexpr DWORD kTextureOps = (D3DTEXOPCAPS_LERP << 1) - 1;

}  // namespace

GlLimits readGlLimits() {
    GlLimits limits;
    // The smaller of the two limits counts, so a size reported here fits a texture and a
    // renderbuffer alike. With 32768 and 16384 the result is 16384.
    limits.textureSize = UINT(std::clamp(std::min(integer(GL_MAX_TEXTURE_SIZE), integer(GL_MAX_RENDERBUFFER_SIZE)),
                                         64, 16384));
    limits.volumeExtent = UINT(std::clamp(integer(GL_MAX_3D_TEXTURE_SIZE), 16, 2048));
    // Each target needs both a draw buffer and a colour attachment, so the scarcer one decides. A
    // context with 8 of each still yields 4.
    limits.renderTargets = UINT(std::clamp(std::min(integer(GL_MAX_DRAW_BUFFERS), integer(GL_MAX_COLOR_ATTACHMENTS)),
                                           1, 4));
    // The enum may be queried only where core GL 4.6 or one of the extensions defines it.
    // Otherwise the struct's default of 1 stays, which describeCaps treats as no anisotropy.
    if (epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat most = 1.0f;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &most);
        // The conversion drops any fraction, so the reported figure never exceeds what GL gave.
        limits.anisotropy = UINT(std::clamp(most, 1.0f, 16.0f));
    }
    // GL writes two floats here, the smallest and the largest size, so the array must hold both.
    // Only the largest is kept.
    GLfloat points[2] = {1.0f, 1.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, points);
    limits.pointSize = std::max(points[1], 1.0f);
    return limits;
}

GlLimits probeGlLimits() {
    // A context that is already current is read in place and stays current.
    if (SDL_GL_GetCurrentContext() != nullptr) {
        return readGlLimits();
    }
    // No window can be made before SDL's video subsystem is up, so the caller gets the defaults
    // from GlLimits, such as 2048 for textures.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return GlLimits{};
    }
    SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        return GlLimits{};
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    GlLimits limits;
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
        // SDL returns 0 on success. On failure the limits keep their defaults, since GL must not
        // be queried without a current context.
        if (SDL_GL_MakeCurrent(window, context) == 0) {
            limits = readGlLimits();
        }
        // The context is released before it is deleted. None was current on entry, so there is no
        // earlier one to restore.
        SDL_GL_MakeCurrent(nullptr, nullptr);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(window);
    return limits;
}

void describeCaps(D3DCAPS9& caps, const GlLimits& limits) {
    // Clears every field first, so a capability not set below reads as zero, meaning not offered.
    std::memset(&caps, 0, sizeof caps);
    caps.DeviceType = D3DDEVTYPE_HAL;
    caps.AdapterOrdinal = D3DADAPTER_DEFAULT;
    caps.Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP;
    caps.Caps3 = D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
    caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    caps.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                   D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                   D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                   D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    // Not CLIPTLVERTS: pretransformed vertices are never clipped in depth.
    caps.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                             D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_TSSARGTEMP | D3DPMISCCAPS_BLENDOP |
                             D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_PERSTAGECONSTANT |
                             D3DPMISCCAPS_FOGANDSPECULARALPHA | D3DPMISCCAPS_SEPARATEALPHABLEND |
                             D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING |
                             D3DPMISCCAPS_FOGVERTEXCLAMPED;
    caps.RasterCaps = D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                      D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_WFOG |
                      D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST |
                      D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS | D3DPRASTERCAPS_DEPTHBIAS;
    // Uses the same threshold as the filter flags below, so the raster flag, the filter flags and
    // MaxAnisotropy agree.
    if (limits.anisotropy > 1) {
        caps.RasterCaps |= D3DPRASTERCAPS_ANISOTROPY;
    }
    caps.ZCmpCaps = caps.AlphaCmpCaps = 0xff;  // every comparison
    // Doubling the highest flag and subtracting one sets it and every bit below: 0x2000 becomes
    // 0x3fff.
    caps.SrcBlendCaps = (D3DPBLENDCAPS_BLENDFACTOR << 1) - 1;
    // SRCALPHASAT and the BOTH pairs name source factors only.
    caps.DestBlendCaps = ((D3DPBLENDCAPS_INVDESTCOLOR << 1) - 1) | D3DPBLENDCAPS_BLENDFACTOR;
    caps.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB |
                     D3DPSHADECAPS_ALPHAGOURAUDBLEND | D3DPSHADECAPS_FOGGOURAUD;
    // Any size in any shape: not POW2, SQUAREONLY or NONPOW2CONDITIONAL.
    caps.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                       D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                       D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    // Cube and volume textures keep exactly this set; only the 2D field gains flags afterwards.
    caps.TextureFilterCaps = caps.CubeTextureFilterCaps = caps.VolumeTextureFilterCaps = kFilterCaps;
    // Anisotropy where GL offers more than one sample, claimed for 2D textures.
    if (limits.anisotropy > 1) {
        caps.TextureFilterCaps |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    }
    caps.TextureAddressCaps = caps.VolumeTextureAddressCaps = kAddressCaps;
    caps.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP |
                    D3DLINECAPS_FOG;
    caps.MaxTextureWidth = caps.MaxTextureHeight = limits.textureSize;
    caps.MaxVolumeExtent = limits.volumeExtent;
    caps.MaxTextureRepeat = 8192;
    // As large as the greatest side, so even a texture one texel high may have full width.
    caps.MaxTextureAspectRatio = limits.textureSize;
    caps.MaxAnisotropy = limits.anisotropy;
    caps.MaxVertexW = 1e10f;
    caps.StencilCaps = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO | D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                       D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT | D3DSTENCILCAPS_INCR | D3DSTENCILCAPS_DECR |
                       D3DSTENCILCAPS_TWOSIDED;
    caps.FVFCaps = 8 | D3DFVFCAPS_PSIZE;  // eight texture coordinate sets and point sizes
    caps.TextureOpCaps = kTextureOps;
    caps.MaxTextureBlendStages = caps.MaxSimultaneousTextures = 8;
    // Not TWEENING: the tween factor is not applied.
    caps.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                                D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER |
                                D3DVTXPCAPS_TEXGEN_SPHEREMAP;
    caps.MaxActiveLights = 8;
    caps.MaxUserClipPlanes = 6;
    caps.MaxVertexBlendMatrices = 4;
    caps.MaxPointSize = limits.pointSize;
    // Must match kMaxPrimitives in DeviceDraw.cpp, above which draws are refused.
    caps.MaxPrimitiveCount = 0xfffff;
    // DrawIndexedPrimitiveUP refuses a vertex count above this same number.
    caps.MaxVertexIndex = 0xffffff;
    caps.MaxStreams = 16;
    caps.MaxStreamStride = 508;
    // UDEC3 and DEC3N can be claimed because the draw code copies streams holding them and fills
    // in w = 1 before GL reads them.
    caps.DeclTypes = D3DDTCAPS_UBYTE4 | D3DDTCAPS_UBYTE4N | D3DDTCAPS_SHORT2N | D3DDTCAPS_SHORT4N | D3DDTCAPS_USHORT2N |
                     D3DDTCAPS_USHORT4N | D3DDTCAPS_UDEC3 | D3DDTCAPS_DEC3N | D3DDTCAPS_FLOAT16_2 |
                     D3DDTCAPS_FLOAT16_4;
    caps.DevCaps2 = D3DDEVCAPS2_STREAMOFFSET | D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET |
                    D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES;
    // Has to follow the memset, which would erase whatever this call writes into caps.
    shaders::describeShaderCaps(caps);
    caps.NumberOfAdaptersInGroup = 1;
    caps.NumSimultaneousRTs = limits.renderTargets;
    caps.StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                                 D3DPTFILTERCAPS_MAGFLINEAR;
}

}  // namespace platform::d3d9
