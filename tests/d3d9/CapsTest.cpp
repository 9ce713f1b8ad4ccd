// The caps walk: every bit GetDeviceCaps claims has a small scene that
// shows the feature working, and a claimed bit without a scene, or whose
// scene draws the wrong pixels, fails. The limits the caps give (stages,
// targets, texture sizes, point size, constants) are used at their values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "AssembledShader.h"
#include "DeviceFixture.h"

namespace d3d9test {

namespace {

using testing::AssertionFailure;
using testing::AssertionResult;
using testing::AssertionSuccess;

// Checks what the device claims to support by drawing it. D3d9Caps::claims builds a table that
// ties one bit of a named caps field to a scene, a function that sets states, draws and judges the
// pixels read back. The first test walks kFields, takes each set bit, and runs every matching
// scene after restore() has put the device back to its starting state. Scenes share the drawing
// helpers quad, drawStrip and modelQuad, and hand what they create to own(), which restore() later
// releases. The remaining tests use the limits and the format answers at the values given.
struct Color {
    float a, r, g, b;
    float operator[](int channel) const { return channel == 0 ? a : channel == 1 ? r : channel == 2 ? g : b; }
};

// Splits 0xAARRGGBB into fractions of 255, so the expected results can be worked out in the 0 to 1
// range the blending and stage formulas use. 0x80 becomes 0.502, not quite a half, and pack turns
// it back into 0x80.
Color unpack(uint32_t argb) {
    return {float(argb >> 24) / 255.0f, float((argb >> 16) & 0xff) / 255.0f, float((argb >> 8) & 0xff) / 255.0f,
            float(argb & 0xff) / 255.0f};
}

// The arguments come alpha first. Each value is held to 0..1 before rounding, as a target of 8
// bits a channel would hold it: 0.5 gives 128 or 0x80, and a sum of 1.3 gives 0xff.
uint32_t pack(float a, float r, float g, float b) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Each channel of a pixel worked out by f(channel) (0 alpha, 1 red, 2 green, 3 blue).
uint32_t channels(const std::function<float(int)>& f) { return pack(f(0), f(1), f(2), f(3)); }

// Takes a bit shift, 24 for alpha, 16 for red, 8 for green and 0 for blue, and returns the raw
// byte. This is not the numbering that Color and channels use, where 0 is alpha and 1 is red.
int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xff); }

// Names the drawn and the expected colour when they differ. Scenes pass a tolerance of 0 where a
// colour should come through unmixed, and leave some room where arithmetic or interpolation
// rounds.
AssertionResult near(uint32_t actual, uint32_t expected, int tolerance = 2) {
    if (argbNear(actual, expected, tolerance)) {
        return AssertionSuccess();
    }
    return AssertionFailure() << hexText(actual) << " where " << hexText(expected) << " was due";
}

// Red channel strictly between two values (a filtered mix).
AssertionResult redBetween(uint32_t actual, int low, int high) {
    // Both bounds are excluded. The callers choose them well away from 0 and 0xff, so a pixel that
    // is just one of the two texels, black or white, fails.
    const int red = channel(actual, 16);
    if (red > low && red < high) {
        return AssertionSuccess();
    }
    return AssertionFailure() << hexText(actual) << ": red outside (" << low << ", " << high << ")";
}

// Hands back the first failure with its message, or success when there is none. The results are
// computed before the call, so every part of a scene has been drawn and read by then.
AssertionResult all(std::initializer_list<AssertionResult> results) {
    for (const AssertionResult& result : results) {
        if (!result) {
            return result;
        }
    }
    return AssertionSuccess();
}

// Screen-space vertex with both colours and three coordinates:
// D3DFVF_XYZRHW | DIFFUSE | SPECULAR | TEX1 | TEXCOORDSIZE3(0).
struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR diffuse, specular;
    float s, t, r;
};
// The fields of Vertex have to keep the order this format prescribes: position, diffuse, specular,
// then the coordinates, 36 bytes in all. The third coordinate serves cube directions, volume depth
// and the divisor of projected lookups.
constexpr DWORD kFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0);

// An untransformed vertex: D3DFVF_XYZ | NORMAL | DIFFUSE.
struct ModelVertex {
    float x, y, z, nx, ny, nz;
    D3DCOLOR diffuse;
};
// 28 bytes: position, normal and colour. Without a pretransformed position the matrices, lighting
// and vertex fog apply, which the screen-space format would skip.
constexpr DWORD kModelFvf3 = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;

// Tells texture() which type to create and quad() how to lay out the coordinates; a scene has to
// give both the same kind.
enum class Kind { Flat, Cube, Volume };

constexpr uint32_t kBlack = 0xff000000, kWhite = 0xffffffff, kRed = 0xffff0000, kGreen = 0xff00ff00,
                   kBlue = 0xff0000ff;

// One claim: a bit of a caps field and the scene that shows it.
struct Claim {
    // Compared as text with the names in kFields. A spelling that differs there makes the bit
    // count as having no scene.
    std::string field;
    // Exactly one bit, since the walk compares it with a single shifted 1. Several claims may
    // share a field and bit, and then all their scenes run.
    DWORD bit;
    std::string name;
    std::function<AssertionResult()> scene;
};

// Reads one field out of the caps structure. Going through a function lets an entry mask out parts
// that are no flags.
struct Field {
    const char* name;
    std::function<DWORD(const D3DCAPS9&)> read;
};

// Keeps the caps, a snapshot of the starting state and the objects made by scenes, so that many
// scenes can use one device one after another.
class D3d9Caps : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // The base class has to make the device first. The state block is taken before any scene
        // runs and is what restore() returns to.
        ASSERT_EQ(device->GetDeviceCaps(&caps), D3D_OK);
        ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &defaults), D3D_OK);
    }
    void TearDown() override {
        // restore() needs the state block, so it runs before the block is released, and both
        // happen while the device still exists.
        if (device != nullptr) {
            restore();
        }
        if (defaults != nullptr) {
            defaults->Release();
        }
        DeviceTest::TearDown();
    }

    // Back to the state of SetUp, and no resources left behind by a scene.
    void restore() {
        // The state block brings back the states as they were captured. The calls after it clear
        // the bindings one by one, so that no object about to be released is still in use by the
        // device.
        defaults->Apply();
        device->LightEnable(0, FALSE);  // lights set after the capture are not in it
        for (DWORD i = 0; i < 8; ++i) {
            device->SetTexture(i, nullptr);
        }
        device->SetTexture(D3DVERTEXTEXTURESAMPLER0, nullptr);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        // Targets 1 to 3 are detached, and target 0 goes back to the back buffer, for scenes that
        // drew into a texture. Setting target 0 also sets the viewport to the full size of that
        // surface.
        for (DWORD i = 1; i < 4; ++i) {
            device->SetRenderTarget(i, nullptr);
        }
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        device->SetRenderTarget(0, back);
        // GetBackBuffer added a reference, which ends here; the device keeps its own.
        back->Release();
        // Last of all, once nothing is bound any more. The list is emptied so the next restore()
        // does not release the same objects again.
        for (IUnknown* object : owned) {
            object->Release();
        }
        owned.clear();
    }

    // Takes over the reference the creating call returned and passes the pointer through, so it
    // can wrap a use of the object. Null is let through without being recorded, which lets callers
    // test the result. An object must be given here once for each reference held, or it would be
    // released too often.
    template <typename T>
    T* own(T* object) {
        if (object != nullptr) {
            owned.push_back(object);
        }
        return object;
    }

    // Clears colour, depth and stencil together. The defaults, depth 1 and stencil 0, let any quad
    // in front of the far plane pass; the comparison and stencil scenes pass start values of their
    // own.
    void clear(D3DCOLOR color, float z = 1.0f, DWORD stencil = 0) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, color, z, stencil);
    }

    // Always the back buffer, whichever target is bound, and the whole of it for one pixel. Scenes
    // that look at several pixels of a picture may keep the Image instead.
    uint32_t pixel(UINT x, UINT y) { return backBuffer().at(x, y); }

    // A quad over pixels [x0, x1) x [y0, y1) with coordinates (s, t) from
    // (s0, t0) to (s1, t1) laid out for the texture kind: 2D as they are,
    // a cube's +Z face, a volume's middle slice.
    void quad(float x0, float y0, float x1, float y1, D3DCOLOR diffuse = kWhite, float z = 0.5f, float s0 = 0,
              float t0 = 0, float s1 = 1, float t1 = 1, Kind kind = Kind::Flat, D3DCOLOR specular = 0) {
        Vertex v[4];
        // In Direct3D 9 pixel centres lie at whole coordinates, so edges are moved by half a
        // pixel. quad(0, 0, 4, 4) has its corners at -0.5 and 3.5 and covers pixels 0 to 3 on each
        // axis. Without the shift, texture lookups would land half a pixel off and the exact
        // comparisons could fail.
        const float xs[2] = {x0 - 0.5f, x1 - 0.5f}, ys[2] = {y0 - 0.5f, y1 - 0.5f};
        const float ss[2] = {s0, s1}, ts[2] = {t0, t1};
        // Bit 0 of i chooses left or right, bit 1 top or bottom: top left, top right, bottom left,
        // bottom right, the order a strip needs. Passing x0 greater than x1 mirrors the quad and
        // reverses its winding, which the culling and stencil scenes use.
        for (int i = 0; i < 4; ++i) {
            const float s = ss[i & 1], t = ts[i >> 1];
            v[i] = {xs[i & 1], ys[i >> 1], z, 1.0f, diffuse, specular, s, t, 0.0f};
            if (kind == Kind::Cube) {
                // Turns (s, t) into a direction to the +Z face: s from 0 to 1 becomes x from -1 to
                // 1, and t runs downwards while y runs upwards. (0, 0) gives (-1, 1, 1), the top
                // left corner of that face.
                v[i].s = 2 * s - 1;
                v[i].t = 1 - 2 * t;
                v[i].r = 1;
            } else if (kind == Kind::Volume) {
                // The textures made for this kind are one slice deep, and 0.5 is the centre of
                // that slice, so filtering along the depth mixes nothing in.
                v[i].r = 0.5f;
            }
        }
        drawStrip(v, 4);
    }

    // A strip of count vertices makes count - 2 triangles, so at least three are needed. The
    // vertices are read straight from the caller's memory; no vertex buffer has to exist.
    void drawStrip(const Vertex* v, UINT count) {
        device->SetFVF(kFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, count - 2, v, sizeof(Vertex)), D3D_OK);
    }

    // A square texture of the kind whose texel (x, y) of each level is
    // texel(level, x); cube faces alike, volumes one slice deep.
    IDirect3DBaseTexture9* texture(Kind kind, UINT size, UINT levels,
                                   const std::function<uint32_t(UINT level, UINT x)>& texel) {
        // The side halves with each level and stops at 1. Rows are stepped by the pitch, in bytes,
        // because a row in memory can be longer than its texels. The colour depends on the column
        // and the level, so every row of a level is the same.
        auto fill = [&](BYTE* bytes, INT pitch, UINT level) {
            const UINT side = std::max(size >> level, 1u);
            for (UINT y = 0; y < side; ++y) {
                for (UINT x = 0; x < side; ++x) {
                    reinterpret_cast<uint32_t*>(bytes + y * pitch)[x] = texel(level, x);
                }
            }
        };
        D3DLOCKED_RECT rect{};
        if (kind == Kind::Flat) {
            IDirect3DTexture9* made = nullptr;
            device->CreateTexture(size, size, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr);
            // When creation fails the pointer stays null, the loop does not run and own() returns
            // null to the caller.
            for (UINT level = 0; made != nullptr && level < levels; ++level) {
                made->LockRect(level, &rect, nullptr, 0);
                fill(static_cast<BYTE*>(rect.pBits), rect.Pitch, level);
                made->UnlockRect(level);
            }
            return own(made);
        }
        if (kind == Kind::Cube) {
            IDirect3DCubeTexture9* made = nullptr;
            device->CreateCubeTexture(size, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr);
            for (UINT level = 0; made != nullptr && level < levels; ++level) {
                // All six faces get the same picture, so a scene meant for flat textures works on
                // a cube without caring which face it reads.
                for (int face = 0; face < 6; ++face) {
                    made->LockRect(D3DCUBEMAP_FACES(face), level, &rect, nullptr, 0);
                    fill(static_cast<BYTE*>(rect.pBits), rect.Pitch, level);
                    made->UnlockRect(D3DCUBEMAP_FACES(face), level);
                }
            }
            return own(made);
        }
        IDirect3DVolumeTexture9* made = nullptr;
        // Width and height follow size and the depth is 1, so one lock per level and its row pitch
        // are enough to fill it.
        device->CreateVolumeTexture(size, size, 1, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &made, nullptr);
        for (UINT level = 0; made != nullptr && level < levels; ++level) {
            D3DLOCKED_BOX box{};
            made->LockBox(level, &box, nullptr, 0);
            fill(static_cast<BYTE*>(box.pBits), box.RowPitch, level);
            made->UnlockBox(level);
        }
        return own(made);
    }

    // Both colour and alpha select the texture alone, so a drawn pixel is the filtered texel, with
    // the vertex colour left out. The three filters are set on every call, since an earlier call
    // in the same scene may have left others.
    void sampleStage0(IDirect3DBaseTexture9* from, DWORD minFilter, DWORD magFilter, DWORD mipFilter) {
        device->SetTexture(0, from);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, minFilter);
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, magFilter);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, mipFilter);
    }

    // ---- Filters ----

    // Two columns, black and white, magnified 8 times: pixel 7 lies at
    // texel coordinate 0.44, black when point sampled, a mix when linear.
    uint32_t magnified(Kind kind, DWORD filter) {
        // The lookup works out as 7.5 / 16 of the width, times 2 texels, less half a texel:
        // 0.4375. A linear mix is then 0.4375 * 255, about 0x70 in each colour channel. The
        // minifying filter is fixed, because this scene should depend on the magnifying one.
        sampleStage0(texture(kind, 2, 1, [](UINT, UINT x) { return x == 0 ? kBlack : kWhite; }), D3DTEXF_POINT,
                     filter, D3DTEXF_NONE);
        clear(kBlue);
        quad(0, 0, 16, 16, kWhite, 0.5f, 0, 0, 1, 1, kind);
        return pixel(7, 8);
    }

    // Sixteen alternating columns on one pixel, without mip levels: one
    // texel when point sampled, grey when linear.
    uint32_t minified(Kind kind, DWORD filter) {
        // The centre of the single pixel falls on u = 0.5, the border between texel 7, white, and
        // texel 8, black. A linear filter gives half of each, about 0x80, while a point filter
        // gives either of the two, depending on rounding.
        sampleStage0(texture(kind, 16, 1, [](UINT, UINT x) { return x % 2 ? kWhite : kBlack; }), filter,
                     D3DTEXF_POINT, D3DTEXF_NONE);
        clear(kBlue);
        quad(0, 0, 1, 1, kWhite, 0.5f, 0, 0, 1, 1, kind);
        return pixel(0, 0);
    }

    // Level 0 red, level 1 blue, drawn texel for pixel with a level bias.
    uint32_t mipmapped(Kind kind, DWORD mipFilter, float bias) {
        // Eight texels on eight pixels put the level of detail at 0, so the bias alone decides the
        // level. A bias of 0.4 stays on level 0, red, with the nearest level, and gives 0.6 red
        // plus 0.4 blue when levels are mixed. A bias of 1 reaches level 1, blue.
        sampleStage0(texture(kind, 8, 2, [](UINT level, UINT) { return level == 0 ? kRed : kBlue; }), D3DTEXF_POINT,
                     D3DTEXF_POINT, mipFilter);
        // Sampler states take a DWORD, and the bias is a float whose bits are passed through
        // unchanged; a converted number would mean something else.
        device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, floatBits(bias));
        clear(kBlack);
        quad(0, 0, 8, 8, kWhite, 0.5f, 0, 0, 1, 1, kind);
        return pixel(4, 4);
    }

    // Stripes one texel wide across u, squeezed 8 times in v: an isotropic
    // filter reads a small level (grey), an anisotropic one keeps the stripes.
    int stripeContrast(DWORD minFilter) {
        // Five levels lead from 16 texels down to 1, and every level after the first is plain
        // grey. Sixteen texels on two rows squeeze v by 8, so a filter that follows the longer
        // side takes level 3 and sees grey, with no contrast. One that follows the shorter side
        // stays on level 0 and takes more samples along v, which keeps the black and white
        // stripes.
        sampleStage0(texture(Kind::Flat, 16, 5,
                             [](UINT level, UINT x) { return level > 0 ? 0xff808080u : (x % 2 ? kWhite : kBlack); }),
                     minFilter, D3DTEXF_LINEAR, D3DTEXF_POINT);
        // Set to the most the device offers, since a smaller ratio could push the lookup into the
        // grey levels.
        device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, caps.MaxAnisotropy);
        clear(kBlue);
        quad(0, 0, 16, 2);
        Image image = backBuffer();
        int most = 0;
        // Looks for the largest difference between neighbours and not at one fixed pair. The
        // columns at both edges are left out or used just as a neighbour.
        for (UINT x = 1; x < 15; ++x) {
            most = std::max(most, std::abs(channel(image.at(x, 0), 16) - channel(image.at(x + 1, 0), 16)));
        }
        return most;
    }

    // ---- Addressing ----

    // Four texels red, green, blue, white (on both axes alike), sampled at
    // (s, t) under the modes given.
    uint32_t addressed(Kind kind, DWORD modeU, DWORD modeV, float s, float t) {
        // Four vertices share one coordinate, so the whole quad reads a single point of the
        // texture and the result depends on nothing but the address modes.
        const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
        sampleStage0(texture(kind, 4, 1, [&](UINT, UINT x) { return texels[x]; }), D3DTEXF_POINT, D3DTEXF_POINT,
                     D3DTEXF_NONE);
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, modeU);
        device->SetSamplerState(0, D3DSAMP_ADDRESSV, modeV);
        // The depth axis takes the mode of u, but its coordinate is 0.5 for volumes, inside the
        // texture, where each mode behaves alike.
        device->SetSamplerState(0, D3DSAMP_ADDRESSW, modeU);
        device->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0xff808080);
        clear(kBlack);
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = {float(i & 1) * 4 - 0.5f, float(i >> 1) * 4 - 0.5f, 0.5f, 1, kWhite, 0, s, t,
                    kind == Kind::Volume ? 0.5f : 0.0f};
        }
        drawStrip(v, 4);
        return pixel(1, 1);
    }

    AssertionResult addressScene(Kind kind, DWORD mode) {
        // At u = 1.375 wrapping gives 0.375, which is texel 1.5 of 4 and so green. Mirroring gives
        // 2 - 1.375 = 0.625, texel 2.5, blue. Clamping stays on the last texel, white, and the
        // border mode shows the grey border colour. Mirroring once is tried at -0.375, which
        // reflects to 0.375, green; one coordinate thus separates four of the modes.
        switch (mode) {
            case D3DTADDRESS_WRAP: return near(addressed(kind, mode, D3DTADDRESS_WRAP, 1.375f, 0.125f), kGreen, 0);
            case D3DTADDRESS_MIRROR: return near(addressed(kind, mode, D3DTADDRESS_WRAP, 1.375f, 0.125f), kBlue, 0);
            case D3DTADDRESS_CLAMP: return near(addressed(kind, mode, D3DTADDRESS_WRAP, 1.375f, 0.125f), kWhite, 0);
            case D3DTADDRESS_BORDER:
                return near(addressed(kind, mode, D3DTADDRESS_WRAP, 1.375f, 0.125f), 0xff808080, 0);
            case D3DTADDRESS_MIRRORONCE:
                return near(addressed(kind, mode, D3DTADDRESS_WRAP, -0.375f, 0.125f), kGreen, 0);
            default:  // independent u and v: u wraps while v meets the border, and the other way round
                // First v = 1.5 lies outside and must show the border although u wraps; then v
                // wraps and u, inside at 0.375, must show green and no border. If one mode were
                // used for both axes, one of the two would fail.
                return all({near(addressed(kind, D3DTADDRESS_WRAP, D3DTADDRESS_BORDER, 1.375f, 1.5f), 0xff808080, 0),
                            near(addressed(kind, D3DTADDRESS_BORDER, D3DTADDRESS_WRAP, 0.375f, 1.5f), kGreen, 0)});
        }
    }

    // ---- Texture stages ----

    static constexpr uint32_t kTexel = 0x80604020, kDiffuse = 0xc0204080, kFactor = 0x40102030;

    // Stage 0 with the operation on (TEXTURE, DIFFUSE) and TFACTOR as
    // argument 0, against the operation's formula on each channel.
    AssertionResult textureOperation(DWORD op) {
        // One texel, so the filter and the coordinates play no part and the three inputs of the
        // stage are known constants.
        IDirect3DTexture9* flat = own(makeTexture(1, 1, {kTexel}));
        const Color t = unpack(kTexel), d = unpack(kDiffuse), f = unpack(kFactor);
        device->SetTexture(0, flat);
        device->SetRenderState(D3DRS_TEXTUREFACTOR, kFactor);
        device->SetTextureStageState(0, D3DTSS_COLOROP, op);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_COLORARG0, D3DTA_TFACTOR);
        // These operations are defined for the colour alone, so alpha selects the texture there.
        // The formula answers with the texture's alpha for channel 0 to match.
        const bool colorOnly = op >= D3DTOP_MODULATEALPHA_ADDCOLOR && op <= D3DTOP_MODULATEINVCOLOR_ADDALPHA;
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, colorOnly ? DWORD(D3DTOP_SELECTARG1) : op);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG0, D3DTA_TFACTOR);
        // Works on one channel, with a1 the texture, a2 the diffuse colour and a0 the texture
        // factor. Modulating red, for example, multiplies 0x60 by 0x20: 96 * 32 / 255 is about 12,
        // so 0x0c is due.
        auto formula = [&](int c) -> float {
            const float a1 = t[c], a2 = d[c], a0 = f[c];
            switch (op) {
                // A disabled first stage leaves the diffuse colour as it came in, for alpha as
                // well.
                case D3DTOP_DISABLE: return d[c];
                case D3DTOP_SELECTARG1: return a1;
                case D3DTOP_SELECTARG2: return a2;
                case D3DTOP_MODULATE: return a1 * a2;
                case D3DTOP_MODULATE2X: return 2 * a1 * a2;
                case D3DTOP_MODULATE4X: return 4 * a1 * a2;
                case D3DTOP_ADD: return a1 + a2;
                case D3DTOP_ADDSIGNED: return a1 + a2 - 0.5f;
                case D3DTOP_ADDSIGNED2X: return 2 * (a1 + a2 - 0.5f);
                case D3DTOP_SUBTRACT: return a1 - a2;
                case D3DTOP_ADDSMOOTH: return a1 + a2 - a1 * a2;
                case D3DTOP_BLENDDIFFUSEALPHA:
                case D3DTOP_BLENDCURRENTALPHA: return a1 * d.a + a2 * (1 - d.a);  // current is diffuse on stage 0
                case D3DTOP_BLENDTEXTUREALPHA: return a1 * t.a + a2 * (1 - t.a);
                case D3DTOP_BLENDFACTORALPHA: return a1 * f.a + a2 * (1 - f.a);
                case D3DTOP_BLENDTEXTUREALPHAPM: return a1 + a2 * (1 - t.a);
                case D3DTOP_MODULATEALPHA_ADDCOLOR: return c == 0 ? t.a : a1 + t.a * a2;
                case D3DTOP_MODULATECOLOR_ADDALPHA: return c == 0 ? t.a : a1 * a2 + t.a;
                case D3DTOP_MODULATEINVALPHA_ADDCOLOR: return c == 0 ? t.a : a1 + (1 - t.a) * a2;
                case D3DTOP_MODULATEINVCOLOR_ADDALPHA: return c == 0 ? t.a : (1 - a1) * a2 + t.a;
                case D3DTOP_DOTPRODUCT3:
                    // One number for all four channels: each argument is shifted from 0..1 to
                    // -0.5..0.5 first, and the factor 4 brings the product back to full range. It
                    // ignores c for that reason.
                    return 4 * ((t.r - 0.5f) * (d.r - 0.5f) + (t.g - 0.5f) * (d.g - 0.5f) + (t.b - 0.5f) * (d.b - 0.5f));
                case D3DTOP_MULTIPLYADD: return a0 + a1 * a2;
                default: return a0 * a1 + (1 - a0) * a2;  // LERP
            }
        };
        // Cleared to transparent black, so that an alpha channel that was not written shows too.
        clear(0);
        quad(0, 0, 4, 4, kDiffuse);
        // Sums and differences can leave the range, as adding or subtracting does; the target
        // holds 0 to 1, so the expected value is held there as well.
        return near(pixel(1, 1), channels([&](int c) { return std::clamp(formula(c), 0.0f, 1.0f); }));
    }

    // PREMODULATE: the stage's result is modulated by the next stage's texture.
    AssertionResult premodulate() {
        // The texture sits on stage 1, but stage 1 merely passes the current colour on. The texel
        // can therefore reach the pixel just through the premodulation asked for on stage 0, and
        // the expected product of texel and diffuse colour shows that it did.
        IDirect3DTexture9* flat = own(makeTexture(1, 1, {kTexel}));
        device->SetTexture(1, flat);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_PREMODULATE);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        // Enables stage 1 for colour and alpha; it has to run, because it is the next stage whose
        // texture the operation refers to.
        for (DWORD type : {D3DTSS_COLOROP, D3DTSS_ALPHAOP}) {
            device->SetTextureStageState(1, D3DTEXTURESTAGESTATETYPE(type), D3DTOP_SELECTARG1);
        }
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
        device->SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        const Color t = unpack(kTexel), d = unpack(kDiffuse);
        clear(0);
        quad(0, 0, 4, 4, kDiffuse);
        return near(pixel(1, 1), channels([&](int c) { return t[c] * d[c]; }));
    }

    // A V8U8 bump map (du = 0.5) on stage 0 moves stage 1's lookup into a
    // four-texel row through the stage's matrix; with luminance the next
    // texture is scaled by LSCALE * L + LOFFSET (L is 1: V8U8 has no L).
    AssertionResult bumpMapping(bool luminance) {
        // Without such a texture the scene cannot run, and it ends here with a message before
        // anything is locked.
        IDirect3DTexture9* bump = nullptr;
        device->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &bump, nullptr);
        if (own(bump) == nullptr) {
            return AssertionFailure() << "no V8U8 texture";
        }
        D3DLOCKED_RECT rect{};
        bump->LockRect(0, &rect, nullptr, 0);
        // The first byte is the offset along u, signed: 64 / 127 is about 0.5. The second, along
        // v, stays 0, so the lookup moves sideways alone.
        static_cast<BYTE*>(rect.pBits)[0] = 64;  // du = 0.5
        static_cast<BYTE*>(rect.pBits)[1] = 0;
        bump->UnlockRect(0);
        const uint32_t texels[4] = {kRed, kGreen, kBlue, kWhite};
        device->SetTexture(0, bump);
        device->SetTexture(1, texture(Kind::Flat, 4, 1, [&](UINT, UINT x) { return texels[x]; }));
        for (DWORD s = 0; s < 2; ++s) {
            // Point sampling on both stages keeps the result to one of the four texels, so a wrong
            // offset gives a clearly different colour.
            device->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            device->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        }
        device->SetTextureStageState(0, D3DTSS_COLOROP, luminance ? D3DTOP_BUMPENVMAPLUMINANCE : D3DTOP_BUMPENVMAP);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, floatBits(0.5f));  // u += du / 2
        device->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, floatBits(1.0f));
        // With a luminance of 1 the factor is 0.25 * 1 + 0.25 = 0.5, so the green texel comes out
        // at 0x80. The plain bump operation does not use these two states, and the texel stays at
        // full green.
        device->SetTextureStageState(0, D3DTSS_BUMPENVLSCALE, floatBits(0.25f));
        device->SetTextureStageState(0, D3DTSS_BUMPENVLOFFSET, floatBits(0.25f));
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // The vertices carry one set of coordinates, and both stages have to read it; by default
        // stage 1 would look for a second set.
        device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        clear(0);
        // 32 pixels for 4 texels. Pixel 2 lies at 2.5 / 32 = 0.08, in the first quarter, and 0.33
        // after the shift, in the second.
        quad(0, 0, 32, 4);
        // Pixel 2 sits at u = 0.08: the red texel without the bump, green with u + 0.25.
        return near(pixel(2, 1) | 0xff000000, luminance ? 0xff008000 : kGreen);
    }

    // ---- Blending and comparisons ----

    static constexpr uint32_t kSource = 0xc0ff4000, kDestination = 0x40204080, kBlendFactor = 0x80402010;

    // Gives the factor for one channel, with 0 for alpha. Factors that use alpha are the same for
    // all channels, those that use a colour follow c, and the saturating one is min(source alpha,
    // 1 - destination alpha) for colours but 1 for alpha.
    static float blendFactor(DWORD factor, const Color& s, const Color& d, int c) {
        const Color b = unpack(kBlendFactor);
        switch (factor) {
            case D3DBLEND_ZERO: return 0;
            case D3DBLEND_ONE: return 1;
            case D3DBLEND_SRCCOLOR: return s[c];
            case D3DBLEND_INVSRCCOLOR: return 1 - s[c];
            case D3DBLEND_SRCALPHA: return s.a;
            case D3DBLEND_INVSRCALPHA: return 1 - s.a;
            case D3DBLEND_DESTALPHA: return d.a;
            case D3DBLEND_INVDESTALPHA: return 1 - d.a;
            case D3DBLEND_DESTCOLOR: return d[c];
            case D3DBLEND_INVDESTCOLOR: return 1 - d[c];
            case D3DBLEND_SRCALPHASAT: return c == 0 ? 1 : std::min(s.a, 1 - d.a);
            default: return b[c];  // BLENDFACTOR
        }
    }

    // The factor as the source's (destination ZERO) or as the destination's (source ZERO).
    AssertionResult blend(DWORD factor, bool asSource) {
        const Color s = unpack(kSource), d = unpack(kDestination);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_BLENDFACTOR, kBlendFactor);
        // The other side is set to zero, which leaves a single product to check. With source alpha
        // as the source factor, red is 1.0 * 0.753 and comes out as 0xc0.
        device->SetRenderState(D3DRS_SRCBLEND, asSource ? factor : DWORD(D3DBLEND_ZERO));
        device->SetRenderState(D3DRS_DESTBLEND, asSource ? DWORD(D3DBLEND_ZERO) : factor);
        clear(kDestination);
        quad(0, 0, 4, 4, kSource);
        uint32_t expected = 0;
        // These two factors set both sides at once and override the destination factor, so the
        // expected value has two terms although the destination was set to zero above.
        if (asSource && factor == D3DBLEND_BOTHSRCALPHA) {
            expected = channels([&](int c) { return s[c] * s.a + d[c] * (1 - s.a); });
        } else if (asSource && factor == D3DBLEND_BOTHINVSRCALPHA) {
            expected = channels([&](int c) { return s[c] * (1 - s.a) + d[c] * s.a; });
        } else if (asSource) {
            expected = channels([&](int c) { return s[c] * blendFactor(factor, s, d, c); });
        } else {
            expected = channels([&](int c) { return d[c] * blendFactor(factor, s, d, c); });
        }
        return near(pixel(1, 1), expected);
    }

    // Which of three quads (below, at and beyond the reference) a comparison lets through.
    static std::vector<bool> passes(DWORD func) {
        // The order is that of the quads comparison() draws: smaller than the reference, equal to
        // it, greater than it. The values apply to depth and to alpha alike, since both compare
        // the new value with the reference on the right.
        switch (func) {
            case D3DCMP_NEVER: return {false, false, false};
            case D3DCMP_LESS: return {true, false, false};
            case D3DCMP_EQUAL: return {false, true, false};
            case D3DCMP_LESSEQUAL: return {true, true, false};
            case D3DCMP_GREATER: return {false, false, true};
            case D3DCMP_NOTEQUAL: return {true, false, true};
            case D3DCMP_GREATEREQUAL: return {false, true, true};
            default: return {true, true, true};
        }
    }

    AssertionResult comparison(DWORD func, bool depth) {
        // Depth is cleared to 0.5, the middle of the three depths used below, and serves as the
        // reference for the depth test.
        clear(kBlack, 0.5f);
        if (depth) {
            device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
            device->SetRenderState(D3DRS_ZFUNC, func);
        } else {
            device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
            device->SetRenderState(D3DRS_ALPHAREF, 0x80);
            device->SetRenderState(D3DRS_ALPHAFUNC, func);
            // The quads keep their different depths in the alpha test as well, so the depth test
            // is switched off; it would otherwise reject the one behind 0.5.
            device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        }
        const float depths[3] = {0.25f, 0.5f, 0.75f};
        // All three are white with alpha below, at and above the reference of 0x80. The alpha
        // value decides the test, and the colour makes a quad that got through visible.
        const D3DCOLOR colors[3] = {0x40ffffff, 0x80ffffff, 0xc0ffffff};
        for (int i = 0; i < 3; ++i) {
            quad(float(i) * 4, 0, float(i) * 4 + 4, 4, depth ? kWhite : colors[i], depths[i]);
        }
        Image image = backBuffer();
        const std::vector<bool> expected = passes(func);
        for (int i = 0; i < 3; ++i) {
            // Alpha is masked out, because the black background is opaque and the whole pixel
            // would never be 0.
            const bool drawn = (image.at(UINT(i) * 4 + 1, 1) & 0xffffff) != 0;
            if (drawn != expected[i]) {
                return AssertionFailure() << "quad " << i << (drawn ? " drawn" : " not drawn");
            }
        }
        return AssertionSuccess();
    }

    // A stencil operation on pass from a start value; the value left is
    // found by an EQUAL test against the expected one.
    AssertionResult stencilOperation(DWORD op) {
        // Start values are chosen where operations differ. At 255 the saturating increment stays
        // and the wrapping one goes to 0; at 0 the decrements stay at 0 or wrap to 255. Inverting
        // 5 gives 250, and replacing writes the reference 0x33. Keeping leaves the 5 of the
        // defaults.
        DWORD start = 5, expected = 5;
        switch (op) {
            case D3DSTENCILOP_ZERO: expected = 0; break;
            case D3DSTENCILOP_REPLACE: expected = 0x33; break;
            case D3DSTENCILOP_INCRSAT: start = expected = 255; break;
            case D3DSTENCILOP_DECRSAT: start = expected = 0; break;
            case D3DSTENCILOP_INVERT: expected = 250; break;
            case D3DSTENCILOP_INCR: start = 255, expected = 0; break;
            case D3DSTENCILOP_DECR: start = 0, expected = 255; break;
            default: break;
        }
        clear(kBlack, 1.0f, start);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        // The test lets everything pass, so the operation for a passed test is the one that runs.
        // The colour drawn here is not judged; it is covered by the green quad of stencilHolds.
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILPASS, op);
        device->SetRenderState(D3DRS_STENCILREF, 0x33);
        quad(0, 0, 4, 4, kRed);
        return stencilHolds(expected);
    }

    // Draws green where the stencil equals value and changes nothing in it. The caller must have
    // left the stencil test on, otherwise green would appear whatever the buffer holds.
    AssertionResult stencilHolds(DWORD value) {
        // Back to one set of operations, because the two-sided scene also ends here and its
        // counter-clockwise settings must not take part in the reading.
        device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, FALSE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
        device->SetRenderState(D3DRS_STENCILREF, value);
        quad(0, 0, 4, 4, kGreen);
        return near(pixel(1, 1), kGreen, 0) << " (stencil not " << value << ")";
    }

    // Counter-clockwise triangles take the CCW operations.
    AssertionResult twoSidedStencil() {
        // Starts from 5, while the two windings write different values, 0 for clockwise and 0x33
        // for counter-clockwise. The value left tells which set was used, and 5 would mean that
        // neither was.
        clear(kBlack, 1.0f, 5);
        device->SetRenderState(D3DRS_STENCILENABLE, TRUE);
        device->SetRenderState(D3DRS_TWOSIDEDSTENCILMODE, TRUE);
        device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_CCW_STENCILFUNC, D3DCMP_ALWAYS);
        device->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_ZERO);
        device->SetRenderState(D3DRS_CCW_STENCILPASS, D3DSTENCILOP_REPLACE);
        device->SetRenderState(D3DRS_STENCILREF, 0x33);
        quad(4, 0, 0, 4, kRed);  // mirrored: counter-clockwise
        return stencilHolds(0x33);
    }

    // ---- Fog ----

    void fog(DWORD tableMode, DWORD vertexMode, float start, float end) {
        // The table mode computes fog for each pixel and the vertex mode for each vertex. With
        // both off and fog enabled, the factor is taken from the alpha of the specular colour.
        // Start and end are floats passed by their bits.
        device->SetRenderState(D3DRS_FOGENABLE, TRUE);
        device->SetRenderState(D3DRS_FOGCOLOR, 0xff00ff00);
        device->SetRenderState(D3DRS_FOGTABLEMODE, tableMode);
        device->SetRenderState(D3DRS_FOGVERTEXMODE, vertexMode);
        device->SetRenderState(D3DRS_FOGSTART, floatBits(start));
        device->SetRenderState(D3DRS_FOGEND, floatBits(end));
    }

    // A red surface fogged green by the factor f (1 = no fog).
    static uint32_t fogged(float f) { return pack(1, f, 1 - f, 0); }

    // An untransformed quad over the target under the projection, its
    // corners at the given camera-space points.
    void modelQuad(const float corners[4][3], D3DCOLOR color, const D3DMATRIX& projection) {
        // World and view do nothing, so the corners are already in camera space and the projection
        // alone decides where they land. The corners have to come in strip order: top left, top
        // right, bottom left, bottom right.
        D3DMATRIX identity{};
        identity._11 = identity._22 = identity._33 = identity._44 = 1;
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        ModelVertex v[4];
        for (int i = 0; i < 4; ++i) {
            // The normal points back to the camera, which looks along +z. A light shining along +z
            // therefore hits the quad head on.
            v[i] = {corners[i][0], corners[i][1], corners[i][2], 0, 0, -1, color};
        }
        device->SetFVF(kModelFvf3);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(ModelVertex)), D3D_OK);
    }

    // Scales without perspective: w stays 1, and a depth of z ends up at z times the factor.
    // Scenes use that to make camera depth and buffer depth differ.
    static D3DMATRIX scaling(float x, float y, float z) {
        D3DMATRIX m{};
        m._11 = x;
        m._22 = y;
        m._33 = z;
        m._44 = 1;
        return m;
    }

    // Perspective with the near plane at 1 and the far at 10, 90 degrees wide.
    static D3DMATRIX perspective() {
        // For row vectors: z becomes (z - 1) * 10 / 9 and w becomes z. The near plane, z = 1,
        // gives 0, and the far plane gives 10 / 10 = 1. The eye distance in w is what the fog
        // scene by distance needs.
        D3DMATRIX m{};
        m._11 = m._22 = 1;
        m._33 = 10.0f / 9.0f;
        m._34 = 1;
        m._43 = -10.0f / 9.0f;
        return m;
    }

    // A camera-facing quad at depth z reaching x and y = +-extent.
    void facingQuad(float z, D3DCOLOR color, const D3DMATRIX& projection, float extent = 1) {
        // With the scaling matrix at 1 an extent of 1 fills the target. Under the perspective one
        // the extent must equal z to do so, since x is divided by it.
        const float e = extent;
        const float corners[4][3] = {{-e, e, z}, {e, e, z}, {-e, -e, z}, {e, -e, z}};
        modelQuad(corners, color, projection);
    }

    // ---- Buffers ----

    // A quad from a vertex buffer of the pool, pretransformed or not, drawn
    // by DrawPrimitive or DrawIndexedPrimitive.
    AssertionResult bufferedQuad(D3DPOOL pool, bool pretransformed, bool indexed) {
        const DWORD fvf = pretransformed ? D3DFVF_XYZRHW | D3DFVF_DIFFUSE : D3DFVF_XYZ | D3DFVF_DIFFUSE;
        // Four or three floats and a colour of 4 bytes. The stride also tells where the colour
        // goes, in the last 4 bytes of a vertex.
        const UINT stride = pretransformed ? 20 : 16;
        IDirect3DVertexBuffer9* buffer = nullptr;
        device->CreateVertexBuffer(4 * stride, 0, fvf, pool, &buffer, nullptr);
        if (own(buffer) == nullptr) {
            return AssertionFailure() << "no vertex buffer";
        }
        BYTE* bytes = nullptr;
        buffer->Lock(0, 0, reinterpret_cast<void**>(&bytes), 0);
        for (int i = 0; i < 4; ++i) {
            float* v = reinterpret_cast<float*>(bytes + i * stride);
            // Pretransformed corners are in pixels with the half-pixel shift; the others run from
            // -1 to 1 and fill the target under identity matrices. Either way the middle of the
            // target is covered.
            v[0] = pretransformed ? float(i & 1) * kWidth - 0.5f : float(i & 1) * 2 - 1;
            v[1] = pretransformed ? float(i >> 1) * kHeight - 0.5f : 1 - float(i >> 1) * 2;
            v[2] = 0.5f;
            if (pretransformed) {
                v[3] = 1;
            }
            // Copied as bytes, because the buffer is otherwise filled through a pointer to float.
            std::memcpy(bytes + i * stride + stride - 4, &kRed, 4);
        }
        buffer->Unlock();
        device->SetFVF(fvf);
        device->SetStreamSource(0, buffer, 0, stride);
        clear(kBlack);
        HRESULT result = D3D_OK;
        if (indexed) {
            IDirect3DIndexBuffer9* indices = nullptr;
            // Twelve bytes are six 16-bit indices. The pool is the same as that of the vertices,
            // so a scene covers both kinds of buffer in it.
            device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, pool, &indices, nullptr);
            if (own(indices) == nullptr) {
                return AssertionFailure() << "no index buffer";
            }
            WORD* list = nullptr;
            indices->Lock(0, 0, reinterpret_cast<void**>(&list), 0);
            // Two triangles with the same winding, over the four corners in strip order.
            const WORD order[6] = {0, 1, 2, 2, 1, 3};
            std::memcpy(list, order, sizeof order);
            indices->Unlock();
            device->SetIndices(indices);
            result = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        } else {
            result = device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        }
        // Tested before the pixel is read, so a refused draw is named as such and not reported as
        // a wrong colour.
        if (result != D3D_OK) {
            return AssertionFailure() << "draw refused";
        }
        return near(pixel(kWidth / 2, kHeight / 2), kRed, 0);
    }

    // ---- Shaders ----

    IDirect3DPixelShader9* pixelShader(const std::string& source) {
        // Assembles the text and creates the shader; trouble in either step fails the test and
        // shows the source. The shader is owned by the fixture, so it lives until the next
        // restore().
        std::vector<DWORD> tokens = assembledShader(source);
        IDirect3DPixelShader9* shader = nullptr;
        EXPECT_EQ(device->CreatePixelShader(tokens.data(), &shader), D3D_OK) << source;
        return own(shader);
    }
    IDirect3DVertexShader9* vertexShader(const std::string& source) {
        std::vector<DWORD> tokens = assembledShader(source);
        IDirect3DVertexShader9* shader = nullptr;
        EXPECT_EQ(device->CreateVertexShader(tokens.data(), &shader), D3D_OK) << source;
        return own(shader);
    }

    // Render-target textures 1..count-1 beside the back buffer, cleared.
    std::vector<IDirect3DSurface9*> extraTargets(UINT count, D3DFORMAT format = D3DFMT_A8R8G8B8) {
        std::vector<IDirect3DSurface9*> surfaces;
        // Starts at 1 because target 0 remains the back buffer. In the list returned, target i is
        // therefore at i - 1. The extra ones take the size of the back buffer.
        for (UINT i = 1; i < count; ++i) {
            IDirect3DTexture9* target = nullptr;
            device->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &target,
                                  nullptr);
            if (own(target) == nullptr) {
                ADD_FAILURE() << "no render target";
                return surfaces;
            }
            // GetSurfaceLevel returns a reference of its own beside that of the texture, so both
            // are handed to own().
            IDirect3DSurface9* surface = nullptr;
            target->GetSurfaceLevel(0, &surface);
            own(surface);
            device->SetRenderTarget(i, surface);
            surfaces.push_back(surface);
        }
        // Clearing with several targets bound clears all of them, together with depth and stencil.
        clear(0);
        return surfaces;
    }

    // The vertex declaration's element 1 of the type, filled with the given
    // bytes, reaching the colour through a vs_2_0.
    AssertionResult declType(BYTE type, const std::vector<BYTE>& value, uint32_t expected) {
        // The position takes the first 12 bytes, and the element under test follows at offset 12.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, type, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            D3DDECL_END(),
        };
        IDirect3DVertexDeclaration9* declaration = nullptr;
        if (device->CreateVertexDeclaration(elements, &declaration) != D3D_OK) {
            return AssertionFailure() << "declaration refused";
        }
        own(declaration);
        // The value has room for 8 bytes, the size of the largest types tried. Shorter ones leave
        // the rest at 0, and the stride is the same for all.
        struct Record {
            float x, y, z;
            BYTE value[8];
        } quad[4];
        for (int i = 0; i < 4; ++i) {
            quad[i] = {float(i & 1) * 2 - 1, 1 - float(i >> 1) * 2, 0.5f, {}};
            std::memcpy(quad[i].value, value.data(), value.size());
        }
        // Copies the decoded element into the diffuse colour without changing it. The position has
        // three components, so its w arrives as 1, and x and y from -1 to 1 fill the target.
        device->SetVertexShader(vertexShader("vs_2_0\ndcl_position v0\ndcl_color v1\nmov oPos, v0\nmov oD0, v1\n"));
        device->SetVertexDeclaration(declaration);
        clear(kBlue);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Record));
        return near(pixel(8, 8), expected);
    }

    // A vs_3_0 reading a 2 x 1 black and white texture at u = 0.44 with the filters.
    uint32_t vertexTexture(DWORD minFilter, DWORD magFilter) {
        // The coordinate is a constant in the shader, so all four vertices get the same colour and
        // the filled quad shows it evenly. At u = 0.44 the lookup is at 0.38 between the two
        // texels: black when point sampled, about 0x61 when linear. The level is given as 0 by the
        // last component.
        device->SetVertexShader(
            vertexShader("vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color o1\ndcl_2d s0\n"
                         "def c0, 0.44, 0.5, 0, 0\nmov o0, v0\ntexldl o1, c0, s0\n"));
        device->SetTexture(D3DVERTEXTEXTURESAMPLER0,
                           texture(Kind::Flat, 2, 1, [](UINT, UINT x) { return x == 0 ? kBlack : kWhite; }));
        // Vertex samplers have states apart from those of the pixel stages, so sampleStage0 would
        // have no effect here.
        device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MINFILTER, minFilter);
        device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER, magFilter);
        device->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        clear(kBlue);
        const float corners[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
        // The shader copies the positions, so the corners count as clip coordinates and the
        // matrices set by this call are not used.
        modelQuad(corners, kWhite, scaling(1, 1, 1));
        return pixel(8, 8);
    }

    // A pixel shader's colour (ps_2_x) on the whole target.
    uint32_t shaded(const std::string& source, IDirect3DBaseTexture9* sampled = nullptr) {
        // Binds the texture to sampler 0, or none when the shader reads none, and reads the pixel
        // in the middle. The quad supplies coordinates from 0 to 1 across the target for shaders
        // that read t0. The clear reaches every target bound at the time.
        device->SetPixelShader(pixelShader(source));
        device->SetTexture(0, sampled);
        clear(kBlack);
        quad(0, 0, kWidth, kHeight);
        return pixel(kWidth / 2, kHeight / 2);
    }

    // Defined below the field table; the scenes it returns hold this and may be run just as long
    // as the fixture lives.
    std::vector<Claim> claims();

    // Filled once in SetUp and used afterwards as the device's answer.
    D3DCAPS9 caps{};
    IDirect3DStateBlock9* defaults = nullptr;
    // Objects made by the current scene, one reference each, released and forgotten by the next
    // restore().
    std::vector<IUnknown*> owned;
};

// The fields that are sets of flags; the walk visits these and no others. The FVF entry masks out
// the count of texture coordinates, which is a number in the low bits and would otherwise be taken
// for claims.
const Field kFields[] = {
    {"Caps2", [](const D3DCAPS9& c) { return c.Caps2; }},
    {"Caps3", [](const D3DCAPS9& c) { return c.Caps3; }},
    {"PresentationIntervals", [](const D3DCAPS9& c) { return c.PresentationIntervals; }},
    {"DevCaps", [](const D3DCAPS9& c) { return c.DevCaps; }},
    {"DevCaps2", [](const D3DCAPS9& c) { return c.DevCaps2; }},
    {"PrimitiveMiscCaps", [](const D3DCAPS9& c) { return c.PrimitiveMiscCaps; }},
    {"RasterCaps", [](const D3DCAPS9& c) { return c.RasterCaps; }},
    {"ZCmpCaps", [](const D3DCAPS9& c) { return c.ZCmpCaps; }},
    {"AlphaCmpCaps", [](const D3DCAPS9& c) { return c.AlphaCmpCaps; }},
    {"SrcBlendCaps", [](const D3DCAPS9& c) { return c.SrcBlendCaps; }},
    {"DestBlendCaps", [](const D3DCAPS9& c) { return c.DestBlendCaps; }},
    {"ShadeCaps", [](const D3DCAPS9& c) { return c.ShadeCaps; }},
    {"TextureCaps", [](const D3DCAPS9& c) { return c.TextureCaps; }},
    {"TextureFilterCaps", [](const D3DCAPS9& c) { return c.TextureFilterCaps; }},
    {"CubeTextureFilterCaps", [](const D3DCAPS9& c) { return c.CubeTextureFilterCaps; }},
    {"VolumeTextureFilterCaps", [](const D3DCAPS9& c) { return c.VolumeTextureFilterCaps; }},
    {"TextureAddressCaps", [](const D3DCAPS9& c) { return c.TextureAddressCaps; }},
    {"VolumeTextureAddressCaps", [](const D3DCAPS9& c) { return c.VolumeTextureAddressCaps; }},
    {"LineCaps", [](const D3DCAPS9& c) { return c.LineCaps; }},
    {"StencilCaps", [](const D3DCAPS9& c) { return c.StencilCaps; }},
    {"FVFCaps", [](const D3DCAPS9& c) { return c.FVFCaps & ~DWORD(D3DFVFCAPS_TEXCOORDCOUNTMASK); }},
    {"TextureOpCaps", [](const D3DCAPS9& c) { return c.TextureOpCaps; }},
    {"VertexProcessingCaps", [](const D3DCAPS9& c) { return c.VertexProcessingCaps; }},
    {"DeclTypes", [](const D3DCAPS9& c) { return c.DeclTypes; }},
    {"VS20Caps.Caps", [](const D3DCAPS9& c) { return c.VS20Caps.Caps; }},
    {"PS20Caps.Caps", [](const D3DCAPS9& c) { return c.PS20Caps.Caps; }},
    {"VertexTextureFilterCaps", [](const D3DCAPS9& c) { return c.VertexTextureFilterCaps; }},
    {"StretchRectFilterCaps", [](const D3DCAPS9& c) { return c.StretchRectFilterCaps; }},
};

std::vector<Claim> D3d9Caps::claims() {
    std::vector<Claim> out;
    // The scenes are stored here and run later, after this function has returned. Lambdas must
    // therefore copy the local values they need, such as op or kind; a captured reference would
    // point to a variable that is gone.
    auto add = [&](const char* field, DWORD bit, std::string name, std::function<AssertionResult()> scene) {
        out.push_back({field, bit, std::move(name), std::move(scene)});
    };

    // Texture operations, blend factors, comparisons and stencil
    // operations: bit n - 1 stands for the value n.
    for (DWORD op = D3DTOP_DISABLE; op <= D3DTOP_LERP; ++op) {
        // The general scene applies a formula to two arguments. The three operations that involve
        // the next stage's texture cannot be judged that way and get scenes of their own.
        std::function<AssertionResult()> scene = [this, op] { return textureOperation(op); };
        if (op == D3DTOP_PREMODULATE) {
            scene = [this] { return premodulate(); };
        } else if (op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE) {
            scene = [this, op] { return bumpMapping(op == D3DTOP_BUMPENVMAPLUMINANCE); };
        }
        // Modulation has the value 4 and so bit 3, 0x8.
        add("TextureOpCaps", 1u << (op - 1), "texture operation " + std::to_string(op), scene);
    }
    // Every factor is listed for both sides. A claim whose bit the device does not report is never
    // run, so listing too many does no harm.
    for (DWORD factor = D3DBLEND_ZERO; factor <= D3DBLEND_BLENDFACTOR; ++factor) {
        add("SrcBlendCaps", 1u << (factor - 1), "source blend " + std::to_string(factor),
            [this, factor] { return blend(factor, true); });
        add("DestBlendCaps", 1u << (factor - 1), "destination blend " + std::to_string(factor),
            [this, factor] { return blend(factor, false); });
    }
    // One scene serves depth and alpha; the flag passed to comparison chooses between them.
    for (DWORD func = D3DCMP_NEVER; func <= D3DCMP_ALWAYS; ++func) {
        add("ZCmpCaps", 1u << (func - 1), "depth test " + std::to_string(func),
            [this, func] { return comparison(func, true); });
        add("AlphaCmpCaps", 1u << (func - 1), "alpha test " + std::to_string(func),
            [this, func] { return comparison(func, false); });
    }
    // Eight operations fill the low eight bits. The two-sided claim below has a bit of its own
    // above them.
    for (DWORD op = D3DSTENCILOP_KEEP; op <= D3DSTENCILOP_DECR; ++op) {
        add("StencilCaps", 1u << (op - 1), "stencil operation " + std::to_string(op),
            [this, op] { return stencilOperation(op); });
    }
    add("StencilCaps", D3DSTENCILCAPS_TWOSIDED, "two-sided stencil", [this] { return twoSidedStencil(); });

    // Filters and addressing, for each texture kind.
    struct KindFields {
        // The same scenes go under the caps field belonging to each texture kind. A null address
        // field means that no address modes are tried for that kind.
        Kind kind;
        const char* filters;
        const char* addresses;
    };
    for (const KindFields& k : {KindFields{Kind::Flat, "TextureFilterCaps", "TextureAddressCaps"},
                                KindFields{Kind::Cube, "CubeTextureFilterCaps", nullptr},
                                KindFields{Kind::Volume, "VolumeTextureFilterCaps", "VolumeTextureAddressCaps"}}) {
        // Copied out of the loop variable for the lambdas, which outlive the list this loop runs
        // over.
        const Kind kind = k.kind;
        add(k.filters, D3DPTFILTERCAPS_MAGFPOINT, "magnified point",
            [this, kind] { return near(magnified(kind, D3DTEXF_POINT), kBlack, 0); });
        // The expected mix is about 0x70. The bounds leave room for coarse filter weights but
        // exclude both texels.
        add(k.filters, D3DPTFILTERCAPS_MAGFLINEAR, "magnified linear",
            [this, kind] { return redBetween(magnified(kind, D3DTEXF_LINEAR), 0x40, 0xa0); });
        // Either texel is right here, since the lookup falls on the border between two. What must
        // not appear is a mix.
        add(k.filters, D3DPTFILTERCAPS_MINFPOINT, "minified point", [this, kind] {
            const uint32_t read = minified(kind, D3DTEXF_POINT);
            return read == kBlack || read == kWhite ? AssertionSuccess() : AssertionFailure() << hexText(read);
        });
        add(k.filters, D3DPTFILTERCAPS_MINFLINEAR, "minified linear",
            [this, kind] { return redBetween(minified(kind, D3DTEXF_LINEAR), 0x60, 0xa0); });
        // The bias of 0.4 is below one half, so the nearest level is 0. The next claim uses the
        // same bias and must show the share of both levels, which a point filter between levels
        // would not.
        add(k.filters, D3DPTFILTERCAPS_MIPFPOINT, "nearest level",
            [this, kind] { return near(mipmapped(kind, D3DTEXF_POINT, 0.4f), kRed, 0); });
        add(k.filters, D3DPTFILTERCAPS_MIPFLINEAR, "levels mixed",
            [this, kind] { return near(mipmapped(kind, D3DTEXF_LINEAR, 0.4f), pack(1, 0.6f, 0, 0.4f), 3); });
        if (k.addresses == nullptr) {
            continue;
        }
        const std::pair<DWORD, DWORD> modes[] = {{D3DPTADDRESSCAPS_WRAP, D3DTADDRESS_WRAP},
                                                 {D3DPTADDRESSCAPS_MIRROR, D3DTADDRESS_MIRROR},
                                                 {D3DPTADDRESSCAPS_CLAMP, D3DTADDRESS_CLAMP},
                                                 {D3DPTADDRESSCAPS_BORDER, D3DTADDRESS_BORDER},
                                                 {D3DPTADDRESSCAPS_MIRRORONCE, D3DTADDRESS_MIRRORONCE}};
        // The bit of the caps field and the mode set on the sampler are different numbers, hence
        // the pairs. The lambda copies mode under its own name, because a structured binding
        // cannot be captured directly in C++17.
        for (const auto& [bit, mode] : modes) {
            add(k.addresses, bit, "address mode " + std::to_string(mode),
                [this, kind, mode = mode] { return addressScene(kind, mode); });
        }
        // No address mode has the value 0, so it reaches the default branch of addressScene, where
        // the two axes get different modes.
        add(k.addresses, D3DPTADDRESSCAPS_INDEPENDENTUV, "independent u and v",
            [this, kind] { return addressScene(kind, 0); });
    }
    // Asks for a clear lead of 0x20 over the linear filter on the same picture, so a device that
    // treats both alike fails.
    add("TextureFilterCaps", D3DPTFILTERCAPS_MINFANISOTROPIC, "anisotropic minification", [this] {
        const int isotropic = stripeContrast(D3DTEXF_LINEAR), anisotropic = stripeContrast(D3DTEXF_ANISOTROPIC);
        if (anisotropic > isotropic + 0x20) {
            return AssertionSuccess();
        }
        return AssertionFailure() << "stripe contrast " << isotropic << " linear, " << anisotropic << " anisotropic";
    });
    // When a texture is enlarged evenly there is no longer axis to follow, so the result should be
    // the linear mix.
    add("TextureFilterCaps", D3DPTFILTERCAPS_MAGFANISOTROPIC, "anisotropic magnification (as linear)",
        [this] { return redBetween(magnified(Kind::Flat, D3DTEXF_ANISOTROPIC), 0x40, 0xa0); });
    add("RasterCaps", D3DPRASTERCAPS_ANISOTROPY, "anisotropy", [this] {
        return stripeContrast(D3DTEXF_ANISOTROPIC) > stripeContrast(D3DTEXF_LINEAR) + 0x20
                   ? AssertionSuccess()
                   : AssertionFailure() << "no stripes";
    });
    // A vertex shader has no screen to measure a size on, so the scene sets both filters to the
    // same value and does not depend on which one is used. The four claims share it.
    add("VertexTextureFilterCaps", D3DPTFILTERCAPS_MINFPOINT, "vertex texture minified point",
        [this] { return near(vertexTexture(D3DTEXF_POINT, D3DTEXF_POINT), kBlack, 0); });
    add("VertexTextureFilterCaps", D3DPTFILTERCAPS_MAGFPOINT, "vertex texture magnified point",
        [this] { return near(vertexTexture(D3DTEXF_POINT, D3DTEXF_POINT), kBlack, 0); });
    add("VertexTextureFilterCaps", D3DPTFILTERCAPS_MINFLINEAR, "vertex texture minified linear",
        [this] { return redBetween(vertexTexture(D3DTEXF_LINEAR, D3DTEXF_LINEAR), 0x40, 0xa0); });
    add("VertexTextureFilterCaps", D3DPTFILTERCAPS_MAGFLINEAR, "vertex texture magnified linear",
        [this] { return redBetween(vertexTexture(D3DTEXF_LINEAR, D3DTEXF_LINEAR), 0x40, 0xa0); });

    // StretchRect: 2 x 2 pixels (black, white columns) stretched over 16.
    for (DWORD filter : {D3DTEXF_POINT, D3DTEXF_LINEAR}) {
        // The same scene is entered for the minifying and the magnifying bit, since StretchRect
        // takes one filter for both. Everything it creates, the back buffer reference included,
        // goes to own().
        auto stretch = [this, filter] {
            IDirect3DSurface9* source = nullptr;
            device->CreateRenderTarget(2, 2, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &source, nullptr);
            // The right and bottom edges are excluded, so each rectangle covers one column of the
            // two.
            const RECT left{0, 0, 1, 2}, right{1, 0, 2, 2};
            device->ColorFill(own(source), &left, kBlack);
            device->ColorFill(source, &right, kWhite);
            IDirect3DSurface9* back = nullptr;
            device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
            own(back);
            clear(kBlue);
            const RECT to{16, 16, 32, 32};
            EXPECT_EQ(device->StretchRect(source, nullptr, back, &to, D3DTEXTUREFILTERTYPE(filter)), D3D_OK);
            // Pixel 23 is the eighth of the 16 pixels written, the place magnified() reads too:
            // 0.4375 between black and white.
            const uint32_t read = pixel(23, 20);
            return filter == D3DTEXF_POINT ? near(read, kBlack, 0) : redBetween(read, 0x40, 0xc0);
        };
        const DWORD min = filter == D3DTEXF_POINT ? D3DPTFILTERCAPS_MINFPOINT : D3DPTFILTERCAPS_MINFLINEAR;
        const DWORD mag = filter == D3DTEXF_POINT ? D3DPTFILTERCAPS_MAGFPOINT : D3DPTFILTERCAPS_MAGFLINEAR;
        add("StretchRectFilterCaps", min, "stretched (minifying filter)", stretch);
        add("StretchRectFilterCaps", mag, "stretched (magnifying filter)", stretch);
    }

    // Texture caps.
    add("TextureCaps", D3DPTEXTURECAPS_PERSPECTIVE, "perspective-correct coordinates", [this] {
        sampleStage0(texture(Kind::Flat, 2, 1, [](UINT, UINT x) { return x == 0 ? kBlack : kWhite; }),
                     D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            // The left edge has w = 1 and the right one w = 4. Correct interpolation divides u / w
            // by 1 / w: at 0.6 of the width that is 0.6 * 0.25 / (0.4 + 0.6 * 0.25) = 0.27. That
            // is still the black texel, while a straight line on the screen would reach the white
            // one.
            const float rhw = (i & 1) ? 0.25f : 1.0f;
            v[i] = {float(i & 1) * 40 - 0.5f, float(i >> 1) * 4 - 0.5f, 0.5f, rhw, kWhite, 0, float(i & 1), 0, 0};
        }
        clear(kBlue);
        drawStrip(v, 4);
        return near(pixel(24, 1), kBlack, 0);  // u = 0.27 there, 0.6 if interpolated on the screen
    });
    add("TextureCaps", D3DPTEXTURECAPS_ALPHA, "texture alpha", [this] {
        sampleStage0(own(makeTexture(1, 1, {0x40ffffff})), D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        clear(kBlack);
        quad(0, 0, 4, 4);
        return near(pixel(1, 1), 0x40ffffff, 1);
    });
    add("TextureCaps", D3DPTEXTURECAPS_PROJECTED, "projected coordinates", [this] {
        sampleStage0(texture(Kind::Flat, 2, 1, [](UINT, UINT x) { return x == 0 ? kBlack : kWhite; }),
                     D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        // Three coordinates are used, and the last divides the others. Undivided, 0.75 would hit
        // the white texel; divided by 2 it is 0.375 and hits the black one.
        device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3 | D3DTTFF_PROJECTED);
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = {float(i & 1) * 4 - 0.5f, float(i >> 1) * 4 - 0.5f, 0.5f, 1, kWhite, 0, 0.75f, 0.5f, 2.0f};
        }
        clear(kBlue);
        drawStrip(v, 4);
        return near(pixel(1, 1), kBlack, 0);  // u / q = 0.375
    });
    add("TextureCaps", D3DPTEXTURECAPS_CUBEMAP, "cube faces", [this] {
        IDirect3DCubeTexture9* cube = nullptr;
        device->CreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr);
        // One colour for each face, in the order +X, -X, +Y, -Y, +Z, -Z, which the directions
        // below follow. A swapped pair of faces shows up as the wrong colour.
        const uint32_t faces[6] = {kRed, kGreen, kBlue, kWhite, 0xff808080, 0xff404040};
        for (int face = 0; face < 6; ++face) {
            D3DLOCKED_RECT rect{};
            cube->LockRect(D3DCUBEMAP_FACES(face), 0, &rect, nullptr, 0);
            *static_cast<uint32_t*>(rect.pBits) = faces[face];
            cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
        }
        sampleStage0(own(cube), D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        const float directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        for (int face = 0; face < 6; ++face) {
            Vertex v[4];
            for (int i = 0; i < 4; ++i) {
                v[i] = {float(i & 1) * 4 - 0.5f, float(i >> 1) * 4 - 0.5f, 0.5f, 1, kWhite, 0, directions[face][0],
                        directions[face][1], directions[face][2]};
            }
            clear(kBlack);
            drawStrip(v, 4);
            // Stops at the first wrong face and adds its number, because the colour alone would
            // not say which direction was tried.
            if (AssertionResult result = near(pixel(1, 1), faces[face], 0); !result) {
                return result << " on face " << face;
            }
        }
        return AssertionSuccess();
    });
    add("TextureCaps", D3DPTEXTURECAPS_VOLUMEMAP, "volume slices", [this] {
        IDirect3DVolumeTexture9* volume = nullptr;
        device->CreateVolumeTexture(1, 1, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &volume, nullptr);
        D3DLOCKED_BOX box{};
        volume->LockBox(0, &box, nullptr, 0);
        *static_cast<uint32_t*>(box.pBits) = kRed;
        *reinterpret_cast<uint32_t*>(static_cast<BYTE*>(box.pBits) + box.SlicePitch) = kBlue;
        volume->UnlockBox(0);
        sampleStage0(own(volume), D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            // The depth 0.75 is the centre of the second of two slices, which was filled with blue
            // through the slice pitch.
            v[i] = {float(i & 1) * 4 - 0.5f, float(i >> 1) * 4 - 0.5f, 0.5f, 1, kWhite, 0, 0.5f, 0.5f, 0.75f};
        }
        clear(kBlack);
        drawStrip(v, 4);
        return near(pixel(1, 1), kBlue, 0);
    });
    // A bias of 1 has to reach the second level, blue; a texture without working levels would stay
    // red.
    add("TextureCaps", D3DPTEXTURECAPS_MIPMAP, "mipmapped 2D textures",
        [this] { return near(mipmapped(Kind::Flat, D3DTEXF_POINT, 1.0f), kBlue, 0); });
    add("TextureCaps", D3DPTEXTURECAPS_MIPCUBEMAP, "mipmapped cube textures",
        [this] { return near(mipmapped(Kind::Cube, D3DTEXF_POINT, 1.0f), kBlue, 0); });
    add("TextureCaps", D3DPTEXTURECAPS_MIPVOLUMEMAP, "mipmapped volume textures",
        [this] { return near(mipmapped(Kind::Volume, D3DTEXF_POINT, 1.0f), kBlue, 0); });

    // Lines.
    auto line = [this](D3DCOLOR color, float z) {
        // A horizontal line across the whole target on row 10, with both ends alike, read at
        // column 20. The line claims store a copy of this lambda.
        Vertex v[2] = {{0, 10, z, 1, color, 0, 0.5f, 0.5f, 0}, {kWidth, 10, z, 1, color, 0, 0.5f, 0.5f, 0}};
        device->SetFVF(kFvf);
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, v, sizeof(Vertex)), D3D_OK);
        return pixel(20, 10);
    };
    add("LineCaps", D3DLINECAPS_TEXTURE, "textured lines", [this, line] {
        sampleStage0(own(makeTexture(1, 1, {kRed})), D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        clear(kBlack);
        return near(line(kWhite, 0.5f), kRed, 0);
    });
    add("LineCaps", D3DLINECAPS_ZTEST, "depth-tested lines", [this, line] {
        // The buffer is cleared nearer than the line, 0.25 against 0.5, so a line that is tested
        // for depth must not appear.
        clear(kBlack, 0.25f);
        return near(line(kWhite, 0.5f), kBlack, 0);
    });
    add("LineCaps", D3DLINECAPS_BLEND, "blended lines", [this, line] {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        clear(kBlack);
        // White at an alpha of 0x80 over black gives about half.
        return redBetween(line(0x80ffffff, 0.5f), 0x70, 0x90);
    });
    add("LineCaps", D3DLINECAPS_ALPHACMP, "alpha-tested lines", [this, line] {
        device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
        device->SetRenderState(D3DRS_ALPHAREF, 0x80);
        // The line's alpha of 0x40 is not greater than the reference 0x80, so black has to remain.
        device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        clear(kBlack);
        return near(line(0x40ffffff, 0.5f), kBlack, 0);
    });
    add("LineCaps", D3DLINECAPS_FOG, "fogged lines", [this, line] {
        // Linear from 0 to 1, the factor at depth 0.5 is (1 - 0.5) / 1 = 0.5.
        fog(D3DFOG_LINEAR, D3DFOG_NONE, 0.0f, 1.0f);
        clear(kBlack);
        return near(line(kRed, 0.5f), fogged(0.5f), 2);
    });

    // Shading.
    auto gradient = [this](D3DCOLOR left, D3DCOLOR right, D3DCOLOR leftSpecular, D3DCOLOR rightSpecular) {
        // Left and right vertices differ and top and bottom ones do not, so the colour changes
        // along x alone. Pixel 16 of 32 is close to the middle and should hold about half of each
        // end.
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = {float(i & 1) * 32 - 0.5f, float(i >> 1) * 4 - 0.5f, 0.5f, 1, (i & 1) ? right : left,
                    (i & 1) ? rightSpecular : leftSpecular, 0, 0, 0};
        }
        clear(kBlack);
        drawStrip(v, 4);
        return pixel(16, 1);
    };
    add("ShadeCaps", D3DPSHADECAPS_COLORGOURAUDRGB, "colours interpolated",
        [gradient] { return near(gradient(kRed, kBlue, 0, 0), 0xff7f0080, 3); });
    add("ShadeCaps", D3DPSHADECAPS_SPECULARGOURAUDRGB, "specular interpolated", [this, gradient] {
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        // The diffuse colour is black, so what is seen is the specular colour added on top of it.
        return near(gradient(kBlack, kBlack, 0xff0000, 0x0000ff), 0xff7f0080, 3);
    });
    add("ShadeCaps", D3DPSHADECAPS_ALPHAGOURAUDBLEND, "alpha interpolated", [this, gradient] {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        // The colour is white on both sides and just alpha runs from 0 to 1. Over black the red
        // channel then shows the interpolated alpha.
        return redBetween(gradient(0x00ffffff, 0xffffffff, 0, 0), 0x70, 0x90);
    });
    add("ShadeCaps", D3DPSHADECAPS_FOGGOURAUD, "fog interpolated", [this, gradient] {
        // No fog is computed, so the factor comes from the specular alpha: 0 on the left, 1 on the
        // right, about a half where the pixel is read.
        fog(D3DFOG_NONE, D3DFOG_NONE, 0, 1);
        return near(gradient(kRed, kRed, 0x00000000, 0xff000000), fogged(0.5f), 5);  // fog in the specular alpha
    });

    // Raster caps.
    add("RasterCaps", D3DPRASTERCAPS_ZTEST, "depth test", [this] { return comparison(D3DCMP_LESS, true); });
    add("RasterCaps", D3DPRASTERCAPS_FOGVERTEX, "vertex fog", [this] {
        fog(D3DFOG_NONE, D3DFOG_LINEAR, 0.0f, 1.0f);
        clear(kBlack);
        // Camera depth is 0.5 and buffer depth 0.25. Fog computed at the vertices goes by the
        // first and gives 0.5; the second would give 0.75.
        facingQuad(0.5f, kRed, scaling(1, 1, 0.5f));
        return near(pixel(8, 8), fogged(0.5f), 2);
    });
    add("RasterCaps", D3DPRASTERCAPS_FOGTABLE, "pixel fog", [this] {
        fog(D3DFOG_LINEAR, D3DFOG_NONE, 0.0f, 1.0f);
        clear(kBlack);
        // Pretransformed at depth 0.25, so the fog factor from 0 to 1 is 0.75.
        quad(0, 0, 4, 4, kRed, 0.25f);
        return near(pixel(1, 1), fogged(0.75f), 2);
    });
    add("RasterCaps", D3DPRASTERCAPS_ZFOG, "pixel fog by depth", [this] {
        fog(D3DFOG_LINEAR, D3DFOG_NONE, 0.0f, 1.0f);
        clear(kBlack);
        // The same geometry as in the vertex fog scene, with the other result: under a projection
        // without perspective, pixel fog goes by the value in the depth buffer.
        facingQuad(0.5f, kRed, scaling(1, 1, 0.5f));  // depth 0.25
        return near(pixel(8, 8), fogged(0.75f), 2);
    });
    add("RasterCaps", D3DPRASTERCAPS_WFOG, "pixel fog by eye distance", [this] {
        fog(D3DFOG_LINEAR, D3DFOG_NONE, 0.0f, 4.0f);
        clear(kBlack);
        // Under the perspective projection fog goes by w, here 2 out of 4, a factor of 0.5. The
        // depth in the buffer would be (2 - 1) * 10 / 9 / 2 = 0.56, which on this range would mean
        // far less fog.
        facingQuad(2.0f, kRed, perspective(), 2.0f);  // w = 2
        return near(pixel(8, 8), fogged(0.5f), 2);
    });
    add("RasterCaps", D3DPRASTERCAPS_FOGRANGE, "range fog", [this] {
        fog(D3DFOG_NONE, D3DFOG_LINEAR, 0.0f, 10.0f);
        device->SetRenderState(D3DRS_RANGEFOGENABLE, TRUE);
        clear(kBlack);
        // Off the axis: about 5 away at depth 4 (fog 0.5 by range, 0.6 by depth).
        const float corners[4][3] = {{2.5f, 0.5f, 4}, {3.5f, 0.5f, 4}, {2.5f, -0.5f, 4}, {3.5f, -0.5f, 4}};
        // The scale of 0.25 brings x from 2.5..3.5 to 0.625..0.875, to the right of the middle,
        // around pixel 56 of 64. The distance is about sqrt(3 * 3 + 4 * 4) = 5 of the 10 that fog
        // spans.
        modelQuad(corners, kRed, scaling(0.25f, 1, 0.1f));
        return near(pixel(56, 24), fogged(0.5f), 4);
    });
    add("RasterCaps", D3DPRASTERCAPS_MIPMAPLODBIAS, "level bias",
        [this] { return near(mipmapped(Kind::Flat, D3DTEXF_POINT, 1.0f), kBlue, 0); });
    add("RasterCaps", D3DPRASTERCAPS_COLORPERSPECTIVE, "perspective-correct colours", [this] {
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            // The same w of 1 and 4 as for the coordinates, with black and white at the ends. The
            // grey read is the perspective share of white.
            const float rhw = (i & 1) ? 0.25f : 1.0f;
            v[i] = {float(i & 1) * 40 - 0.5f, float(i >> 1) * 4 - 0.5f, 0.5f, rhw, (i & 1) ? kWhite : kBlack, 0, 0, 0, 0};
        }
        clear(kBlue);
        drawStrip(v, 4);
        return near(pixel(24, 1), pack(1, 0.27f, 0.27f, 0.27f), 6);  // 0.6 if interpolated on the screen
    });
    add("RasterCaps", D3DPRASTERCAPS_SCISSORTEST, "scissor test", [this] {
        clear(kBlack);
        // The right and bottom edges are excluded, so pixels 0 to 3 may be drawn. One pixel inside
        // and one outside are read, as the quad covers the whole target.
        const RECT scissor{0, 0, 4, 4};
        device->SetScissorRect(&scissor);
        device->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
        quad(0, 0, kWidth, kHeight, kRed);
        return all({near(pixel(2, 2), kRed, 0), near(pixel(8, 8), kBlack, 0)});
    });
    add("RasterCaps", D3DPRASTERCAPS_DEPTHBIAS, "depth bias", [this] {
        clear(kBlack);
        quad(0, 0, 4, 4, kRed, 0.5f);
        // The second quad has exactly the depth of the first and would fail a strict comparison.
        // The bias of -0.01 brings it nearer, and green appears for that reason alone.
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        device->SetRenderState(D3DRS_DEPTHBIAS, floatBits(-0.01f));
        quad(0, 0, 4, 4, kGreen, 0.5f);
        return near(pixel(1, 1), kGreen, 0);
    });
    add("RasterCaps", D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS, "slope-scaled depth bias", [this] {
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            // Depth rises from 0.2 to 0.6 across the target. A slope is needed because the scaled
            // bias is the factor times the change of depth per pixel, which is 0 on a level quad.
            v[i] = {float(i & 1) * kWidth - 0.5f, float(i >> 1) * 4 - 0.5f, (i & 1) ? 0.6f : 0.2f, 1, kRed, 0, 0, 0, 0};
        }
        clear(kBlack);
        drawStrip(v, 4);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
        // With a factor of -1 the second drawing of the same vertices lies nearer by one step of
        // the slope and passes the strict comparison.
        device->SetRenderState(D3DRS_SLOPESCALEDEPTHBIAS, floatBits(-1.0f));
        for (Vertex& vertex : v) {
            vertex.diffuse = kGreen;
        }
        drawStrip(v, 4);
        return near(pixel(30, 1), kGreen, 0);
    });

    // Primitive caps.
    add("PrimitiveMiscCaps", D3DPMISCCAPS_MASKZ, "depth writes off", [this] {
        clear(kBlack);
        // The red quad at 0.2 is drawn without leaving its depth, so the green one behind it at
        // 0.5 still passes against the cleared depth. Had 0.2 been written, red would remain.
        device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        quad(0, 0, 4, 4, kRed, 0.2f);
        device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        quad(0, 0, 4, 4, kGreen, 0.5f);
        return near(pixel(1, 1), kGreen, 0);
    });
    // Draws one quad of each winding side by side and reports which were seen, clockwise first.
    // Checking both catches a mode that culls everything or the wrong side.
    auto culled = [this](DWORD mode) {
        device->SetRenderState(D3DRS_CULLMODE, mode);
        clear(kBlack);
        quad(0, 0, 4, 4, kRed);  // clockwise
        // Covers pixels 8 to 11; giving the right edge first turns the winding round.
        quad(12, 0, 8, 4, kGreen);  // counter-clockwise
        return std::make_pair(pixel(1, 1) == kRed, pixel(9, 1) == kGreen);
    };
    add("PrimitiveMiscCaps", D3DPMISCCAPS_CULLNONE, "no culling", [culled] {
        return culled(D3DCULL_NONE) == std::make_pair(true, true) ? AssertionSuccess() : AssertionFailure();
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_CULLCW, "clockwise culled", [culled] {
        return culled(D3DCULL_CW) == std::make_pair(false, true) ? AssertionSuccess() : AssertionFailure();
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_CULLCCW, "counter-clockwise culled", [culled] {
        return culled(D3DCULL_CCW) == std::make_pair(true, false) ? AssertionSuccess() : AssertionFailure();
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_COLORWRITEENABLE, "colour write mask", [this] {
        // Cleared to 0 in all channels before the mask is set. Red and blue are then written,
        // green and alpha must stay 0.
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_BLUE);
        quad(0, 0, 4, 4, kWhite);
        return near(pixel(1, 1), 0x00ff00ff, 0);
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_TSSARGTEMP, "temporary register", [this] {
        IDirect3DTexture9* flat = own(makeTexture(1, 1, {kTexel}));
        device->SetTexture(0, flat);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // The result of stage 0 goes to the temporary register and leaves the current colour
        // alone, which is still the diffuse one when stage 1 multiplies the two. If the texel went
        // to the current colour instead, the product would be a different one.
        device->SetTextureStageState(0, D3DTSS_RESULTARG, D3DTA_TEMP);
        device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEMP);
        device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
        const Color t = unpack(kTexel), d = unpack(kDiffuse);
        clear(0);
        quad(0, 0, 4, 4, kDiffuse);
        // Alpha is left out of the comparison, since the scene sets up the colour operations
        // alone.
        return near(pixel(1, 1) & 0xffffff, channels([&](int c) { return c == 0 ? 0 : t[c] * d[c]; }));
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_BLENDOP, "blend operations", [this] {
        const Color s = unpack(kSource), d = unpack(kDestination);
        struct Op {
            DWORD op;
            // Takes source and destination of one channel. Subtraction may go below 0, and pack
            // holds it there: blue is 0 - 0.5 and must read 0. Both factors are one, so the
            // operation works on the plain values.
            std::function<float(float, float)> f;
        } ops[] = {{D3DBLENDOP_SUBTRACT, [](float a, float b) { return a - b; }},
                   {D3DBLENDOP_REVSUBTRACT, [](float a, float b) { return b - a; }},
                   {D3DBLENDOP_MIN, [](float a, float b) { return std::min(a, b); }},
                   {D3DBLENDOP_MAX, [](float a, float b) { return std::max(a, b); }}};
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
        for (const Op& op : ops) {
            device->SetRenderState(D3DRS_BLENDOP, op.op);
            clear(kDestination);
            quad(0, 0, 4, 4, kSource);
            if (AssertionResult result = near(pixel(1, 1), channels([&](int c) { return op.f(s[c], d[c]); }));
                !result) {
                return result << " with operation " << op.op;
            }
        }
        return AssertionSuccess();
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_PERSTAGECONSTANT, "per-stage constant", [this] {
        // The constant differs in each of its four channels, so a swapped order of them would be
        // noticed.
        device->SetTextureStageState(0, D3DTSS_CONSTANT, 0x80402010);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_CONSTANT);
        clear(0);
        quad(0, 0, 4, 4);
        return near(pixel(1, 1), 0x80402010, 1);
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_FOGANDSPECULARALPHA, "specular colour and fog from its alpha", [this] {
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        fog(D3DFOG_NONE, D3DFOG_NONE, 0, 1);
        clear(0);
        quad(0, 0, 4, 4, 0xffc00000, 0.5f, 0, 0, 1, 1, Kind::Flat, 0x80400000);  // red 0.75 + 0.25, fog 0.5
        return near(pixel(1, 1), fogged(0.5f), 2);
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_SEPARATEALPHABLEND, "separate alpha blending", [this] {
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // Colour takes the source and drops the destination, while alpha does the opposite. The
        // pixel must then have the colour of one and the alpha of the other.
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
        device->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
        clear(kDestination);
        quad(0, 0, 4, 4, kSource);
        return near(pixel(1, 1), (kSource & 0xffffff) | (kDestination & 0xff000000), 1);
    });
    // Writes the same constant, (1, 0.5, 0.25) with alpha 0.5, to both targets, so any difference
    // between them comes from the states of the scene. In 8 bits it is 0x80ff8040.
    const std::string kTwoTargets = "ps_2_0\ndef c0, 1, 0.5, 0.25, 0.5\nmov oC0, c0\nmov oC1, c0\n";
    add("PrimitiveMiscCaps", D3DPMISCCAPS_INDEPENDENTWRITEMASKS, "write masks per target", [this, kTwoTargets] {
        std::vector<IDirect3DSurface9*> more = extraTargets(2);
        // This mask belongs to target 1; target 0 must still receive all channels. shaded() clears
        // both to opaque black first, and the expected alpha of 0xff shows that the clear is not
        // held back by the mask.
        device->SetRenderState(D3DRS_COLORWRITEENABLE1, D3DCOLORWRITEENABLE_RED);
        shaded(kTwoTargets);
        // Target 1 keeps the cleared black but for its red.
        return all({near(pixel(kWidth / 2, kHeight / 2), 0x80ff8040, 1),
                    near(targetImage(more[0]).at(kWidth / 2, kHeight / 2), 0xffff0000, 1)});
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS, "targets of different formats", [this] {
        std::vector<IDirect3DSurface9*> more = extraTargets(2, D3DFMT_R32F);
        shaded("ps_2_0\ndef c0, 0.75, 0.5, 0.25, 1\nmov oC0, c0\nmov oC1, c0\n");
        Image wide = targetImage(more[0]);
        float red = 0;
        // A pixel of this format is a float, so its bits are copied into one. The value 0.75 can
        // be held exactly, and the comparison can be strict.
        std::memcpy(&red, &wide.pixels[size_t(kHeight / 2) * kWidth + kWidth / 2], sizeof red);
        return red == 0.75f ? near(pixel(kWidth / 2, kHeight / 2), 0xffbf8040, 1)
                            : AssertionFailure() << "R32F target holds " << red;
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING, "blending on every target", [this, kTwoTargets] {
        std::vector<IDirect3DSurface9*> more = extraTargets(2);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        // Source times its alpha and nothing of the destination: every channel of the constant is
        // halved, alpha from 0.5 to 0.25. The reading is from target 1, where blending could have
        // been left out.
        device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
        shaded(kTwoTargets);
        return near(targetImage(more[0]).at(kWidth / 2, kHeight / 2), 0x40804020, 1);
    });
    add("PrimitiveMiscCaps", D3DPMISCCAPS_FOGVERTEXCLAMPED, "vertex fog clamped per vertex", [this] {
        fog(D3DFOG_NONE, D3DFOG_LINEAR, 0.0f, 1.0f);
        clear(kBlack);
        // Left edge at depth 0 (fog 1), right edge at 4 (fog -3, clamped to 0): half way 0.5.
        const float corners[4][3] = {{-1, 1, 0}, {1, 1, 4}, {-1, -1, 0}, {1, -1, 4}};
        // Interpolating an unclamped -3 with 1 would give -1 in the middle, which is full fog.
        // Clamped at the vertex, the middle keeps a half. The scale of 0.2 brings the far edge to
        // 0.8, so nothing is clipped.
        modelQuad(corners, kRed, scaling(1, 1, 0.2f));
        return near(pixel(kWidth / 2, kHeight / 2), fogged(0.5f), 6);
    });

    // Vertex processing.
    auto lit = [this](const D3DLIGHT9* light, DWORD ambient, D3DCOLOR vertexColor = kWhite) {
        D3DMATERIAL9 material{};
        material.Diffuse = {1, 1, 1, 1};
        material.Ambient = {0, 0, 1, 1};
        material.Specular = {1, 1, 1, 1};
        material.Power = 8;
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_LIGHTING, TRUE);
        device->SetRenderState(D3DRS_AMBIENT, ambient);
        if (light != nullptr) {
            device->SetLight(0, light);
            device->LightEnable(0, TRUE);
        }
        clear(kBlack);
        facingQuad(0.5f, vertexColor, scaling(1, 1, 1));
        return backBuffer();
    };
    add("VertexProcessingCaps", D3DVTXPCAPS_DIRECTIONALLIGHTS, "directional lights", [lit] {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {0.5f, 0.5f, 0.5f, 1};
        light.Direction = {0, 0, 1};
        // The light falls head on, so its diffuse 0.5 arrives undiminished.
        return near(lit(&light, 0).at(8, 8), 0xff808080, 1);
    });
    add("VertexProcessingCaps", D3DVTXPCAPS_POSITIONALLIGHTS, "point lights with range", [lit] {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_POINT;
        light.Diffuse = {1, 1, 1, 1};
        light.Attenuation0 = 2;
        // The corners lie 1.5 away, lit at a third (the angle) of a half (the attenuation).
        light.Range = 2;
        // Lighting is computed at the corners, which lie at (+-1, +-1, 0.5): distance sqrt(2.25) =
        // 1.5, cosine 0.5 / 1.5, attenuation 1 / 2. The product is 1 / 6 of 255, about 0x2a. With
        // a range of 1 no corner is reached and the middle stays black, although it is nearer to
        // the light.
        const uint32_t reached = lit(&light, 0).at(kWidth / 2, kHeight / 2);
        light.Range = 1;
        const uint32_t beyond = lit(&light, 0).at(kWidth / 2, kHeight / 2);
        return all({near(reached, 0xff2a2a2a, 3), near(beyond, kBlack, 0)});
    });
    add("VertexProcessingCaps", D3DVTXPCAPS_MATERIALSOURCE7, "material from the vertex colours", [this, lit] {
        // White ambient light shows the ambient colour of the material as it is. Taken from the
        // vertex it is red, taken from the material it is blue, and each setting must give its
        // own.
        device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_COLOR1);
        const bool fromVertex = lit(nullptr, kWhite, kRed).at(8, 8) == kRed;
        device->SetRenderState(D3DRS_AMBIENTMATERIALSOURCE, D3DMCS_MATERIAL);
        const bool fromMaterial = lit(nullptr, kWhite, kRed).at(8, 8) == kBlue;
        return fromVertex && fromMaterial ? AssertionSuccess() : AssertionFailure();
    });
    add("VertexProcessingCaps", D3DVTXPCAPS_LOCALVIEWER, "local viewer highlights", [this, lit] {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        // The light has a specular part and no diffuse one, and the ambient light is 0, so the
        // pixel shows the highlight alone.
        light.Specular = {1, 1, 1, 1};
        light.Direction = {0, 0, 1};
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
        // For a distant viewer the direction to the eye is the same everywhere and lines up with
        // the light, so even the corner gets the full highlight. For a local viewer the corner is
        // seen at an angle.
        const uint32_t distant = lit(&light, 0).at(0, 0);
        device->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
        const uint32_t local = lit(&light, 0).at(0, 0);
        // The corner seen from the eye at an angle: a weaker highlight.
        return channel(distant, 0) > channel(local, 0) + 0x20 ? AssertionSuccess()
                                                                : AssertionFailure() << hexText(distant) << " " << hexText(local);
    });
    auto generated = [this](DWORD generation) {
        const uint32_t quarters[4] = {kRed, kGreen, kBlue, kWhite};
        sampleStage0(texture(Kind::Flat, 4, 1, [&](UINT, UINT x) { return quarters[x]; }), D3DTEXF_POINT,
                     D3DTEXF_POINT, D3DTEXF_NONE);
        // Generated coordinates can be negative, and clamping turns those into the first texel,
        // red.
        device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        // The high part of this state asks for coordinates computed from the vertex. The quad
        // drawn here has none of its own, so a lookup can move across the texture through
        // generation alone.
        device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, generation);
        clear(kBlack);
        facingQuad(0.5f, kWhite, scaling(1, 1, 1));
        return backBuffer();
    };
    add("VertexProcessingCaps", D3DVTXPCAPS_TEXGEN, "coordinates from camera-space positions", [generated] {
        // Pixel 52 is at x = 52.5 / 64 * 2 - 1 = 0.64, which lies in the third of four texels.
        Image image = generated(D3DTSS_TCI_CAMERASPACEPOSITION);  // u = x: clamped red left, 0.64 at pixel 52
        return all({near(image.at(8, 24), kRed, 0), near(image.at(52, 24), kBlue, 0)});
    });
    // For the left corners the reflected ray is (-0.67, +-0.67, -0.33), m is 2.31 and u = 0.21;
    // the right ones give 0.79. Pixel 8 lies 0.13 of the way across, at u = 0.29, inside the
    // second texel, green.
    add("VertexProcessingCaps", D3DVTXPCAPS_TEXGEN_SPHEREMAP, "sphere map", [generated] {
        // u = 0.5 + x / m, m = 2 sqrt(x^2 + y^2 + (z + 1)^2) of the corners' reflected eye rays.
        return near(generated(D3DTSS_TCI_SPHEREMAP).at(8, 24), kGreen, 0);
    });

    // FVF: point sizes in the vertices.
    add("FVFCaps", D3DFVFCAPS_PSIZE, "point size per vertex", [this] {
        // The order follows the vertex format: position, point size, colour. A size of 8 around 16
        // reaches from 12 to 20, so pixel 13 is covered and pixel 10 is not; a point of size 1
        // would miss the first.
        struct Point {
            float x, y, z, rhw, size;
            D3DCOLOR color;
        } point{16, 16, 0.5f, 1, 8, kRed};
        clear(kBlack);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_PSIZE | D3DFVF_DIFFUSE);
        device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point);
        return all({near(pixel(13, 13), kRed, 0), near(pixel(10, 10), kBlack, 0)});
    });

    // Devices and resources.
    add("DevCaps", D3DDEVCAPS_EXECUTESYSTEMMEMORY, "vertices in system memory",
        [this] { return bufferedQuad(D3DPOOL_SYSTEMMEM, false, false); });
    // The pool is what separates this claim from the one for system memory; the last two arguments
    // of bufferedQuad choose pretransformed vertices and indices.
    add("DevCaps", D3DDEVCAPS_EXECUTEVIDEOMEMORY, "vertices in the default pool",
        [this] { return bufferedQuad(D3DPOOL_DEFAULT, false, false); });
    add("DevCaps", D3DDEVCAPS_TLVERTEXSYSTEMMEMORY, "pretransformed vertices in system memory",
        [this] { return bufferedQuad(D3DPOOL_SYSTEMMEM, true, false); });
    add("DevCaps", D3DDEVCAPS_TLVERTEXVIDEOMEMORY, "pretransformed vertices in the default pool",
        [this] { return bufferedQuad(D3DPOOL_DEFAULT, true, false); });
    add("DevCaps", D3DDEVCAPS_DRAWPRIMITIVES2, "DrawPrimitive", [this] { return bufferedQuad(D3DPOOL_MANAGED, true, false); });
    add("DevCaps", D3DDEVCAPS_DRAWPRIMITIVES2EX, "DrawIndexedPrimitive",
        [this] { return bufferedQuad(D3DPOOL_MANAGED, true, true); });
    add("DevCaps", D3DDEVCAPS_DRAWPRIMTLVERTEX, "DrawPrimitiveUP with pretransformed vertices", [this] {
        clear(kBlack);
        quad(0, 0, 4, 4, kRed);
        return near(pixel(1, 1), kRed, 0);
    });
    add("DevCaps", D3DDEVCAPS_HWRASTERIZATION, "rasterisation", [this] {
        clear(kBlack);
        // Pixels 2 to 4 belong to the quad and 5 does not, which pins down both edges of the
        // filling rule.
        quad(2, 2, 5, 5, kRed);
        return all({near(pixel(2, 2), kRed, 0), near(pixel(4, 4), kRed, 0), near(pixel(5, 5), kBlack, 0)});
    });
    // A full white light head on must give white, which needs both the transform that fills the
    // target and the lighting.
    add("DevCaps", D3DDEVCAPS_HWTRANSFORMANDLIGHT, "transform and lighting", [lit] {
        D3DLIGHT9 light{};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Direction = {0, 0, 1};
        return near(lit(&light, 0).at(8, 8), kWhite, 1);
    });
    add("DevCaps", D3DDEVCAPS_TEXTUREVIDEOMEMORY, "textures in the default pool", [this] {
        sampleStage0(own(makeTexture(1, 1, {kRed})), D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        clear(kBlack);
        quad(0, 0, 4, 4);
        return near(pixel(1, 1), kRed, 0);
    });
    // Nothing is cleared between Present and the draw, so the quad has to land in the buffer that
    // is current afterwards.
    add("DevCaps", D3DDEVCAPS_CANRENDERAFTERFLIP, "drawing right after Present", [this] {
        clear(kBlack);
        EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
        quad(0, 0, 4, 4, kRed);
        return near(pixel(1, 1), kRed, 0);
    });
    add("DevCaps2", D3DDEVCAPS2_STREAMOFFSET, "stream offsets", [this] {
        IDirect3DVertexBuffer9* buffer = nullptr;
        device->CreateVertexBuffer(8 * sizeof(Vertex), 0, 0, D3DPOOL_MANAGED, &buffer, nullptr);
        Vertex* v = nullptr;
        own(buffer)->Lock(0, 0, reinterpret_cast<void**>(&v), 0);
        for (int i = 0; i < 8; ++i) {
            // Two quads in the same place, blue in the first four vertices and red in the last
            // four. The offset of four vertices picks the red one, and an offset that was ignored
            // would show blue.
            v[i] = {float(i & 1) * 4 - 0.5f, float((i >> 1) & 1) * 4 - 0.5f, 0.5f, 1, i < 4 ? kBlue : kRed, 0, 0, 0, 0};
        }
        buffer->Unlock();
        device->SetFVF(kFvf);
        EXPECT_EQ(device->SetStreamSource(0, buffer, 4 * sizeof(Vertex), sizeof(Vertex)), D3D_OK);
        clear(kBlack);
        device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        return near(pixel(1, 1), kRed, 0);
    });
    // Diffuse and specular colour are both declared at byte 16. The specular field of the vertices
    // is 0, so a device that read it from its usual place would give 0x40 and not the sum 0x80.
    add("DevCaps2", D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET, "elements sharing an offset", [this] {
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 1},
            D3DDECL_END(),
        };
        IDirect3DVertexDeclaration9* declaration = nullptr;
        if (device->CreateVertexDeclaration(elements, &declaration) != D3D_OK) {
            return AssertionFailure() << "declaration refused";
        }
        own(declaration);
        device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i] = {float(i & 1) * 4 - 0.5f, float(i >> 1) * 4 - 0.5f, 0.5f, 1, 0xff404040, 0, 0, 0, 0};
        }
        device->SetVertexDeclaration(declaration);
        clear(kBlack);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(Vertex));
        return near(pixel(1, 1), 0xff808080, 1);  // diffuse and specular both from the one colour
    });
    add("DevCaps2", D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES, "StretchRect from a texture", [this] {
        // The surface filled here is a level of a render-target texture, not a plain target.
        // Without rectangles the whole of it is stretched over the whole back buffer.
        IDirect3DTexture9* target = nullptr;
        device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);
        IDirect3DSurface9* surface = nullptr;
        own(target)->GetSurfaceLevel(0, &surface);
        own(surface);
        device->ColorFill(surface, nullptr, kRed);
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        own(back);
        clear(kBlack);
        EXPECT_EQ(device->StretchRect(surface, nullptr, back, nullptr, D3DTEXF_NONE), D3D_OK);
        return near(pixel(20, 20), kRed, 0);
    });
    add("Caps2", D3DCAPS2_DYNAMICTEXTURES, "dynamic textures relocked", [this] {
        IDirect3DTexture9* dynamic = own(makeTexture(1, 1, {kRed}));
        sampleStage0(dynamic, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        clear(kBlack);
        quad(0, 0, 4, 4);
        D3DLOCKED_RECT rect{};
        // Rewrites the texture between two draws of the same picture. The first quad must keep the
        // red it was drawn with, and the second must show the green.
        dynamic->LockRect(0, &rect, nullptr, D3DLOCK_DISCARD);
        *static_cast<uint32_t*>(rect.pBits) = kGreen;
        dynamic->UnlockRect(0);
        quad(4, 0, 8, 4);
        return all({near(pixel(1, 1), kRed, 0), near(pixel(5, 1), kGreen, 0)});
    });
    add("Caps2", D3DCAPS2_CANAUTOGENMIPMAP, "generated mip levels", [this] {
        IDirect3DTexture9* generated = nullptr;
        // Asking for 0 levels means the full chain down to 1 x 1. Level 0 alone is filled by hand.
        device->CreateTexture(8, 8, 0, D3DUSAGE_AUTOGENMIPMAP | D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                              &generated, nullptr);
        D3DLOCKED_RECT rect{};
        own(generated)->LockRect(0, &rect, nullptr, D3DLOCK_DISCARD);
        for (UINT y = 0; y < 8; ++y) {
            std::fill_n(reinterpret_cast<uint32_t*>(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch), 8, kBlue);
        }
        generated->UnlockRect(0);
        sampleStage0(generated, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_POINT);
        // The bias of 2 moves the lookup to level 2, whose content can just have come from
        // generation.
        device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, floatBits(2.0f));
        clear(kBlack);
        quad(0, 0, 8, 8);
        return near(pixel(4, 4), kBlue, 0);
    });
    add("Caps3", D3DCAPS3_COPY_TO_VIDMEM, "UpdateSurface into the default pool", [this] {
        // The source lies in system memory, where it can be locked and filled. The copy goes to a
        // texture in the default pool, which is then drawn to see what arrived.
        IDirect3DSurface9* source = nullptr;
        device->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr);
        D3DLOCKED_RECT rect{};
        own(source)->LockRect(&rect, nullptr, 0);
        for (UINT y = 0; y < 4; ++y) {
            std::fill_n(reinterpret_cast<uint32_t*>(static_cast<BYTE*>(rect.pBits) + y * rect.Pitch), 4, kRed);
        }
        source->UnlockRect();
        IDirect3DTexture9* target = nullptr;
        device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr);
        IDirect3DSurface9* level = nullptr;
        own(target)->GetSurfaceLevel(0, &level);
        EXPECT_EQ(device->UpdateSurface(source, nullptr, own(level), nullptr), D3D_OK);
        sampleStage0(target, D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE);
        clear(kBlack);
        quad(0, 0, 4, 4);
        return near(pixel(1, 1), kRed, 0);
    });
    add("Caps3", D3DCAPS3_COPY_TO_SYSTEMMEM, "GetRenderTargetData", [this] {
        clear(kBlack);
        quad(0, 0, 4, 4, kRed);
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        return near(targetImage(own(back)).at(1, 1), kRed, 0);
    });
    // Changes the interval through Reset. Reset puts the render states back to their defaults, so
    // lighting and culling are switched off again for what follows. It asks that resources in the
    // default pool be released first, which restore() did before the scene.
    auto presentWith = [this](UINT interval) {
        D3DPRESENT_PARAMETERS parameters = presentParameters();
        parameters.PresentationInterval = interval;
        if (device->Reset(&parameters) != D3D_OK) {
            return AssertionFailure() << "Reset refused";
        }
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        return device->Present(nullptr, nullptr, nullptr, nullptr) == D3D_OK ? AssertionSuccess()
                                                                             : AssertionFailure() << "Present failed";
    };
    add("PresentationIntervals", D3DPRESENT_INTERVAL_IMMEDIATE, "immediate presentation",
        [presentWith] { return presentWith(D3DPRESENT_INTERVAL_IMMEDIATE); });
    add("PresentationIntervals", D3DPRESENT_INTERVAL_ONE, "presentation with the retrace", [presentWith] {
        AssertionResult result = presentWith(D3DPRESENT_INTERVAL_ONE);
        // Returns to immediate presentation, so the scenes after this one do not wait for the
        // screen.
        presentWith(D3DPRESENT_INTERVAL_IMMEDIATE);
        return result;
    });

    // Declaration types, each read by a vs_2_0 into the colour.
    struct Type {
        DWORD bit;
        BYTE type;
        std::vector<BYTE> bytes;
        uint32_t expected;
    } types[] = {
        {D3DDTCAPS_UBYTE4, D3DDECLTYPE_UBYTE4, {0, 1, 0, 1}, 0xff00ff00},
        {D3DDTCAPS_UBYTE4N, D3DDECLTYPE_UBYTE4N, {0xff, 0x80, 0x40, 0xff}, 0xffff8040},
        {D3DDTCAPS_SHORT2N, D3DDECLTYPE_SHORT2N, {0xff, 0x7f, 0x00, 0x40}, 0xffff8000},  // (1, 0.5, 0, 1)
        {D3DDTCAPS_SHORT4N, D3DDECLTYPE_SHORT4N, {0xff, 0x7f, 0x00, 0x40, 0x00, 0x00, 0xff, 0x7f}, 0xffff8000},
        {D3DDTCAPS_USHORT2N, D3DDECLTYPE_USHORT2N, {0xff, 0xff, 0x00, 0x80}, 0xffff8000},
        {D3DDTCAPS_USHORT4N, D3DDECLTYPE_USHORT4N, {0xff, 0xff, 0x00, 0x80, 0x00, 0x40, 0xff, 0xff}, 0xffff8040},
        {D3DDTCAPS_UDEC3, D3DDECLTYPE_UDEC3, {0x01, 0x00, 0x10, 0x00}, 0xffff00ff},  // (1, 0, 1, 1)
        {D3DDTCAPS_DEC3N, D3DDECLTYPE_DEC3N, {0xff, 0x01, 0x00, 0x00}, 0xffff0000},  // (1, 0, 0, 1)
        {D3DDTCAPS_FLOAT16_2, D3DDECLTYPE_FLOAT16_2, {0x00, 0x3c, 0x00, 0x38}, 0xffff8000},
        {D3DDTCAPS_FLOAT16_4, D3DDECLTYPE_FLOAT16_4, {0x00, 0x3c, 0x00, 0x38, 0x00, 0x34, 0x00, 0x3c}, 0xffff8040},
    };
    // The loop variable is a reference to a local array, so the lambda copies the whole entry, its
    // bytes included.
    for (const Type& t : types) {
        add("DeclTypes", t.bit, "declaration type " + std::to_string(t.type),
            [this, t] { return declType(t.type, t.bytes, t.expected); });
    }

    // Pixel shader 2.x abilities.
    add("PS20Caps.Caps", D3DPS20CAPS_ARBITRARYSWIZZLE, "arbitrary swizzles",
        [this] { return near(shaded("ps_2_x\ndef c0, 1, 0.5, 0.25, 0\nmov r0, c0.wzyx\nmov oC0, r0\n"), 0xff004080, 1); });
    // The coordinate changes evenly, so its derivative is the same wherever the pixel is read. v
    // does not change along x, and green stays 0.
    add("PS20Caps.Caps", D3DPS20CAPS_GRADIENTINSTRUCTIONS, "gradients", [this] {
        // u runs 0..1 over the width: ddx(u) = 1 / 64, times 32 gives 0.5.
        return near(shaded("ps_2_x\ndcl t0.xy\ndef c0, 32, 32, 0, 1\ndsx r0, t0\nmul r0, r0, c0\nmov r0.w, c0.w\n"
                           "mov oC0, r0\n"),
                    0xff800000, 2);
    });
    // Each read uses the result of the one before as its coordinate, and ps_2_0 allows no more
    // than four such steps. The texture has one texel, so the grey comes back whatever the
    // coordinates are.
    add("PS20Caps.Caps", D3DPS20CAPS_NODEPENDENTREADLIMIT, "dependent reads five deep", [this] {
        std::string source = "ps_2_x\ndcl t0.xy\ndcl_2d s0\nmov r0, t0\n";
        for (int i = 0; i < 5; ++i) {
            source += "texld r0, r0, s0\n";
        }
        source += "mov oC0, r0\n";
        return near(shaded(source, own(makeTexture(1, 1, {0xff808080}))), 0xff808080, 1);
    });
    add("PS20Caps.Caps", D3DPS20CAPS_NOTEXINSTRUCTIONLIMIT, "more texture reads than ps_2_0 allows", [this] {
        // Forty reads, where ps_2_0 stops at 32. Each adds a fortieth of white, 0.025, so a read
        // that was left out would darken the result.
        std::string source = "ps_2_x\ndcl t0.xy\ndcl_2d s0\ndef c0, 0.025, 0, 0, 0\nmov r1, c0.y\n";
        for (int i = 0; i < 40; ++i) {
            source += "texld r0, t0, s0\nmad r1, r0, c0.x, r1\n";
        }
        source += "mov oC0, r1\n";
        return near(shaded(source, own(makeTexture(1, 1, {kWhite}))), kWhite, 2);
    });
    return out;
}

TEST_F(D3d9Caps, EveryClaimedBitShowsInItsScene) {
    // Built once; the scenes look at the device when they are run, not when the table is made.
    const std::vector<Claim> table = claims();
    for (const Field& field : kFields) {
        const DWORD claimed = field.read(caps);
        // Takes the field apart bit by bit, so every set bit is asked for separately, including
        // bits the table does not know.
        for (int shift = 0; shift < 32; ++shift) {
            const DWORD bit = 1u << shift;
            if ((claimed & bit) == 0) {
                continue;
            }
            bool found = false;
            for (const Claim& claim : table) {
                if (claim.field != field.name || claim.bit != bit) {
                    continue;
                }
                // Set before the scene runs: a scene that fails is a wrong picture, not an absent
                // one, and the two are reported differently.
                found = true;
                // Before each scene and not after, so it starts clean even if the one before ended
                // early. The last scene is cleaned up by TearDown.
                restore();
                EXPECT_TRUE(claim.scene()) << field.name << " " << hexText(bit) << ": " << claim.name;
            }
            if (!found) {
                // Keeps the table complete: a bit newly claimed by the device fails here until a
                // scene for it is added.
                ADD_FAILURE() << field.name << " claims " << hexText(bit) << " with no scene to show it";
            }
        }
    }
}

// The limits at their values: every stage, every target, the largest
// textures (one larger refused), the largest point, the last constant.
TEST_F(D3d9Caps, LimitsHoldAtTheirValues) {
    ASSERT_EQ(caps.MaxTextureBlendStages, 8u);
    ASSERT_EQ(caps.MaxSimultaneousTextures, 8u);
    // Eight stages each adding an eighth of white.
    IDirect3DTexture9* eighth = own(makeTexture(1, 1, {0xff1c1c1c}));
    // The first stage takes the texel and the others add theirs to the current colour. Eight times
    // 0x1c is 0xe0, so a stage left out would lower the result by 0x1c.
    for (DWORD s = 0; s < caps.MaxSimultaneousTextures; ++s) {
        device->SetTexture(s, eighth);
        device->SetTextureStageState(s, D3DTSS_COLOROP, s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_ADD);
        device->SetTextureStageState(s, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device->SetTextureStageState(s, D3DTSS_COLORARG2, D3DTA_CURRENT);
    }
    clear(kBlack);
    quad(0, 0, 4, 4);
    EXPECT_TRUE(near(pixel(1, 1), 0xffe0e0e0, 1)) << "eight stages";
    restore();

    // Each of the targets gets its own colour.
    ASSERT_GE(caps.NumSimultaneousRTs, 1u);
    // The first of the targets is the back buffer, so the list has one entry less than the count.
    std::vector<IDirect3DSurface9*> more = extraTargets(caps.NumSimultaneousRTs);
    std::string source = "ps_2_0\n";
    // Two loops, because the definitions of constants have to stand before the instructions.
    // Target i gets blue in steps of 0.25, which gives four targets different colours.
    for (DWORD i = 0; i < caps.NumSimultaneousRTs; ++i) {
        source += "def c" + std::to_string(i) + ", 0, 0, " + std::to_string(0.25f * float(i + 1)) + ", 1\n";
    }
    for (DWORD i = 0; i < caps.NumSimultaneousRTs; ++i) {
        source += "mov oC" + std::to_string(i) + ", c" + std::to_string(i) + "\n";
    }
    shaded(source);
    // Starts at 1 and looks at the extra targets, target i being entry i - 1 of the list.
    for (DWORD i = 1; i < caps.NumSimultaneousRTs; ++i) {
        EXPECT_TRUE(near(targetImage(more[i - 1]).at(4, 4), pack(1, 0, 0, 0.25f * float(i + 1)), 1)) << "target " << i;
    }
    restore();

    // One texel high, so the largest width is tried without asking for a huge amount of memory.
    // The volume below does the same along its depth.
    IDirect3DTexture9* wide = nullptr;
    EXPECT_EQ(device->CreateTexture(caps.MaxTextureWidth, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &wide, nullptr),
              D3D_OK);
    own(wide);
    // One more than the limit must be refused, which shows that the number given is the real limit
    // and not a smaller one.
    EXPECT_NE(device->CreateTexture(caps.MaxTextureWidth + 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &wide,
                                    nullptr),
              D3D_OK);
    IDirect3DVolumeTexture9* deep = nullptr;
    EXPECT_EQ(device->CreateVolumeTexture(1, 1, caps.MaxVolumeExtent, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &deep,
                                          nullptr),
              D3D_OK);
    own(deep);
    EXPECT_NE(device->CreateVolumeTexture(caps.MaxVolumeExtent + 1, 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                          &deep, nullptr),
              D3D_OK);

    // A point of the largest size covers a target as wide, to its edges.
    const UINT side = UINT(std::min(caps.MaxPointSize, 512.0f));
    // A target of its own, as wide as the point but at most 512, because the back buffer is
    // smaller than that.
    IDirect3DTexture9* large = nullptr;
    ASSERT_EQ(device->CreateTexture(side, side, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &large,
                                    nullptr),
              D3D_OK);
    IDirect3DSurface9* largeSurface = nullptr;
    own(large)->GetSurfaceLevel(0, &largeSurface);
    device->SetRenderTarget(0, own(largeSurface));
    // The size drawn is held to this state, so it has to be raised along with the size itself.
    device->SetRenderState(D3DRS_POINTSIZE_MAX, floatBits(caps.MaxPointSize));
    // The point goes to a target of a different size from the back buffer, and the result should
    // not hang on any depth buffer.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_POINTSIZE, floatBits(float(side)));
    device->Clear(0, nullptr, D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    // Centred half a pixel before the middle, as in quad(), so the point runs from the first pixel
    // to the last.
    Vertex point{float(side) / 2 - 0.5f, float(side) / 2 - 0.5f, 0.5f, 1, kRed, 0, 0, 0, 0};
    device->SetFVF(kFvf);
    device->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point);
    Image covered = targetImage(largeSurface);
    // Column 1, close to the left edge, is reached just when the point has nearly its full size.
    EXPECT_EQ(covered.at(1, side / 2), kRed) << "a point of " << caps.MaxPointSize;
    restore();

    // The last vertex shader constant.
    ASSERT_GE(caps.MaxVertexShaderConst, 256u);
    // Constants are counted from 0, so the last one is the number given less one. The shader
    // copies it to the colour, and green shows that it was stored and read there.
    const std::string last = "c" + std::to_string(caps.MaxVertexShaderConst - 1);
    device->SetVertexShader(vertexShader("vs_2_0\ndcl_position v0\nmov oPos, v0\nmov oD0, " + last + "\n"));
    const float green[4] = {0, 1, 0, 1};
    device->SetVertexShaderConstantF(caps.MaxVertexShaderConst - 1, green, 1);
    clear(kBlack);
    const float corners[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    modelQuad(corners, kWhite, scaling(1, 1, 1));
    EXPECT_EQ(pixel(8, 8), kGreen) << "constant " << last;

    // Every temporary register of vs_3_0, and as many instructions executed
    // as the caps say (two nested loops of 255 turns).
    ASSERT_EQ(caps.VS20Caps.NumTemps, 32);
    // r31 is the last of the 32 temporaries. Two loops of 255 turns add 0.0000153787 to it 65025
    // times, which makes 1.0, full red. Too few turns would leave a darker red.
    device->SetVertexShader(vertexShader(
        "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color o1\ndefi i0, 255, 0, 1, 0\n"
        "def c0, 0, 0, 0, 1\ndef c1, 0.0000153787, 0, 0, 0\nmov r31, c0\nloop aL, i0\nloop aL, i0\n"
        "add r31.x, r31.x, c1.x\nendloop\nendloop\nmov o0, v0\nmov o1, r31\n"));
    // The additions alone come to 255 * 255, so the limit has to be at least that for the shader
    // to be allowed.
    ASSERT_GE(caps.MaxVShaderInstructionsExecuted, 255u * 255u);
    clear(kBlack);
    modelQuad(corners, kWhite, scaling(1, 1, 1));
    EXPECT_TRUE(near(pixel(8, 8), kRed, 1)) << "255 x 255 turns through r31";
    restore();

    // Every stream feeding one input: the position from stream 0, a fifteenth
    // of red from each of the others, summed by a vs_3_0.
    ASSERT_EQ(caps.MaxStreams, 16u);
    std::vector<D3DVERTEXELEMENT9> elements{{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}};
    std::string sum = "vs_3_0\ndcl_position v0\ndcl_position o0\ndcl_color o1\ndef c0, 0, 0, 0, 1\nmov r0, c0\n";
    for (WORD stream = 1; stream < caps.MaxStreams; ++stream) {
        // Stream n gives texture coordinate n - 1, one float, which arrives in register vn.
        elements.push_back({stream, 0, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, BYTE(stream - 1)});
        // Declarations must come before the instructions, so each is inserted ahead of the first
        // move, while the addition belonging to it is appended at the end. The first search hit
        // stays that move, since nothing inserted contains the text.
        sum = sum.replace(sum.find("mov r0"), 0, "dcl_texcoord" + std::to_string(stream - 1) + " v" +
                                                     std::to_string(stream) + "\n");
        sum += "add r0.x, r0.x, v" + std::to_string(stream) + ".x\n";
    }
    elements.push_back(D3DDECL_END());
    sum += "mov o0, v0\nmov o1, r0\n";
    IDirect3DVertexDeclaration9* streams = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements.data(), &streams), D3D_OK);
    device->SetVertexDeclaration(own(streams));
    device->SetVertexShader(vertexShader(sum));
    const float positions[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    IDirect3DVertexBuffer9* positionBuffer = nullptr;
    device->CreateVertexBuffer(sizeof positions, 0, 0, D3DPOOL_MANAGED, &positionBuffer, nullptr);
    void* bytes = nullptr;
    own(positionBuffer)->Lock(0, 0, &bytes, 0);
    std::memcpy(bytes, positions, sizeof positions);
    positionBuffer->Unlock();
    device->SetStreamSource(0, positionBuffer, 0, sizeof positions[0]);
    // Four vertices of one float each. Fifteen streams read the same buffer and add up to 1, so a
    // stream that was not read would take 17 off the red.
    const float fifteenth[4] = {1.0f / 15, 1.0f / 15, 1.0f / 15, 1.0f / 15};
    IDirect3DVertexBuffer9* shared = nullptr;
    device->CreateVertexBuffer(sizeof fifteenth, 0, 0, D3DPOOL_MANAGED, &shared, nullptr);
    own(shared)->Lock(0, 0, &bytes, 0);
    std::memcpy(bytes, fifteenth, sizeof fifteenth);
    shared->Unlock();
    for (UINT stream = 1; stream < caps.MaxStreams; ++stream) {
        device->SetStreamSource(stream, shared, 0, sizeof(float));
    }
    clear(kBlack);
    device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
    EXPECT_TRUE(near(pixel(8, 8), kRed, 2)) << "sixteen streams";
    // restore() unbinds stream 0 alone, so the others are detached here before the buffers are
    // released.
    for (UINT stream = 1; stream < caps.MaxStreams; ++stream) {
        device->SetStreamSource(stream, nullptr, 0, 0);
    }
}

// The sRGB write answers: targets of 8 bits a channel, which Clear encodes
// as draws do.
TEST_F(D3d9Caps, SrgbWriteIsOfferedWhereDrawsAndClearsEncode) {
    // Asked for a target of 8 bits a channel, which must be offered, and next for a 16-bit format,
    // which must not be.
    EXPECT_EQ(direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                          D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE,
                                          D3DFMT_A8R8G8B8),
              D3D_OK);
    EXPECT_NE(direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                          D3DUSAGE_QUERY_SRGBWRITE, D3DRTYPE_TEXTURE, D3DFMT_R5G6B5),
              D3D_OK);
    device->SetRenderState(D3DRS_SRGBWRITEENABLE, TRUE);
    // Clears and then draws the same colour with encoding on. Both have to end at the same value,
    // so a picture made of cleared and drawn areas shows no seam.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff404040, 1.0f, 0);
    const uint32_t cleared = pixel(1, 1);
    quad(0, 0, 4, 4, 0xff404040);
    EXPECT_TRUE(near(pixel(1, 1), cleared, 1));
    // Encoding 0.25 gives 1.055 * 0.25 ^ (1 / 2.4) - 0.055 = 0.537, which is 0x89. Had neither
    // been encoded, the two would agree at 0x40, and this line would catch it.
    EXPECT_TRUE(near(cleared, 0xff898989, 2));  // 0.25 in linear light
}

// Every format offered for sRGB reads is decoded by the fixed-function
// stage and by shaders of each model: a texture of 0x80 bytes (whatever
// colour that is in the format) read point-sampled with SRGBTEXTURE off and
// on; on, each channel is the decoded one of off.
TEST_F(D3d9Caps, SrgbReadsDecodeWhereOffered) {
    // Candidates and not promises: those for which the device does not offer sRGB reads are
    // skipped.
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8B8G8R8, D3DFMT_X8B8G8R8,
                                 D3DFMT_L8,       D3DFMT_A8L8,     D3DFMT_DXT1,     D3DFMT_DXT3,
                                 D3DFMT_DXT5,     D3DFMT_R5G6B5,   D3DFMT_A16B16G16R16F};
    const char* readers[] = {
        nullptr,  // the fixed-function stage
        "ps_1_1\ntex t0\nmov r0, t0\n",
        "ps_1_4\ntexld r0, t0\n",
        "ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n",
        "ps_3_0\ndcl_texcoord0 v0.xy\ndcl_2d s0\ntexld r0, v0, s0\nmov oC0, r0\n",
    };
    // The sRGB curve from stored to linear, for the three colour channels, with alpha set to
    // opaque. A stored 0x80 is 0.502 and becomes 0.216, which is 0x37.
    auto decoded = [](uint32_t stored) {
        uint32_t out = 0xff000000u;
        for (int shift = 0; shift < 24; shift += 8) {
            const float c = float((stored >> shift) & 0xff) / 255.0f;
            const float linear = c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
            out |= uint32_t(std::lround(linear * 255.0f)) << shift;
        }
        return out;
    };
    int offered = 0;
    for (D3DFORMAT format : formats) {
        if (direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_QUERY_SRGBREAD,
                                        D3DRTYPE_TEXTURE, format) != D3D_OK) {
            continue;
        }
        ++offered;
        restore();
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK) << format;
        own(texture);
        D3DLOCKED_RECT rect{};
        ASSERT_EQ(texture->LockRect(0, &rect, nullptr, 0), D3D_OK);
        // The codes of the compressed formats lie between those of DXT1 and DXT5, and the other
        // formats listed lie outside. A 4 x 4 texture is a single row of blocks there, so one
        // pitch covers it, where the others have four rows.
        const bool blocks = format >= D3DFMT_DXT1 && format <= D3DFMT_DXT5;
        std::memset(rect.pBits, 0x80, size_t(rect.Pitch) * (blocks ? 1 : 4));
        texture->UnlockRect(0);
        for (const char* reader : readers) {
            SCOPED_TRACE(std::string("format ") + std::to_string(format) + ", " + (reader ? reader : "fixed function"));
            // Without a shader the fixed-function stage reads the texture, and the stage states
            // set below matter for that reader.
            device->SetPixelShader(reader != nullptr ? pixelShader(reader) : nullptr);
            device->SetTexture(0, texture);
            device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
            device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            // Forces alpha to opaque, because some of the formats carry none and decoding concerns
            // the colours alone.
            auto read = [&](BOOL srgb) {
                device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, srgb);
                clear(kBlack);
                quad(0, 0, kWidth, kHeight);
                return pixel(kWidth / 2, kHeight / 2) | 0xff000000u;
            };
            // What the format makes of the bytes is read first with decoding off. The expected
            // colour is worked out from that reading, so no table of each format's own colour is
            // needed.
            const uint32_t stored = read(FALSE);
            EXPECT_TRUE(near(read(TRUE), decoded(stored), 2)) << "stored " << hexText(stored);
            device->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, FALSE);
        }
    }
    // Keeps the test from passing without having checked anything, should the device offer no
    // format at all.
    EXPECT_GE(offered, 4);
}

// Every render-target format blends and filters where CheckDeviceFormat
// says it does: a 2 x 1 target cleared to 0x40 grey, its right pixel drawn
// white and its left one added 0x40 more when blending is offered, then
// magnified eight times onto the back buffer, linear when filtering is.
TEST_F(D3d9Caps, RenderTargetFormatsBlendAndFilterAsAnswered) {
    const D3DFORMAT formats[] = {D3DFMT_A8R8G8B8,    D3DFMT_X8R8G8B8,      D3DFMT_R8G8B8,        D3DFMT_R5G6B5,
                                 D3DFMT_X1R5G5B5,    D3DFMT_A1R5G5B5,      D3DFMT_A4R4G4B4,      D3DFMT_X4R4G4B4,
                                 D3DFMT_A8B8G8R8,    D3DFMT_X8B8G8R8,      D3DFMT_A2R10G10B10,   D3DFMT_A2B10G10R10,
                                 D3DFMT_G16R16,      D3DFMT_A16B16G16R16,  D3DFMT_R16F,          D3DFMT_G16R16F,
                                 D3DFMT_A16B16G16R16F, D3DFMT_R32F,        D3DFMT_G32R32F,       D3DFMT_A32B32G32R32F,
                                 D3DFMT_R3G3B2,      D3DFMT_L8,            D3DFMT_A8L8};
    // Asks for use as a texture. The usage bits passed in decide what is being asked: drawing to
    // it, blending on it or filtering it.
    auto offered = [&](DWORD usage, D3DFORMAT format) {
        return direct3d->CheckDeviceFormat(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, usage,
                                           D3DRTYPE_TEXTURE, format) == D3D_OK;
    };
    int targets = 0;
    for (D3DFORMAT format : formats) {
        if (!offered(D3DUSAGE_RENDERTARGET, format)) {
            continue;
        }
        ++targets;
        const bool blends = offered(D3DUSAGE_RENDERTARGET | D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING, format);
        const bool filters = offered(D3DUSAGE_QUERY_FILTER, format);
        // Releases the target of the round before and puts the states back, so that blending or a
        // bound texture from one format does not reach the next.
        restore();
        IDirect3DTexture9* target = nullptr;
        ASSERT_EQ(device->CreateTexture(2, 1, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &target, nullptr),
                  D3D_OK)
            << "format " << format;
        IDirect3DSurface9* surface = nullptr;
        own(target)->GetSurfaceLevel(0, &surface);
        device->SetRenderTarget(0, own(surface));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff404040, 1.0f, 0);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        // Pixel 1 becomes white. Pixel 0 keeps the cleared 0x40 and, if blending is offered, gets
        // another 0x40 added and ends at 0x80.
        quad(1, 0, 2, 1, kWhite);
        if (blends) {
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
            device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
            device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
            quad(0, 0, 1, 1, 0xff404040);
            // Off again before the magnified picture is drawn, which would otherwise be added to
            // the blue background.
            device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        }
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        // The back buffer is bound again before the target is used as a texture, since a surface
        // must not be drawn to and read from at once.
        device->SetRenderTarget(0, own(back));
        sampleStage0(target, D3DTEXF_POINT, filters ? D3DTEXF_LINEAR : D3DTEXF_POINT, D3DTEXF_NONE);
        clear(kBlue);
        quad(0, 0, 16, 16);
        // When the format is filtered and blended, 128 + 127 * 0.4375 is about 184. Without
        // filtering, point sampling gives the left pixel alone.
        const float left = blends ? 0x80 : 0x40;
        // Pixel 7 lies at texel coordinate 0.44 between the two.
        const float expected = filters ? left + (255 - left) * 0.4375f : left;
        // With 4 bits a channel the steps are 17 apart, so rounding can be off by more than 8; the
        // other formats are held to 6.
        const int tolerance = format == D3DFMT_A4R4G4B4 || format == D3DFMT_X4R4G4B4 ? 12 : 6;
        // Judged by red, which the formats with a single colour channel also hold.
        const int red = channel(pixel(7, 8), 16);
        EXPECT_NEAR(red, expected, tolerance) << "format " << format << (blends ? ", blended" : "")
                                              << (filters ? ", filtered" : "");
    }
    // As in the sRGB test, a lower bound on the formats tried, so that a device offering none does
    // not pass.
    EXPECT_GE(targets, 10);
}

// IDirect3D9 answers the same caps as the device, without one.
TEST_F(D3d9Caps, TheDirect3DObjectAnswersTheDevicesCaps) {
    // Both structures are compared as a whole, byte for byte, so any field that differs fails,
    // including those without a scene.
    D3DCAPS9 adapter{};
    ASSERT_EQ(direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &adapter), D3D_OK);
    EXPECT_EQ(std::memcmp(&adapter, &caps, sizeof caps), 0);
}

// Without a device the Direct3D object reads the GL limits on a context of
// its own, and answers what a device then answers.
TEST(D3d9CapsWithoutDevice, TheDirect3DObjectReadsTheLimitsOnItsOwn) {
    // Does without the fixture, which would create a device before the first question could be
    // asked. The window, the Direct3D object and the device are therefore made and released here.
    HWND window = makeWindow(DeviceTest::kWidth, DeviceTest::kHeight);
    ASSERT_NE(window, nullptr);
    IDirect3D9* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    D3DCAPS9 before{};
    // Asked before CreateDevice; that order is the point of the test.
    ASSERT_EQ(direct3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &before), D3D_OK);
    D3DPRESENT_PARAMETERS parameters = DeviceTest::presentParameters();
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(direct3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                     &parameters, &device),
              D3D_OK);
    D3DCAPS9 after{};
    device->GetDeviceCaps(&after);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
    // A plausible texture size shows that limits were really read. Two structures left at zero
    // would be equal too.
    EXPECT_GE(before.MaxTextureWidth, 2048u);
    // Released in the reverse order of their making: the device, the object that made it, and the
    // window last.
    device->Release();
    direct3d->Release();
    DestroyWindow(window);
}

}  // namespace

}  // namespace d3d9test
