// Direct3D 9's default device state, and the small matrix and bit helpers
// the record's users share.
#include "d3d9/device/RecordedState.h"

namespace platform::d3d9 {

D3DMATRIX identityMatrix() {
    // The braces zero all sixteen elements, so only the diagonal is left to write.
    D3DMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// With row vectors a acts first and b second. If a scales x by 2 (_11 = 2) and b moves x by 3 (_41
// = 3), the product has _11 = 2 and _41 = 3, so x = 1 becomes 1 * 2 + 3 = 5. Swapping the
// arguments would move first and give 8.
D3DMATRIX multiplyMatrices(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

DWORD floatBits(float value) {
    DWORD bits;
    // Copies the representation instead of converting the number: 1.0f becomes 0x3f800000, where a
    // cast would give 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float bitsFloat(DWORD bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// What is not set here stays zero, so the light has no specular or ambient part.
D3DLIGHT9 RecordedState::defaultLight() {
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
    return light;
}

namespace {

void defaultRenderStates(std::array<DWORD, RecordedState::kRenderStates>& rs, bool autoDepth) {
    // Clears the whole array first, so a state not named below defaults to 0, and so do the
    // indexes that belong to no state.
    rs.fill(0);
    // The one default that depends on the presentation parameters: depth testing starts enabled
    // only when the device makes its own depth buffer.
    rs[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    // ONE and ZERO with the ADD operation below let the source replace the destination, so turning
    // blending on without choosing factors changes nothing in the picture.
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float-valued states are kept as bit patterns in the DWORD array, hence floatBits; a plain 1
    // would be read back as a tiny denormal.
    rs[D3DRS_FOGSTART] = floatBits(0.0f);
    rs[D3DRS_FOGEND] = floatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = floatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = rs[D3DRS_STENCILZFAIL] = rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = rs[D3DRS_STENCILWRITEMASK] = 0xffffffff;
    rs[D3DRS_TEXTUREFACTOR] = 0xffffffff;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = floatBits(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = floatBits(1.0f);
    // A = 1 with B = C = 0 makes the distance attenuation sqrt(1 / (A + B*d + C*d*d)) equal to 1
    // at every distance d.
    rs[D3DRS_POINTSCALE_A] = floatBits(1.0f);
    rs[D3DRS_POINTSCALE_B] = floatBits(0.0f);
    rs[D3DRS_POINTSCALE_C] = floatBits(0.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xffffffff;
    rs[D3DRS_PATCHEDGESTYLE] = D3DPATCHEDGE_DISCRETE;
    rs[D3DRS_POINTSIZE_MAX] = floatBits(64.0f);
    // 0xf is one bit for each of red, green, blue and alpha. All four render targets need it,
    // since the zero fill would leave their writes masked off.
    rs[D3DRS_COLORWRITEENABLE] = rs[D3DRS_COLORWRITEENABLE1] = 0xf;
    rs[D3DRS_COLORWRITEENABLE2] = rs[D3DRS_COLORWRITEENABLE3] = 0xf;
    rs[D3DRS_TWEENFACTOR] = floatBits(0.0f);
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_POSITIONDEGREE] = D3DDEGREE_CUBIC;
    rs[D3DRS_NORMALDEGREE] = D3DDEGREE_LINEAR;
    rs[D3DRS_MINTESSELLATIONLEVEL] = floatBits(1.0f);
    rs[D3DRS_MAXTESSELLATIONLEVEL] = floatBits(1.0f);
    rs[D3DRS_ADAPTIVETESS_Z] = floatBits(1.0f);
    rs[D3DRS_CCW_STENCILFAIL] = rs[D3DRS_CCW_STENCILZFAIL] = rs[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_BLENDFACTOR] = 0xffffffff;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;
}

// Zeroes the constants; the versions go on counting, so that consumers see
// the change.
template <typename Constants>
void clearConstants(Constants& constants) {
    constants.floats = {};
    constants.ints = {};
    constants.bools = {};
    ++constants.floatVersion;
    ++constants.intVersion;
    ++constants.boolVersion;
}

}  // namespace

// Versions are raised without comparing old and new values, so consumers redo every versioned
// group after a reset. They must not restart at 1, because a consumer could then meet a number it
// remembers and keep stale GL state.
void RecordedState::reset(const D3DPRESENT_PARAMETERS& presentation) {
    defaultRenderStates(renderStates, presentation.EnableAutoDepthStencil != FALSE);
    ++renderStateVersion;
    for (auto& sampler : samplerStates) {
        sampler.fill(0);
        sampler[D3DSAMP_ADDRESSU] = sampler[D3DSAMP_ADDRESSV] = sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    ++samplerVersion;
    for (auto& texture : textures) {
        texture.reset(nullptr);
    }
    ++textureVersion;
    for (DWORD stage = 0; stage < kTextureStages; ++stage) {
        auto& states = stageStates[stage];
        states.fill(0);
        // Only stage 0 is active: it multiplies the texture by the current colour, which at the
        // first stage is the diffuse colour. The first disabled stage ends the chain, so stages 1
        // to 7 have no effect.
        states[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        states[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the coordinate set of its own number, so stage 3 uses set 3.
        states[D3DTSS_TEXCOORDINDEX] = stage;
        states[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        // Needs writing out, because the zero left by the fill means D3DTA_DIFFUSE, not
        // D3DTA_CURRENT.
        states[D3DTSS_COLORARG0] = states[D3DTSS_ALPHAARG0] = states[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    ++stageVersion;
    // The matrices cannot be left value-initialised: an all-zero matrix would collapse every
    // vertex to one point.
    world.fill(identityMatrix());
    view = projection = identityMatrix();
    texture.fill(identityMatrix());
    ++transformVersion;
    // The back buffer size is taken as given, so it must already be the real one; a width or
    // height of 0 would produce an empty viewport.
    viewport = D3DVIEWPORT9{0, 0, presentation.BackBufferWidth, presentation.BackBufferHeight, 0.0f, 1.0f};
    ++viewportVersion;
    scissor = RECT{0, 0, LONG(presentation.BackBufferWidth), LONG(presentation.BackBufferHeight)};
    ++scissorVersion;
    lights.clear();
    ++lightVersion;
    material = D3DMATERIAL9{};
    ++materialVersion;
    clipPlanes = {};
    ++clipPlaneVersion;
    for (auto& stream : streams) {
        // A fresh StreamSource has frequency 1, the setting for ordinary drawing without
        // instancing, so zeroing the fields would not be the same.
        stream = StreamSource{};
    }
    ++streamVersion;
    indices.reset(nullptr);
    ++indexVersion;
    declaration.reset(nullptr);
    // Cleared together with the declaration, since the two describe one setting and share
    // declarationVersion.
    fvf = 0;
    ++declarationVersion;
    vertexShader.reset(nullptr);
    pixelShader.reset(nullptr);
    ++shaderVersion;
    clearConstants(vertexConstants);
    clearConstants(pixelConstants);
    // The fields from here on have no version, so nothing is counted up for them.
    nPatchSegments = 0.0f;
    softwareVertexProcessing = FALSE;
    clipStatus = D3DCLIPSTATUS9{};
    currentTexturePalette = 0;
}

}  // namespace platform::d3d9
