// Sprite and font overlay: a HUD drawn over a cleared scene the way effect
// code draws one: a panel texture made with D3DXFillTexture, saved as a PNG
// and loaded back with D3DXCreateTextureFromFile, drawn translucent with
// ID3DXSprite, a title centred over it and a status line at its foot with
// ID3DXFont, the title batched into the sprite, the status line on its own.
//
// The program checks its last frame itself: the panel is blue over the red
// background, the title's white pixels lie in its rectangle and centred, the
// status line is yellow and the background outside the panel untouched.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <stdio.h>
#include <stdlib.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPD3DXSPRITE g_pSprite = NULL;
LPD3DXFONT g_pTitleFont = NULL;
LPD3DXFONT g_pStatusFont = NULL;
LPDIRECT3DTEXTURE9 g_pPanel = NULL;

const UINT WIDTH = 160;
const UINT HEIGHT = 120;
const int FRAMES = 3;
const RECT PANEL = {20, 20, 140, 100};
RECT g_title = {20, 24, 140, 48};

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// A blue panel, half transparent, a little lighter towards the bottom.
VOID WINAPI PanelFill(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2* pTexelSize, LPVOID pData) {
    *pOut = D3DXVECTOR4(0.0f, 0.1f * pTexCoord->y, 1.0f, 0.5f);
}

HRESULT InitD3D(HWND hWnd) {
    if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;

    // The panel's image: made, saved and loaded again as a file would be.
    LPDIRECT3DTEXTURE9 pMade = NULL;
    if (FAILED(D3DXCreateTexture(g_pd3dDevice, 64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pMade)))
        return E_FAIL;
    D3DXFillTexture(pMade, PanelFill, NULL);
    HRESULT hr = D3DXSaveTextureToFile("overlay_panel.png", D3DXIFF_PNG, pMade, NULL);
    pMade->Release();
    if (FAILED(hr)) return E_FAIL;
    if (FAILED(D3DXCreateTextureFromFile(g_pd3dDevice, "overlay_panel.png", &g_pPanel))) return E_FAIL;
    remove("overlay_panel.png");

    if (FAILED(D3DXCreateSprite(g_pd3dDevice, &g_pSprite))) return E_FAIL;
    if (FAILED(D3DXCreateFont(g_pd3dDevice, 18, 0, FW_BOLD, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Arial", &g_pTitleFont)))
        return E_FAIL;
    if (FAILED(D3DXCreateFont(g_pd3dDevice, 12, 0, FW_NORMAL, 1, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                              DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Verdana", &g_pStatusFont)))
        return E_FAIL;
    g_pTitleFont->PreloadCharacters('0', '9');
    g_pTitleFont->PreloadText("TARVINE", 7);
    return S_OK;
}

VOID Render(int frame) {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(200, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        g_pSprite->Begin(D3DXSPRITE_ALPHABLEND | D3DXSPRITE_SORT_TEXTURE);
        // The 64 x 64 panel stretched over PANEL.
        D3DXMATRIX scale;
        D3DXMatrixScaling(&scale, (PANEL.right - PANEL.left) / 64.0f, (PANEL.bottom - PANEL.top) / 64.0f, 1.0f);
        g_pSprite->SetTransform(&scale);
        D3DXVECTOR3 position(PANEL.left * 64.0f / (PANEL.right - PANEL.left),
                             PANEL.top * 64.0f / (PANEL.bottom - PANEL.top), 0.0f);
        g_pSprite->Draw(g_pPanel, NULL, NULL, &position, 0xffffffff);
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        g_pSprite->SetTransform(&identity);
        g_pTitleFont->DrawText(g_pSprite, "TARVINE", -1, &g_title, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                               D3DCOLOR_XRGB(255, 255, 255));
        g_pSprite->End();

        char status[64];
        sprintf(status, "frame %d", frame);
        RECT line = {PANEL.left + 4, PANEL.bottom - 18, PANEL.right - 4, PANEL.bottom - 2};
        g_pStatusFont->DrawText(NULL, status, -1, &line, DT_LEFT | DT_BOTTOM | DT_SINGLELINE,
                                D3DCOLOR_XRGB(255, 255, 0));
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    int failures = 0;
#define PIXEL(x, y) (((DWORD*)((BYTE*)rect.pBits + (y) * rect.Pitch))[x] & 0xffffff)
    // Outside the panel: the red background as cleared.
    if (PIXEL(5, 5) != 0xc80000 || PIXEL(150, 110) != 0xc80000) {
        printf("background %06lx %06lx\n", (unsigned long)PIXEL(5, 5), (unsigned long)PIXEL(150, 110));
        failures++;
    }
    // Inside the panel, away from the text: blue at one half over red.
    DWORD panel = PIXEL(25, 60);
    if ((panel & 0xff) < 120 || (panel & 0xff) > 135 || ((panel >> 16) & 0xff) < 95 || ((panel >> 16) & 0xff) > 105) {
        printf("panel %06lx, expected about 6400 80 (half blue over red)\n", (unsigned long)panel);
        failures++;
    }
    // The title: white pixels only inside its rectangle, centred in it.
    int white = 0, sumX = 0;
    for (UINT y = 0; y < HEIGHT; y++) {
        for (UINT x = 0; x < WIDTH; x++) {
            if (PIXEL(x, y) == 0xffffff) {
                if ((LONG)x < g_title.left || (LONG)x >= g_title.right || (LONG)y < g_title.top ||
                    (LONG)y >= g_title.bottom) {
                    failures += white < 1000 ? 1 : 0;
                }
                white++;
                sumX += x;
            }
        }
    }
    if (white < 40 || abs(sumX / (white ? white : 1) - (int)(g_title.left + g_title.right) / 2) > 3) {
        printf("title: %d white pixels, centre %d\n", white, sumX / (white ? white : 1));
        failures++;
    }
    // The status line: yellow near the panel's foot.
    int yellow = 0;
    for (UINT y = PANEL.bottom - 18; y < (UINT)PANEL.bottom; y++) {
        for (UINT x = PANEL.left; x < (UINT)PANEL.right; x++) {
            DWORD p = PIXEL(x, y);
            yellow += ((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) < 100 ? 1 : 0;
        }
    }
    if (yellow < 20) {
        printf("status line: %d yellow pixels\n", yellow);
        failures++;
    }
#undef PIXEL
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    if (g_pStatusFont != NULL) g_pStatusFont->Release();
    if (g_pTitleFont != NULL) g_pTitleFont->Release();
    if (g_pSprite != NULL) g_pSprite->Release();
    if (g_pPanel != NULL) g_pPanel->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "Overlay", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("Overlay", "Sprite and font overlay", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL,
                             NULL, wc.hInstance, NULL);
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd))) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        MSG msg;
        for (int frame = 0; frame < FRAMES; frame++) {
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render(frame);
        }
        result = CheckLastFrame();
    } else {
        printf("the device, the panel or the fonts could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
