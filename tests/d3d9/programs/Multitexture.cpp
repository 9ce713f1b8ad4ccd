// Multitexture: a base texture and a light map on one quad in one pass, the
// classic two-stage setup: stage 0 takes the base texture, stage 1 multiplies
// it by the light map at twice the brightness (MODULATE2X) using the second
// coordinate set, and a third stage adds a tint from the texture factor.
//
// The program checks its last frame itself, texel by texel.
#include <windows.h>
#include <d3d9.h>

#include <stdio.h>

// Draws one screen-filling quad through a three-stage texture cascade for a few identical frames,
// then reads the back buffer and compares one pixel in each quarter with a precomputed colour.
// InitD3D creates the device first, because MakeTexture uses the global device to build the two
// textures Render binds. The check runs after the last Present and relies on the back buffer still
// holding that frame. The outcome becomes the process exit code, zero meaning that the probes
// matched.
LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DTEXTURE9 g_pBase = NULL;
LPDIRECT3DTEXTURE9 g_pLightMap = NULL;

const UINT WIDTH = 64;
const UINT HEIGHT = 64;
const int FRAMES = 3;

// The field order must match D3DFVF_CUSTOMVERTEX: a pre-transformed position, then two 2D
// coordinate sets. That makes eight floats, so the stride is 32 bytes.
struct CUSTOMVERTEX {
    FLOAT x, y, z, rhw;
    FLOAT tu0, tv0;  // base
    FLOAT tu1, tv1;  // light map
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZRHW | D3DFVF_TEX2)

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// A texture of w x h texels from ARGB values.
LPDIRECT3DTEXTURE9 MakeTexture(UINT w, UINT h, const DWORD* texels) {
    // The caller owns the returned reference, and NULL means that creation failed. Cleanup
    // releases both textures.
    LPDIRECT3DTEXTURE9 pTexture = NULL;
    if (FAILED(g_pd3dDevice->CreateTexture(w, h, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, NULL)))
        return NULL;
    D3DLOCKED_RECT rect;
    if (SUCCEEDED(pTexture->LockRect(0, &rect, NULL, 0))) {
        // Copied row by row because the locked pitch may be larger than the w * 4 bytes of a
        // packed source row.
        for (UINT y = 0; y < h; y++) CopyMemory((BYTE*)rect.pBits + y * rect.Pitch, texels + y * w, w * 4);
        pTexture->UnlockRect(0);
    }
    return pTexture;
}

HRESULT InitD3D(HWND hWnd) {
    if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_COPY;  // the back buffer keeps the last frame for the check
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    // CheckLastFrame locks the back buffer directly, which Direct3D 9 allows only when this flag
    // is set at creation.
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    // A 2 x 2 checker of red and green; a light map dark on the left, bright on the right.
    const DWORD base[4] = {0xffff0000, 0xff00ff00, 0xff00ff00, 0xffff0000};
    // 0x40 doubled is about half brightness; 0x80 doubled is just over one, so the right half
    // saturates to the full base colour.
    const DWORD lightMap[2] = {0xff404040, 0xff808080};
    g_pBase = MakeTexture(2, 2, base);
    g_pLightMap = MakeTexture(2, 1, lightMap);
    if (g_pBase == NULL || g_pLightMap == NULL) return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // No depth buffer is requested above, so depth testing has nothing to work with.
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, FALSE);
    return S_OK;
}

VOID Render() {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        g_pd3dDevice->SetTexture(0, g_pBase);
        g_pd3dDevice->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        g_pd3dDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        g_pd3dDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);

        g_pd3dDevice->SetTexture(1, g_pLightMap);
        g_pd3dDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        g_pd3dDevice->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
        g_pd3dDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // CURRENT is the result of the stage before, which is how the base colour reaches this
        // multiplication and the product reaches the addition in stage 2.
        g_pd3dDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);

        g_pd3dDevice->SetRenderState(D3DRS_TEXTUREFACTOR, D3DCOLOR_XRGB(0, 0, 64));
        g_pd3dDevice->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
        g_pd3dDevice->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TFACTOR);
        g_pd3dDevice->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
        // The cascade ends at the first disabled stage, so the output of stage 2 is the final
        // colour.
        g_pd3dDevice->SetTextureStageState(3, D3DTSS_COLOROP, D3DTOP_DISABLE);

        // The half-pixel shift lines texels up with pixel centres in Direct3D 9. With the default
        // point filtering, each base texel fills a sharp 32 x 32 block. The light map has a single
        // row, so its v stays at 0.5.
        CUSTOMVERTEX quad[4] = {
            {-0.5f, -0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f},
            {WIDTH - 0.5f, -0.5f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.5f},
            {-0.5f, HEIGHT - 0.5f, 0.5f, 1.0f, 0.0f, 1.0f, 0.0f, 0.5f},
            {WIDTH - 0.5f, HEIGHT - 0.5f, 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f},
        };
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CUSTOMVERTEX));
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

// Each quarter: the checker's colour times twice the light map, plus the tint.
int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    // For example, (8, 8) is red under the dark texel: 255 * 64 / 255 * 2 = 128, or 0x80, and the
    // tint adds 0x40 of blue, giving 0x800040. At (56, 8) green under the bright texel comes to
    // 256 and clamps to 0xff.
    struct Probe {
        UINT x, y;
        DWORD expected;
    } probes[] = {{8, 8, 0x800040}, {56, 8, 0x00ff40}, {8, 56, 0x008040}, {56, 56, 0xff0040}};
    int failures = 0;
    for (int i = 0; i < 4; i++) {
        // The mask drops the unused top byte of X8R8G8B8, whose value is not defined.
        DWORD pixel = ((DWORD*)((BYTE*)rect.pBits + probes[i].y * rect.Pitch))[probes[i].x] & 0xffffff;
        int worst = 0;
        // Takes the largest difference over blue, green and red; up to 2 steps are accepted for
        // rounding.
        for (int shift = 0; shift < 24; shift += 8) {
            int d = (int)((pixel >> shift) & 0xff) - (int)((probes[i].expected >> shift) & 0xff);
            if (d < 0) d = -d;
            if (d > worst) worst = d;
        }
        if (worst > 2) {
            printf("at %u,%u: %06lx, expected %06lx\n", probes[i].x, probes[i].y, (unsigned long)pixel,
                   (unsigned long)probes[i].expected);
            failures++;
        }
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    // The NULL tests let this run after InitD3D has stopped partway. The device and the Direct3D
    // object go last, after the textures made from them.
    if (g_pLightMap != NULL) g_pLightMap->Release();
    if (g_pBase != NULL) g_pBase->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "Multitexture", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("Multitexture", "Multitexture", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
                             wc.hInstance, NULL);
    // Stays 1 when initialisation fails; otherwise CheckLastFrame replaces it.
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd))) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        MSG msg;
        for (int frame = 0; frame < FRAMES; frame++) {
            // Empties the message queue without blocking, so the window stays responsive between
            // frames.
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render();
        }
        result = CheckLastFrame();
    } else {
        printf("the device or its textures could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
