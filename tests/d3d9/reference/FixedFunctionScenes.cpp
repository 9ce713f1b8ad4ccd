// Small fixed-function scenes whose answer the Direct3D 9 documentation leaves
// open to reading, each printed as "name argb" lines. Built against our
// headers it prints what our device draws; built for Windows and run under a
// reference Direct3D 9 it prints what that one draws, and the optional test
// compares the two.
#include <windows.h>
#include <d3d9.h>

#include <stdio.h>
#include <string.h>

LPDIRECT3DDEVICE9 g_pDevice = NULL;
const UINT TARGET_SIZE = 32;

struct LITVERTEX {
    FLOAT x, y, z, nx, ny, nz;
};
struct SCREENVERTEX {
    FLOAT x, y, z, rhw;
    DWORD diffuse;
    FLOAT u, v;
};

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

DWORD FtoDW(FLOAT f) {
    DWORD d;
    memcpy(&d, &f, sizeof d);
    return d;
}

// A w x h texture from ARGB texels.
LPDIRECT3DTEXTURE9 MakeTexture(UINT w, UINT h, const DWORD* texels) {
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
    DWORD texels[256];
    for (int j = 0; j < 16; j++)
        for (int i = 0; i < 16; i++) texels[j * 16 + i] = 0xff000000 | (i * 16 + 8) << 16 | (j * 16 + 8) << 8;
    return MakeTexture(16, 16, texels);
}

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

// A quad facing the camera filling the target (identity transforms), lit.
VOID DrawLitQuad() {
    LITVERTEX quad[4] = {{-1, 1, 0.5f, 0, 0, -1}, {1, 1, 0.5f, 0, 0, -1}, {-1, -1, 0.5f, 0, 0, -1}, {1, -1, 0.5f, 0, 0, -1}};
    g_pDevice->Clear(0, NULL, D3DCLEAR_TARGET, 0, 1.0f, 0);
    g_pDevice->BeginScene();
    g_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    g_pDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LITVERTEX));
    g_pDevice->EndScene();
}

VOID DrawScreenQuad(DWORD diffuse) {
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

VOID Scenes() {
    g_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pDevice->SetRenderState(D3DRS_ZENABLE, FALSE);

    // A stage that reads a texture it does not have.
    g_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    DrawScreenQuad(0x80402010);
    Print("missing-texture-modulate", Pixel(16, 16));
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    DrawScreenQuad(0x80402010);
    Print("missing-texture-select", Pixel(16, 16));
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);

    // The highlight of a directional light along the view axis, distant viewer.
    D3DMATERIAL9 material;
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
    g_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    g_pDevice->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    g_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    const DWORD generation[4] = {D3DTSS_TCI_CAMERASPACENORMAL, D3DTSS_TCI_CAMERASPACEPOSITION,
                                 D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR, D3DTSS_TCI_SPHEREMAP};
    const char* names[4] = {"normal", "position", "reflection", "spheremap"};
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
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DOTPRODUCT3);
    g_pDevice->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    DrawScreenQuad(0xc0ffe0a0);
    Print("dotproduct3", Pixel(16, 16));
    g_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_PREMODULATE);
    g_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    g_pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
    DrawScreenQuad(0xc0ffe0a0);
    Print("premodulate", Pixel(16, 16));
    g_pDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    g_pDevice->SetTexture(1, NULL);
    g_pDevice->SetTexture(0, NULL);
    pFlat->Release();
    pCoordinates->Release();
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
    d3dpp.BackBufferFormat = D3DFMT_A8R8G8B8;
    d3dpp.BackBufferWidth = TARGET_SIZE;
    d3dpp.BackBufferHeight = TARGET_SIZE;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (pD3D == NULL || FAILED(pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd,
                                                   D3DCREATE_SOFTWARE_VERTEXPROCESSING, &d3dpp, &g_pDevice))) {
        printf("no device\n");
        return 1;
    }
    Scenes();
    g_pDevice->Release();
    pD3D->Release();
    DestroyWindow(hWnd);
    return 0;
}
