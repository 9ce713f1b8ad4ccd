/*
 * Maps Direct3D 9 state values to GL enums with stateless switches. Values without a case fall to
 * a default, so unexpected input still yields a GL enum instead of an error. The default often
 * doubles as the translation of a value that has no case of its own, such as D3DCMP_ALWAYS,
 * D3DSTENCILOP_KEEP or D3DTADDRESS_WRAP. Blend factors are translated as a pair, because some
 * sources dictate the destination.
 */
#include "d3d9/pipeline/StateTranslation.h"

namespace platform::d3d9 {

GLenum glCompareFunction(DWORD func) {
    switch (func) {
        case D3DCMP_NEVER: return GL_NEVER;
        case D3DCMP_LESS: return GL_LESS;
        case D3DCMP_EQUAL: return GL_EQUAL;
        case D3DCMP_LESSEQUAL: return GL_LEQUAL;
        case D3DCMP_GREATER: return GL_GREATER;
        case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
        default: return GL_ALWAYS;
    }
}

GLenum glStencilOperation(DWORD op) {
    switch (op) {
        case D3DSTENCILOP_ZERO: return GL_ZERO;
        case D3DSTENCILOP_REPLACE: return GL_REPLACE;
        // The names cross over: Direct3D's SAT operations clamp like plain GL_INCR and GL_DECR,
        // while its plain INCR and DECR wrap around.
        case D3DSTENCILOP_INCRSAT: return GL_INCR;
        case D3DSTENCILOP_DECRSAT: return GL_DECR;
        case D3DSTENCILOP_INVERT: return GL_INVERT;
        case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
        default: return GL_KEEP;
    }
}

GLenum glBlendEquationOf(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN: return GL_MIN;
        case D3DBLENDOP_MAX: return GL_MAX;
        default: return GL_FUNC_ADD;
    }
}

namespace {

// `otherwise` answers for values that have no case here; glBlendFactors passes GL_ONE for the
// source and GL_ZERO for the destination, so under GL_FUNC_ADD unknown values on both sides simply
// replace the target colour.
GLenum factor(DWORD blend, GLenum otherwise) {
    switch (blend) {
        case D3DBLEND_ZERO: return GL_ZERO;
        case D3DBLEND_ONE: return GL_ONE;
        case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
        case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
        case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
        default: return otherwise;
    }
}

}  // namespace

BlendFactors glBlendFactors(DWORD source, DWORD destination) {
    switch (source) {
        // These sources fix both factors, whatever `destination` holds: BOTHSRCALPHA with a
        // destination of D3DBLEND_ONE still gives GL_ONE_MINUS_SRC_ALPHA.
        case D3DBLEND_BOTHSRCALPHA: return {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        case D3DBLEND_BOTHINVSRCALPHA: return {GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA};
        default: break;
    }
    // As a destination the pair names read from the destination's side.
    GLenum dest = destination == D3DBLEND_BOTHSRCALPHA      ? GL_ONE_MINUS_SRC_ALPHA
                  : destination == D3DBLEND_BOTHINVSRCALPHA ? GL_SRC_ALPHA
                                                            : factor(destination, GL_ZERO);
    return {factor(source, GL_ONE), dest};
}

GLint glAddressMode(DWORD mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        // One mirrored copy around zero, then the edge: [-1, 1] mirrored, clamped beyond.
        case D3DTADDRESS_MIRRORONCE: return GL_MIRROR_CLAMP_TO_EDGE;
        case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
        default: return GL_REPEAT;
    }
}

GLint glMinFilter(DWORD min, DWORD mip) {
    // GL folds the minifying and mip filters into one enum. ANISOTROPIC counts as linear here, the
    // ratio being set separately on the sampler: with mip POINT it gives GL_LINEAR_MIPMAP_NEAREST.
    bool linear = min == D3DTEXF_LINEAR || min == D3DTEXF_ANISOTROPIC || min == D3DTEXF_PYRAMIDALQUAD ||
                  min == D3DTEXF_GAUSSIANQUAD;
    switch (mip) {
        case D3DTEXF_POINT: return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        // Not a GL mipmap filter, so only the base level is sampled.
        case D3DTEXF_NONE: return linear ? GL_LINEAR : GL_NEAREST;
        default: return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    }
}

// Magnification has no mip part in GL; values other than POINT and NONE, anisotropic included,
// become linear.
GLint glMagFilter(DWORD mag) { return mag == D3DTEXF_POINT || mag == D3DTEXF_NONE ? GL_NEAREST : GL_LINEAR; }

}  // namespace platform::d3d9
