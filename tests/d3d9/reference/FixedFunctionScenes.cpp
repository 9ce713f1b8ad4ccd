// Small fixed-function scenes whose answer the Direct3D 9 documentation leaves
// open to reading, each printed as "name argb" lines. Built against our
// headers it prints what our device draws; built for Windows and run under a
// reference Direct3D 9 it prints what that one draws, and the optional test
// compares the two.
#include <windows.h>
#include <d3d9.h>

#include <stdio.h>
#include <string.h>

// Draws small scenes into a 32 x 32 back buffer and prints chosen pixels, without judging them:
// the output is meant to be compared elsewhere. main makes the device, and Scenes runs its own
// cases before calling LightScenes and FogScenes. Device state carries over from one scene to the
// next, so a scene sets what it needs and puts back what later ones rely on; moving a scene means
// checking that state. Nothing is presented, since Pixel reads the back buffer straight after
// drawing.
LPDIRECT3DDEVICE9 g_pDevice = NULL;
const UINT TARGET_SIZE = 32;

// Matches D3DFVF_XYZ | D3DFVF_NORMAL, 24 bytes, for vertices that go through the transforms.
struct LITVERTEX {
    FLOAT x, y, z, nx, ny, nz;
};
// Matches D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28 bytes, with x and y in pixels.
struct SCREENVERTEX {
    FLOAT x, y, z, rhw;
    DWORD diffuse;
    FLOAT u, v;
};

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// Render states are DWORDs, so a float state takes the float's bits and not its rounded value:
// 1.0f is passed as 0x3f800000.
DWORD FtoDW(FLOAT f) {
    DWORD d;
    memcpy(&d, &f, sizeof d);
    return d;
}

// A w x h texture from ARGB texels.
LPDIRECT3DTEXTURE9 MakeTexture(UINT w, UINT h, const DWORD* texels) {
    // The texels are w * h values without padding, while a locked row may be wider, so rows are
    // copied one at a time. The caller owns the returned texture, or gets NULL when it cannot be
    // created.
    LPDIRECT3DTEXTURE9 pTexture = NULL;
    if (FAILED(g_pDevice->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, NULL))) return NULL;
    D3DLOCKED_RECT rect;
    pTexture->LockRect(0, &rect, NULL, 0);
    for (UINT y = 0; y < h; y++) memcpy((BYTE*)rect.pBits + y * rect.Pitch, texels + y * w, w * 4);
    pTexture->UnlockRect(0);
    return pTexture;
}

// A 16 x 16 texture whose texel (i, j) is red i * 16 + 8, green j * 16 + 8:
// the pixel tells the coordinates sampled to a sixteenth.
LPDIRECT3DTEXTURE9 CoordinateTexture() {
    // The 8 puts each value in the middle of its step, so dividing a channel by 16 gives the texel
    // back: texel (8, 8) is 0xff888800, and the largest value, 15 * 16 + 8 = 248, still fits in a
    // byte.
    DWORD texels[256];
    for (int j = 0; j < 16; j++)
        for (int i = 0; i < 16; i++) texels[j * 16 + i] = 0xff000000 | (i * 16 + 8) << 16 | (j * 16 + 8) << 8;
    return MakeTexture(16, 16, texels);
}

// Alpha is kept, unlike a colour-only read, as it is part of the answer. If the lock fails,
// 0xdeadbeef is returned and printed like any other value. Each call locks the buffer anew, so it
// must come after EndScene.
DWORD Pixel(UINT x, UINT y) {
    LPDIRECT3DSURFACE9 pBack = NULL;
    g_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack);
    D3DLOCKED_RECT rect;
    DWORD value = 0xdeadbeef;
    if (SUCCEEDED(pBack->LockRect(&rect, NULL, D3DLOCK_READONLY))) {
        value = ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x];
        pBack->UnlockRect();
    }
    pBack->Release();
    return value;
}

VOID Print(const char* name, DWORD value) { printf("%s %08lx\n", name, (unsigned long)value); }

// A quad facing the camera filling the target (identity transforms), lit,
// as a grid of 8 x 8 cells: lighting and generated coordinates are per vertex.
VOID DrawLitQuad() {
    // 64 cells of two triangles make 384 vertices, and a cell is 4 x 4 pixels. Corner index 0 maps
    // to -1 and 8 to 1, which fills the target only while the transforms are identity. The normal
    // (0, 0, -1) points back at the viewer.
    const int CELLS = 8;
    LITVERTEX grid[CELLS * CELLS * 6];
    int n = 0;
    for (int i = 0; i < CELLS; i++) {
        for (int j = 0; j < CELLS; j++) {
            const int corners[6][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i, j + 1}, {i + 1, j}, {i + 1, j + 1}};
            for (int k = 0; k < 6; k++) {
                LITVERTEX v = {-1.0f + 2.0f * corners[k][0] / CELLS, -1.0f + 2.0f * corners[k][1] / CELLS, 0.5f, 0, 0, -1};
                grid[n++] = v;
            }
        }
    }
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    g_pDevice->BeginScene();
    g_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLELIST, CELLS * CELLS * 2, grid, sizeof(LITVERTEX));
    g_pDevice->EndScene();
}

VOID DrawScreenQuad(DWORD diffuse) {
    // Direct3D 9 puts pixel centres at whole coordinates, so the half-pixel shift makes the quad
    // cover exactly pixels 0 to 31 and gives pixel x the coordinate u = (x + 0.5) / 32.
    SCREENVERTEX quad[4] = {{-0.5f, -0.5f, 0.5f, 1, diffuse, 0, 0},
                            {TARGET_SIZE - 0.5f, -0.5f, 0.5f, 1, diffuse, 1, 0},
                            {-0.5f, TARGET_SIZE - 0.5f, 0.5f, 1, diffuse, 0, 1},
                            {TARGET_SIZE - 0.5f, TARGET_SIZE - 0.5f, 0.5f, 1, diffuse, 1, 1}};
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    g_pDevice->BeginScene();
    g_pDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SCREENVERTEX));
    g_pDevice->EndScene();
}

// Spot and point lights on the quad: the cone's edge, attenuation, range.
VOID LightScenes() {
    D3DMATERIAL9 material;
    ZeroMemory(&material, sizeof material);
    material.Diffuse.r = material.Diffuse.g = material.Diffuse.b = material.Diffuse.a = 1.0f;
    material.Ambient = material.Diffuse;
    g_pDevice->SetMaterial(&material);
    g_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    g_pDevice->SetRenderState(D3DRS_AMBIENT, 0);
    D3DLIGHT9 light;
    ZeroMemory(&light, sizeof light);
    light.Type = D3DLIGHT_SPOT;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    // The light is 1 in front of the quad, which lies at z = 0.5, and shines straight at its
    // centre.
    light.Position.z = -0.5f;
    light.Direction.z = 1.0f;
    light.Range = 100.0f;
    light.Attenuation0 = 1.0f;
    // Theta and Phi are full angles, so the inner cone ends 0.3 from the axis, near pixel 21, and
    // the outer at 0.8, just past the edge. Probes 16 and 19 are inside the inner cone; 22, 25 and
    // 28 are in the falloff.
    light.Theta = 0.6f;
    light.Phi = 1.6f;
    light.Falloff = 2.0f;
    g_pDevice->SetLight(0, &light);
    g_pDevice->LightEnable(0, TRUE);
    DrawLitQuad();
    static const UINT xs[5] = {16, 19, 22, 25, 28};
    char name[64];
    for (int i = 0; i < 5; i++) {
        sprintf(name, "spot-falloff-%u", xs[i]);
        Print(name, Pixel(xs[i], 16));
    }
    light.Type = D3DLIGHT_POINT;
    // The divisor 0.25 + 0.5 d + 0.25 d * d is 1 at distance 1, so the centre is not dimmed, while
    // the farther corner is.
    light.Attenuation0 = 0.25f;
    light.Attenuation1 = 0.5f;
    light.Attenuation2 = 0.25f;
    g_pDevice->SetLight(0, &light);
    DrawLitQuad();
    Print("point-attenuation-centre", Pixel(16, 16));
    Print("point-attenuation-corner", Pixel(2, 2));
    // The centre, at distance 1, stays in range, but the vertices of the corner cell are about
    // 1.46 or more away and fall outside it. The device keeps its own copy of the light, hence the
    // new SetLight.
    light.Range = 1.2f;
    g_pDevice->SetLight(0, &light);
    DrawLitQuad();
    Print("point-range-centre", Pixel(16, 16));
    Print("point-range-corner", Pixel(2, 2));
    // A vertex without a normal, lit: only ambient and emissive remain.
    material.Emissive.g = 0.25f;
    g_pDevice->SetMaterial(&material);
    // Ambient gives 0x40 / 255, about 0.25, in each channel, and emissive adds 0.25 to green
    // alone. Light 0 stays enabled, so any diffuse share a device adds for the missing normal
    // would show.
    g_pDevice->SetRenderState(D3DRS_AMBIENT, 0xff404040);
    D3DVECTOR bare[4] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    g_pDevice->BeginScene();
    g_pDevice->SetFVF(D3DFVF_XYZ);
    g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, bare, sizeof(D3DVECTOR));
    g_pDevice->EndScene();
    Print("lit-without-normals", Pixel(16, 16));
    g_pDevice->LightEnable(0, FALSE);
    g_pDevice->SetRenderState(D3DRS_AMBIENT, 0);
    g_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
}

// Range fog and point scaling seen through a perspective projection.
VOID FogScenes() {
    // Near plane 1, far plane 100, and w equal to the view z. At z = 4 the quad's corners at 4
    // divide to 1, so it fills the target exactly.
    D3DMATRIX projection = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 100.0f / 99.0f, 1, 0, 0, -100.0f / 99.0f, 0};
    g_pDevice->SetTransform(D3DTS_PROJECTION, &projection);
    struct COLOURED {
        FLOAT x, y, z;
        DWORD diffuse;
    } quad[4] = {{-4, 4, 4, 0xffffffff}, {4, 4, 4, 0xffffffff}, {-4, -4, 4, 0xffffffff}, {4, -4, 4, 0xffffffff}};
    g_pDevice->SetRenderState(D3DRS_FOGENABLE, TRUE);
    g_pDevice->SetRenderState(D3DRS_FOGCOLOR, 0xff000000);
    g_pDevice->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    g_pDevice->SetRenderState(D3DRS_FOGSTART, FtoDW(0.0f));
    g_pDevice->SetRenderState(D3DRS_FOGEND, FtoDW(10.0f));
    // By depth every vertex is 4 away and the fog factor is (10 - 4) / 10 = 0.6. By range a corner
    // is sqrt(48) = 6.93 away, a factor of about 0.31. Fog is worked out per vertex, so the centre
    // takes the corners' factor though it is only 4 away itself.
    for (int range = 0; range < 2; range++) {
        g_pDevice->SetRenderState(D3DRS_RANGEFOGENABLE, range);
        g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
        g_pDevice->BeginScene();
        g_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
        g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(COLOURED));
        g_pDevice->EndScene();
        Print(range ? "fog-range-centre" : "fog-depth-centre", Pixel(16, 16));
    }
    g_pDevice->SetRenderState(D3DRS_RANGEFOGENABLE, FALSE);
    g_pDevice->SetRenderState(D3DRS_FOGENABLE, FALSE);

    // A point 4 away scaled by 1 / d: 32 * 1 * sqrt(1 / 16) = 8 pixels across.
    COLOURED point = {0, 0, 4, 0xffffffff};
    // The vertex format is still the one set in the fog loop, which COLOURED matches.
    g_pDevice->SetRenderState(D3DRS_POINTSCALEENABLE, TRUE);
    g_pDevice->SetRenderState(D3DRS_POINTSIZE, FtoDW(1.0f));
    g_pDevice->SetRenderState(D3DRS_POINTSCALE_A, FtoDW(0.0f));
    g_pDevice->SetRenderState(D3DRS_POINTSCALE_B, FtoDW(0.0f));
    g_pDevice->SetRenderState(D3DRS_POINTSCALE_C, FtoDW(1.0f));
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    g_pDevice->BeginScene();
    g_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point);
    g_pDevice->EndScene();
    DWORD covered = 0;
    for (UINT y = 0; y < TARGET_SIZE; y++)
        for (UINT x = 0; x < TARGET_SIZE; x++) covered += (Pixel(x, y) & 0xffffff) != 0;
    // This value is a count, not a colour, but prints in hex as well: 8 x 8 = 64 pixels would read
    // 00000040.
    Print("point-scale-coverage", covered);
    g_pDevice->SetRenderState(D3DRS_POINTSCALEENABLE, FALSE);
    // DrawLitQuad counts on an identity projection, so it is put back.
    D3DMATRIX identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    g_pDevice->SetTransform(D3DTS_PROJECTION, &identity);
}

VOID Scenes() {
    // The triangles of DrawLitQuad wind counterclockwise as seen by the viewer, and the default
    // cull mode would drop them.
    g_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);

    // A stage that reads a texture it does not have.
    g_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The four channels differ, so the printed value shows which of them came through.
    DrawScreenQuad(0x80402010);
    Print("missing-texture-modulate", Pixel(16, 16));
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DrawScreenQuad(0x80402010);
    Print("missing-texture-select", Pixel(16, 16));
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);

    // The highlight of a directional light along the view axis, distant viewer.
    D3DMATERIAL9 material;
    // Diffuse, ambient and emissive stay zero, so whatever colour appears comes from the
    // highlight.
    ZeroMemory(&material, sizeof material);
    material.Specular.r = material.Specular.g = material.Specular.b = material.Specular.a = 1.0f;
    material.Power = 50.0f;
    g_pDevice->SetMaterial(&material);
    D3DLIGHT9 light;
    ZeroMemory(&light, sizeof light);
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Specular.r = light.Specular.g = light.Specular.b = 1.0f;
    light.Direction.z = 1.0f;
    g_pDevice->SetLight(0, &light);
    g_pDevice->LightEnable(0, TRUE);
    g_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    g_pDevice->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    g_pDevice->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    DrawLitQuad();
    Print("specular-distant-viewer", Pixel(16, 16));
    // The eye is now at the origin, only 0.5 from the quad. At the centre the view still runs
    // along the normal, but at pixel (2, 16) the half vector leans away to a cosine of about 0.87,
    // and the power of 50 takes that almost to zero.
    g_pDevice->SetRenderState(D3DRS_LOCALVIEWER, TRUE);
    DrawLitQuad();
    Print("specular-local-viewer-centre", Pixel(16, 16));
    Print("specular-local-viewer-edge", Pixel(2, 16));
    g_pDevice->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    g_pDevice->LightEnable(0, FALSE);

    // Generated coordinates, read through the coordinate texture.
    LPDIRECT3DTEXTURE9 pCoordinates = CoordinateTexture();
    g_pDevice->SetTexture(0, pCoordinates);
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    // Generated coordinates can leave 0 to 1. Clamped, the position -0.5, -0.5 at pixel (8, 24)
    // reads texel (0, 0), 0x080800; wrapped, it would look like 0.5, 0.5.
    g_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    g_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    g_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    const DWORD generation[4] = {D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEPOSITION,
                                 D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTSS_TCI_SPHEREMAP};
    const char* names[4] = {"normal", "position", "reflection", "spheremap"};
    // Runs the four generators with a distant and then a local viewer, three probes each, for 24
    // lines. It ends with LOCALVIEWER on, which is the default.
    for (int viewer = 0; viewer < 2; viewer++) {
        g_pDevice->SetRenderState(D3DRS_LOCALVIEWER, viewer);
        for (int g = 0; g < 4; g++) {
            g_pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, generation[g]);
            DrawLitQuad();
            char name[64];
            static const UINT probes[3][2] = {{16, 16}, {24, 8}, {8, 24}};
            for (int p = 0; p < 3; p++) {
                sprintf(name, "texgen-%s-%s-%u-%u", names[g], viewer ? "local" : "distant", probes[p][0], probes[p][1]);
                Print(name, Pixel(probes[p][0], probes[p][1]));
            }
        }
    }
    // Back to the vertex's own coordinates, which DrawScreenQuad supplies.
    g_pDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);

    // Point sprite orientation: a 16-pixel sprite over the coordinate texture.
    SCREENVERTEX point = {16, 16, 0.5f, 1, 0xffffffff, 0, 0};
    g_pDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, TRUE);
    g_pDevice->SetRenderState(D3DRS_POINTSIZE, FtoDW(16.0f));
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    g_pDevice->BeginScene();
    g_pDevice->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    g_pDevice->DrawPrimitiveUP(D3DPT_POINTLIST, 1, &point, sizeof point);
    g_pDevice->EndScene();
    Print("sprite-top-left", Pixel(9, 9));
    Print("sprite-bottom-right", Pixel(22, 22));
    g_pDevice->SetRenderState(D3DRS_POINTSPRITEENABLE, FALSE);

    // Operations whose wording leaves room: premodulate, dot product alpha.
    const DWORD texel = 0x80604020;
    LPDIRECT3DTEXTURE9 pFlat = MakeTexture(1, 1, &texel);
    g_pDevice->SetTexture(0, pFlat);
    g_pDevice->SetTexture(1, pFlat);
    // Expanded to -1..1, the texel and diffuse colours give about -0.25 - 0.38 - 0.19 = -0.82,
    // which clamps to 0. Their alphas, 0x80 and 0xc0, differ, so the printed alpha shows its
    // source.
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    g_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DrawScreenQuad(0xc0ffe0a0);
    Print("dotproduct3", Pixel(16, 16));
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
    // Premodulate involves the next stage's texture, which is why stage 1 has one bound. Stage 1
    // itself only passes the current colour on, so the pixel shows the result of stage 0.
    g_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    DrawScreenQuad(0xc0ffe0a0);
    Print("premodulate", Pixel(16, 16));
    g_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    // The device holds references to bound textures, so they are unbound before the program drops
    // its own.
    g_pDevice->SetTexture(1, NULL);
    g_pDevice->SetTexture(0, NULL);
    pFlat->Release();
    pCoordinates->Release();
    // Stage 0 returns to its defaults, which the light and fog scenes draw with.
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    g_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);

    LightScenes();
    FogScenes();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "Scenes", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("Scenes", "Scenes", WS_OVERLAPPEDWINDOW, 0, 0, TARGET_SIZE, TARGET_SIZE, NULL, NULL, wc.hInstance, NULL);
    LPDIRECT3D9 pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;
    // A format with alpha, since Pixel prints that byte too.
    d3dpp.BackBufferFormat = D3DFMT_A8R8G8B8;
    d3dpp.BackBufferWidth = TARGET_SIZE;
    d3dpp.BackBufferHeight = TARGET_SIZE;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (pD3D == NULL || FAILED(pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd,
                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &d3dpp, &g_pDevice))) {
        // Exit code 1 means only that no device could be made; a finished run returns 0 whatever
        // the colours were.
        printf("no device\n");
        return 1;
    }
    Scenes();
    g_pDevice->Release();
    pD3D->Release();
    DestroyWindow(hWnd);
    return 0;
}
