// Small scenes from the corners of the pipeline (Clear, depth clipping,
// texture transforms on screen-space vertices, bump mapping, homogeneous
// world matrices, fog, locked buffers, 16-bit indices, untouched targets and
// what vertex shaders leave unwritten), each printed as "name argb" lines:
// what our device draws when built against our headers, what the reference
// Direct3D 9 draws when built for Windows; the optional test compares them.
#include <windows.h>
#include <d3d9.h>

#include <stdio.h>
#include <string.h>

#include "PipelineShaders.h"

// Draws small quads, triangles and points on one device and prints single pixels read back from
// the target, without ever presenting. Each scene clears to a known colour, draws with one unusual
// setting and reads a pixel whose colour tells the possible behaviours apart. ScreenQuad and
// ModelQuad supply most of the geometry, and Pixel and SurfacePixel do the reading through a
// system-memory copy. The scenes share the device's state and run in a fixed order, so each puts
// back the settings that would disturb the next. Lines that depend on an optional resource or
// shader are left out when its creation fails.
LPDIRECT3DDEVICE9 g_pDevice = NULL;
const UINT TARGET_SIZE = 32;

// The member order is dictated by D3DFVF_SCREENVERTEX: position with rhw, then diffuse, then one
// texture coordinate pair. Its size, 28 bytes, is passed as the stride, so members and FVF have to
// change together.
struct SCREENVERTEX {
    FLOAT x, y, z, rhw;
    DWORD diffuse;
    FLOAT u, v;
};
#define D3DFVF_SCREENVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1)
struct COLORVERTEX {
    FLOAT x, y, z;
    DWORD diffuse;
};
struct LITVERTEX {
    FLOAT x, y, z, nx, ny, nz;
};

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// Render and stage states take a DWORD, and float settings expect the float's bit pattern in it.
// 0.5f becomes 3f000000, whereas a plain cast would give 0.
DWORD FtoDW(FLOAT f) {
    DWORD d;
    memcpy(&d, &f, sizeof d);
    return d;
}

// A pixel of a render target, through GetRenderTargetData.
DWORD SurfacePixel(LPDIRECT3DSURFACE9 pSurface, UINT x, UINT y) {
    D3DSURFACE_DESC desc;
    pSurface->GetDesc(&desc);
    LPDIRECT3DSURFACE9 pCopy = NULL;
    // Stays the result if the copy, the transfer or the lock fails, so a failed reading shows in
    // the output.
    DWORD value = 0xdeadbeef;
    if (FAILED(g_pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &pCopy,
                                                      NULL)))
        return value;
    D3DLOCKED_RECT rect;
    if (SUCCEEDED(g_pDevice->GetRenderTargetData(pSurface, pCopy)) &&
        SUCCEEDED(pCopy->LockRect(&rect, NULL, D3DLOCK_READONLY))) {
        // Reads 32-bit texels only. The row offset uses Pitch in bytes, as rows may be padded.
        value = ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x];
        pCopy->UnlockRect();
    }
    pCopy->Release();
    return value;
}

DWORD Pixel(UINT x, UINT y) {
    LPDIRECT3DSURFACE9 pTarget = NULL;
    // GetRenderTarget adds a reference, which is released below once the pixel has been read.
    g_pDevice->GetRenderTarget(0, &pTarget);
    DWORD value = SurfacePixel(pTarget, x, y);
    pTarget->Release();
    return value;
}

VOID Print(const char* name, DWORD value) { printf("%s %08lx\n", name, (unsigned long)value); }

// Direct3D 9 puts pixel centres at whole coordinates, so the corners move by half a pixel: 0 to 8
// becomes -0.5 to 7.5 and covers exactly pixels 0 to 7. All corners carry the same coordinate
// (0.25, 0.5), so a texture is looked up at one point over the whole quad.
VOID ScreenQuad(FLOAT x0, FLOAT y0, FLOAT x1, FLOAT y1, DWORD diffuse, FLOAT z) {
    SCREENVERTEX quad[4] = {{x0 - 0.5f, y0 - 0.5f, z, 1, diffuse, 0.25f, 0.5f},
                            {x1 - 0.5f, y0 - 0.5f, z, 1, diffuse, 0.25f, 0.5f},
                            {x0 - 0.5f, y1 - 0.5f, z, 1, diffuse, 0.25f, 0.5f},
                            {x1 - 0.5f, y1 - 0.5f, z, 1, diffuse, 0.25f, 0.5f}};
    g_pDevice->SetFVF(D3DFVF_SCREENVERTEX);
    g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SCREENVERTEX));
}

// A quad over the whole target at depth z under identity transforms.
VOID ModelQuad(FLOAT z, DWORD diffuse) {
    COLORVERTEX quad[4] = {{-1, 1, z, diffuse}, {1, 1, z, diffuse}, {-1, -1, z, diffuse}, {1, -1, z, diffuse}};
    // Setting an FVF replaces the current vertex declaration, but a vertex shader that is set
    // stays in use; ShaderScenes feeds its shaders through this quad.
    g_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(COLORVERTEX));
}

// Returns NULL on failure; otherwise the caller owns the texture. texels must hold w values.
LPDIRECT3DTEXTURE9 MakeTexture(UINT w, const DWORD* texels) {
    LPDIRECT3DTEXTURE9 pTexture = NULL;
    if (FAILED(g_pDevice->CreateTexture(w, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, NULL))) return NULL;
    D3DLOCKED_RECT rect;
    pTexture->LockRect(0, &rect, NULL, 0);
    // The texture has a single row, so one copy is enough and the pitch does not matter.
    memcpy(rect.pBits, texels, w * 4);
    pTexture->UnlockRect(0);
    return pTexture;
}

VOID ClearScenes() {
    D3DRECT rect = {0, 0, 8, 8};
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    // The count and the rectangle pointer disagree here, and the other way round below. After a
    // clear to black, red shows that the call still cleared and black that it did nothing.
    g_pDevice->Clear(1, NULL, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    Print("clear-count-without-rectangles", Pixel(16, 16));
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    g_pDevice->Clear(0, &rect, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
    Print("clear-rectangles-without-count", Pixel(2, 2));
    // Pixel (6, 6) lies within 4 to 12 and (20, 20) outside. If the scissor limits Clear, the
    // first is green and the second keeps what the earlier clears left.
    RECT scissor = {4, 4, 12, 12};
    g_pDevice->SetScissorRect(&scissor);
    g_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
    g_pDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    Print("clear-scissor-inside", Pixel(6, 6));
    Print("clear-scissor-outside", Pixel(20, 20));

    // A second target twice as large: cleared whole.
    LPDIRECT3DTEXTURE9 pLarge = NULL;
    LPDIRECT3DSURFACE9 pSurface = NULL;
    if (SUCCEEDED(g_pDevice->CreateTexture(TARGET_SIZE * 2, TARGET_SIZE * 2, 1, D3DUSAGE_RENDERTARGET,
                                           D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pLarge, NULL))) {
        pLarge->GetSurfaceLevel(0, &pSurface);
        g_pDevice->SetRenderTarget(1, pSurface);
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
        // Reads (63, 63), far outside the 32x32 first target and its viewport, so blue there means
        // that the clear was not limited to either.
        Print("clear-large-second-target", SurfacePixel(pSurface, TARGET_SIZE * 2 - 1, TARGET_SIZE * 2 - 1));
        // The fixed-function stages write target 0 only.
        ScreenQuad(0, 0, 8, 8, 0xffff0000, 0.5f);
        Print("fixed-function-second-target", SurfacePixel(pSurface, 4, 4));
        g_pDevice->SetPixelShader(NULL);
        LPDIRECT3DPIXELSHADER9 pShader = NULL;
        if (SUCCEEDED(g_pDevice->CreatePixelShader(kFirstTargetOnly, &pShader))) {
            g_pDevice->SetPixelShader(pShader);
            // Drawn at x = 8 to 16, beside the previous quad, so both targets still hold the blue
            // of the clear at (12, 4) before this draw.
            ScreenQuad(8, 0, 16, 8, 0xff00ff00, 0.5f);
            Print("shader-first-target", Pixel(12, 4));
            Print("shader-unwritten-second-target", SurfacePixel(pSurface, 12, 4));
            g_pDevice->SetPixelShader(NULL);
            pShader->Release();
        }
        // Unbound before the references are dropped, so that the following scenes draw to a single
        // target again.
        g_pDevice->SetRenderTarget(1, NULL);
        pSurface->Release();
        pLarge->Release();
    }
}

VOID DepthScenes() {
    // Pretransformed vertices skip the viewport mapping, so z = 0.3 reaches the rasterizer below
    // this range of 0.5 to 1. Red means that the range does not reject it, black that it does.
    D3DVIEWPORT9 upper = {0, 0, TARGET_SIZE, TARGET_SIZE, 0.5f, 1.0f};
    g_pDevice->SetViewport(&upper);
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    ScreenQuad(0, 0, 8, 8, 0xffff0000, 0.3f);
    Print("pretransformed-below-the-depth-range", Pixel(4, 4));
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    // 1.5 lies beyond the depth of 1.0 that was just cleared, so red appears only if the quad
    // survives both clipping and the depth test.
    ScreenQuad(0, 0, 8, 8, 0xffff0000, 1.5f);
    Print("pretransformed-beyond-one", Pixel(4, 4));
    // The full viewport is needed both for the next case and for the scenes that follow.
    D3DVIEWPORT9 whole = {0, 0, TARGET_SIZE, TARGET_SIZE, 0.0f, 1.0f};
    g_pDevice->SetViewport(&whole);
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    // This quad does go through the transforms, which are still the identity: w is 1 and z = 1.5
    // exceeds it, so clipping at the far plane leaves the black of the clear.
    ModelQuad(1.5f, 0xffff0000);
    Print("untransformed-beyond-the-far-plane", Pixel(4, 4));
}

VOID StageScenes() {
    const DWORD halves[2] = {0xff000000, 0xffffffff};
    LPDIRECT3DTEXTURE9 pHalves = MakeTexture(2, halves);
    g_pDevice->SetTexture(0, pHalves);
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_pDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    for (DWORD s = 0; s < 2; s++) {
        // Point sampling returns one whole texel, black or white. Linear filtering would blend the
        // two and blur the answer.
        g_pDevice->SetSamplerState(s, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        g_pDevice->SetSamplerState(s, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
    }
    // The 0.5 is in the third row, which a two-component coordinate reaches with an implied 1.
    // Applied, it moves u from 0.25 to 0.75 and the white texel; ignored, u stays on the black
    // one. Blue would mean that nothing was drawn.
    D3DMATRIX shift = {1, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 1};
    g_pDevice->SetTransform(D3DTS_TEXTURE0, &shift);
    g_pDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
    ScreenQuad(0, 0, 8, 8, 0xffffffff, 0.5f);
    Print("texture-transform-on-screen-space-vertices", Pixel(4, 4));
    g_pDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);

    // A V8U8 bump (du = 0.5) through a matrix halving it moves stage 1's
    // lookup from u = 0.25 to 0.5: the white half.
    LPDIRECT3DTEXTURE9 pBump = NULL;
    if (SUCCEEDED(g_pDevice->CreateTexture(1, 1, 1, 0, D3DFMT_V8U8, D3DPOOL_MANAGED, &pBump, NULL))) {
        D3DLOCKED_RECT rect;
        // In V8U8 the first byte is du, a signed value: 64 / 127 is about 0.504. Halved by the
        // matrix that is 0.252, so u becomes 0.502, just past the border between the two texels.
        pBump->LockRect(0, &rect, NULL, 0);
        ((BYTE*)rect.pBits)[0] = 64;
        ((BYTE*)rect.pBits)[1] = 0;
        pBump->UnlockRect(0);
        g_pDevice->SetTexture(0, pBump);
        g_pDevice->SetTexture(1, pHalves);
        g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_BUMPENVMAP);
        g_pDevice->SetTextureStageState(0, D3DTSS_BUMPENVMAT00, FtoDW(0.5f));
        g_pDevice->SetTextureStageState(0, D3DTSS_BUMPENVMAT11, FtoDW(1.0f));
        g_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        g_pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // The vertices carry only one coordinate set, while stage 1 uses set 1 by default.
        g_pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
        ScreenQuad(0, 0, 8, 8, 0xffffffff, 0.5f);
        Print("bump-environment-map", Pixel(4, 4));
        // Stage 1 is switched off again so that later fixed-function draws end at stage 0.
        g_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        g_pDevice->SetTexture(1, NULL);
        pBump->Release();
    }
    g_pDevice->SetTexture(0, NULL);
    // Returns stage 0 to modulating, as Direct3D sets it up at first, so that the bump operation
    // does not reach later scenes.
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
    pHalves->Release();
}

// A point light on a quad, the world matrix scaled by 2 in x, y, z and w:
// the same points, so the same light.
VOID LightScenes() {
    D3DMATERIAL9 material;
    ZeroMemory(&material, sizeof material);
    material.Diffuse.r = material.Diffuse.g = material.Diffuse.b = material.Diffuse.a = 1.0f;
    g_pDevice->SetMaterial(&material);
    D3DLIGHT9 light;
    ZeroMemory(&light, sizeof light);
    light.Type = D3DLIGHT_POINT;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    // The light stands at (0, 0, -1) and the attenuation is 1 / distance. Lighting is computed per
    // vertex, and each corner is sqrt(4.25) away: 1.5 / 4.25 is about 0.353, or 5a in each colour
    // channel. The corners are equal, so the middle pixel has that value too.
    light.Position.z = -1.0f;
    light.Range = 100.0f;
    light.Attenuation1 = 1.0f;
    g_pDevice->SetLight(0, &light);
    g_pDevice->LightEnable(0, TRUE);
    g_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    g_pDevice->SetRenderState(D3DRS_AMBIENT, 0);
    // The world matrix scales normals as well as positions; normalizing keeps them at unit length,
    // so only the handling of w can change the result.
    g_pDevice->SetRenderState(D3DRS_NORMALIZENORMALS, TRUE);
    LITVERTEX quad[4] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    const FLOAT scales[2] = {1.0f, 2.0f};
    const char* names[2] = {"light-plain-world", "light-world-scaled-in-w"};
    for (int i = 0; i < 2; i++) {
        // The fourth diagonal element scales w too. Lighting that skips the divide by w would see
        // corners at (2, 2, 1) instead of (1, 1, 0.5), and the factor would fall from 0.353 to
        // about 0.167.
        D3DMATRIX world = {scales[i], 0, 0, 0, 0, scales[i], 0, 0, 0, 0, scales[i], 0, 0, 0, 0, scales[i]};
        g_pDevice->SetTransform(D3DTS_WORLD, &world);
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
        g_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LITVERTEX));
        Print(names[i], Pixel(16, 16));
    }
    D3DMATRIX identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The other scenes expect an identity world matrix and no lighting.
    g_pDevice->SetTransform(D3DTS_WORLD, &identity);
    g_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pDevice->LightEnable(0, FALSE);

    // Linear fog with start = end, in front of them.
    g_pDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
    g_pDevice->SetRenderState(D3DRS_FOGCOLOR, 0xff00ff00);
    g_pDevice->SetRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    // Linear fog divides by end - start, which is 0 here. Red means that the quad at depth 0.25
    // stays free of fog, green that it is fogged completely.
    g_pDevice->SetRenderState(D3DRS_FOGSTART, FtoDW(0.5f));
    g_pDevice->SetRenderState(D3DRS_FOGEND, FtoDW(0.5f));
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
    ScreenQuad(0, 0, 8, 8, 0xffff0000, 0.25f);
    Print("fog-start-equals-end", Pixel(4, 4));
    // Turning fog off is enough; the mode, colour and distances have no effect while it is
    // disabled.
    g_pDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);
}

VOID BufferScenes() {
    // Drawn while the buffer is still locked.
    LPDIRECT3DVERTEXBUFFER9 pVB = NULL;
    if (SUCCEEDED(g_pDevice->CreateVertexBuffer(4 * sizeof(SCREENVERTEX), 0, D3DFVF_SCREENVERTEX, D3DPOOL_MANAGED,
                                                &pVB, NULL))) {
        SCREENVERTEX* v = NULL;
        // An offset and size of 0 lock the whole buffer.
        pVB->Lock(0, 0, (void**)&v, 0);
        for (int i = 0; i < 4; i++) {
            // Bit 0 of i selects the x edge and bit 1 the y edge, in strip order: i = 2 gives
            // (-0.5, 7.5), and the four together cover pixels 0 to 7.
            SCREENVERTEX corner = {(i & 1) * 8 - 0.5f, (i >> 1) * 8 - 0.5f, 0.5f, 1, 0xffff0000, 0, 0};
            v[i] = corner;
        }
        g_pDevice->SetFVF(D3DFVF_SCREENVERTEX);
        g_pDevice->SetStreamSource(0, pVB, 0, sizeof(SCREENVERTEX));
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        // The draw has to come before Unlock, since the question is whether vertices written
        // through the open lock are already visible to it.
        g_pDevice->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
        Print("drawn-while-locked", Pixel(4, 4));
        pVB->Unlock();
        g_pDevice->SetStreamSource(0, NULL, 0, 0);
        pVB->Release();
    }

    // Index 0xffff of a 16-bit buffer is an ordinary index.
    const UINT VERTICES = 0x10000;
    LPDIRECT3DINDEXBUFFER9 pIB = NULL;
    if (SUCCEEDED(g_pDevice->CreateVertexBuffer(VERTICES * sizeof(SCREENVERTEX), 0, D3DFVF_SCREENVERTEX,
                                                D3DPOOL_MANAGED, &pVB, NULL)) &&
        SUCCEEDED(g_pDevice->CreateIndexBuffer(3 * sizeof(WORD), 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIB, NULL))) {
        SCREENVERTEX* v = NULL;
        pVB->Lock(0, 0, (void**)&v, 0);
        SCREENVERTEX corners[3] = {{-0.5f, -0.5f, 0.5f, 1, 0xff00ff00, 0, 0},
                                   {15.5f, -0.5f, 0.5f, 1, 0xff00ff00, 0, 0},
                                   {-0.5f, 15.5f, 0.5f, 1, 0xff00ff00, 0, 0}};
        // Only the last three slots are filled. The rest keep unspecified contents, which is
        // harmless because the indices name just these three.
        memcpy(v + 0xfffd, corners, sizeof corners);
        pVB->Unlock();
        WORD* indices = NULL;
        pIB->Lock(0, 0, (void**)&indices, 0);
        indices[0] = 0xfffd;
        indices[1] = 0xfffe;
        indices[2] = 0xffff;
        pIB->Unlock();
        g_pDevice->SetFVF(D3DFVF_SCREENVERTEX);
        g_pDevice->SetStreamSource(0, pVB, 0, sizeof(SCREENVERTEX));
        g_pDevice->SetIndices(pIB);
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        // The minimum index and vertex count describe the range used, 0xfffd to 0xffff. Pixel (4,
        // 4) is well inside the triangle; if 0xffff were treated as a strip cut, it would stay
        // black.
        g_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0xfffd, 3, 0, 1);
        Print("index-ffff", Pixel(4, 4));
        g_pDevice->SetIndices(NULL);
        g_pDevice->SetStreamSource(0, NULL, 0, 0);
    }
    if (pIB != NULL) pIB->Release();
    if (pVB != NULL) pVB->Release();
}

VOID ShaderScenes() {
    LPDIRECT3DVERTEXSHADER9 pVS = NULL;
    if (SUCCEEDED(g_pDevice->CreateVertexShader(kPositionOnly, &pVS))) {
        g_pDevice->SetVertexShader(pVS);
        // With specular added to the result, the pixel shows the defaults of both colours. The red
        // in the quad's vertices would appear only if it were passed through.
        g_pDevice->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        ModelQuad(0.5f, 0xffff0000);
        Print("vertex-shader-unwritten-colours", Pixel(16, 16));
        g_pDevice->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
        g_pDevice->SetVertexShader(NULL);
        pVS->Release();
    }
    // The stream supplies a position and nothing else, so other inputs of the shader have no data
    // behind them.
    D3DVERTEXELEMENT9 positionOnly[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                        D3DDECL_END()};
    LPDIRECT3DVERTEXDECLARATION9 pDecl = NULL;
    if (SUCCEEDED(g_pDevice->CreateVertexShader(kMissingInputs, &pVS)) &&
        SUCCEEDED(g_pDevice->CreateVertexDeclaration(positionOnly, &pDecl))) {
        g_pDevice->SetVertexShader(pVS);
        g_pDevice->SetVertexDeclaration(pDecl);
        // Blended ONE, INVSRCALPHA over blue: a colour of (0, 0, 0, 0) leaves the blue.
        g_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
        // The result is source + blue * (1 - source alpha). A default of opaque black would
        // therefore turn the pixel black, which tells it apart from a default with alpha 0.
        g_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
        g_pDevice->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0);
        const FLOAT positions[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
        // Drawn directly because ModelQuad would set its FVF over the declaration under test. The
        // stride is three floats, 12 bytes.
        g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, positions, sizeof positions[0]);
        Print("vertex-shader-missing-inputs", Pixel(16, 16));
        g_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        g_pDevice->SetVertexShader(NULL);
    }
    if (pDecl != NULL) pDecl->Release();
    if (pVS != NULL) pVS->Release();
    // The pointer is reset so that, if the next creation fails, the release at the end of that
    // block does not touch the shader just released.
    pVS = NULL;
    LPDIRECT3DPIXELSHADER9 pPS = NULL;
    if (SUCCEEDED(g_pDevice->CreateVertexShader(kBrightColour, &pVS)) &&
        SUCCEEDED(g_pDevice->CreatePixelShader(kHalfColour, &pPS))) {
        // Direct3D 9 runs 3.0 vertex and pixel shaders only as a pair, so both are set and removed
        // together.
        g_pDevice->SetVertexShader(pVS);
        g_pDevice->SetPixelShader(pPS);
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        ModelQuad(0.5f, 0xffff0000);
        Print("vs-3-0-colour-unclamped", Pixel(16, 16));
        g_pDevice->SetVertexShader(NULL);
        g_pDevice->SetPixelShader(NULL);
    }
    if (pPS != NULL) pPS->Release();
    if (pVS != NULL) pVS->Release();
    pVS = NULL;
    pDecl = NULL;
    // The size follows the three position floats at byte 12, which matches the fourth value of the
    // point array and its 16-byte stride.
    D3DVERTEXELEMENT9 sized[] = {{0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                 {0, 12, D3DDECLTYPE_FLOAT1, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_PSIZE, 0},
                                 D3DDECL_END()};
    if (SUCCEEDED(g_pDevice->CreateVertexShader(kPointSize, &pVS)) &&
        SUCCEEDED(g_pDevice->CreateVertexDeclaration(sized, &pDecl))) {
        g_pDevice->SetVertexShader(pVS);
        g_pDevice->SetVertexDeclaration(pDecl);
        g_pDevice->SetRenderState(D3DRS_POINTSIZE_MAX, FtoDW(4.0f));
        // The position maps to 16.5 on both axes. A size of 20 clamped to 4 spans 14.5 to 18.5 and
        // covers pixels 15 to 18 of the row; unclamped it would cover 20 pixels.
        const FLOAT point[4] = {1.0f / 32, -1.0f / 32, 0.5f, 20.0f};  // on pixel (16, 16)
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        g_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, point, sizeof point);
        DWORD covered = 0;
        // Counts the pixels of row 16 that differ from the clear colour. The count is printed as a
        // plain number, so a clamped point gives 00000004.
        for (UINT x = 0; x < TARGET_SIZE; x++) covered += Pixel(x, 16) != 0xff000000 ? 1 : 0;
        Print("vertex-shader-point-size-clamped", covered);
        // Raised again so that the limit of 4 does not hold for later points.
        g_pDevice->SetRenderState(D3DRS_POINTSIZE_MAX, FtoDW(64.0f));
        g_pDevice->SetVertexShader(NULL);
    }
    if (pDecl != NULL) pDecl->Release();
    if (pVS != NULL) pVS->Release();

    // A pretransformed vertex's normal read by a ps_3_0.
    D3DVERTEXELEMENT9 withNormal[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                                      {0, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
                                      D3DDECL_END()};
    pDecl = NULL;
    LPDIRECT3DPIXELSHADER9 pNormal = NULL;
    if (SUCCEEDED(g_pDevice->CreatePixelShader(kNormalInput, &pNormal)) &&
        SUCCEEDED(g_pDevice->CreateVertexDeclaration(withNormal, &pDecl))) {
        g_pDevice->SetPixelShader(pNormal);
        g_pDevice->SetVertexDeclaration(pDecl);
        FLOAT quad[4][8];
        for (int i = 0; i < 4; i++) {
            // Four floats of position and four of normal, 32 bytes per vertex. The normal's
            // components differ so that swapped or missing channels show: written out unchanged,
            // (1, 0.5, 0.25, 1) would be about ffff8040.
            FLOAT v[8] = {(i & 1) * 8 - 0.5f, (i >> 1) * 8 - 0.5f, 0.5f, 1, 1.0f, 0.5f, 0.25f, 1.0f};
            memcpy(quad[i], v, sizeof v);
        }
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
        g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof quad[0]);
        Print("pretransformed-normal-to-pixel-shader", Pixel(4, 4));
        g_pDevice->SetPixelShader(NULL);
    }
    if (pDecl != NULL) pDecl->Release();
    if (pNormal != NULL) pNormal->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "PipelineScenes", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("PipelineScenes", "PipelineScenes", WS_OVERLAPPEDWINDOW, 0, 0, TARGET_SIZE, TARGET_SIZE,
                             NULL, NULL, wc.hInstance, NULL);
    LPDIRECT3D9 pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.BackBufferFormat = D3DFMT_A8R8G8B8;
    d3dpp.BackBufferWidth = TARGET_SIZE;
    d3dpp.BackBufferHeight = TARGET_SIZE;
    // DepthScenes and the fog case clear the depth buffer, so the device has to be created with
    // one.
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D24S8;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (pD3D == NULL || FAILED(pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd,
                                                   D3DCREATE_HARDWARE_VERTEXPROCESSING, &d3dpp, &g_pDevice))) {
        printf("no device\n");
        return 1;
    }
    // Lighting is on by default and would turn the unlit coloured quads black, and culling would
    // make the result depend on the winding. LightScenes switches lighting on only for its own
    // draws.
    g_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    g_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // The order matters where a scene relies on untouched state: DepthScenes needs the initial
    // identity transforms.
    ClearScenes();
    DepthScenes();
    StageScenes();
    LightScenes();
    BufferScenes();
    ShaderScenes();
    g_pDevice->Release();
    pD3D->Release();
    DestroyWindow(hWnd);
    return 0;
}
