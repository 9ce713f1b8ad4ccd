// WideTextures: a textured quad in the manner of the SDK's texture tutorial,
// built as a UNICODE program (-DUNICODE -D_UNICODE): the window class, the
// window, the message box and the texture file are named with wide
// literals (L"...", TEXT, _T), so the generic names are the W forms.
//
// The program writes its "banana" picture (yellow left, blue right) to a
// wide-named file first, with a letter outside ASCII in the name, loads it
// with D3DXCreateTextureFromFile and checks its last frame: both colours
// show where the quad lies, the clear colour around it. It also checks that
// WM_CREATE carried the wide window name.
#include <windows.h>
#include <strsafe.h>
#include <tchar.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <stdio.h>
#include <wchar.h>

// These hold one reference each, filled by InitD3D and InitGeometry and given up in Cleanup. NULL
// means not made, which lets Cleanup run after a start that failed halfway.
LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DTEXTURE9 g_pTexture = NULL;
BOOL g_bCreatedWide = FALSE;

const UINT WIDTH = 64;
const UINT HEIGHT = 64;
const int FRAMES = 3;
// InitGeometry rebuilds this name from its own "wide_" plus everything past the fifth character,
// so the prefix must stay the same in both places.
const WCHAR* TEXTURE_FILE = L"wide_banan\u00e1.bmp";

// The member order has to match D3DFVF_CUSTOMVERTEX: a position already in screen pixels with its
// rhw, then one texture coordinate pair. No matrices are applied.
struct CUSTOMVERTEX {
    FLOAT x, y, z, rhw;
    FLOAT tu, tv;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZRHW | D3DFVF_TEX1)

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE: {
            LPCREATESTRUCT create = (LPCREATESTRUCT)lParam;
            // WM_CREATE arrives while CreateWindow is still running, so the flag is settled before
            // the first frame. Returning 0 lets the creation go on.
            g_bCreatedWide = wcscmp(create->lpszName, L"D3D Tutorial: Textures") == 0;
            return 0;
        }
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

// The vector is red, green, blue, alpha. Splitting at 0.5 makes eight yellow and eight blue texels
// in each 16-texel row.
VOID WINAPI Banana(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2* pTexelSize, LPVOID pData) {
    *pOut = pTexCoord->x < 0.5f ? D3DXVECTOR4(1.0f, 1.0f, 0.0f, 1.0f) : D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f);
}

// Needs the device, so InitD3D must have succeeded. BMP keeps the colours exact, which the
// equality tests in CheckLastFrame depend on.
HRESULT WriteTexture() {
    LPDIRECT3DTEXTURE9 pTexture = NULL;
    if (FAILED(D3DXCreateTexture(g_pd3dDevice, 16, 16, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &pTexture)))
        return E_FAIL;
    D3DXFillTexture(pTexture, Banana, NULL);
    // The result is held so that the texture is released whether or not the save worked.
    HRESULT hr = D3DXSaveTextureToFile(TEXTURE_FILE, D3DXIFF_BMP, pTexture, NULL);
    pTexture->Release();
    return hr;
}

HRESULT InitD3D(HWND hWnd) {
    if (NULL == (g_pD3D = Direct3DCreate9(D3D_SDK_VERSION))) return E_FAIL;
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    d3dpp.BackBufferFormat = D3DFMT_X8R8G8B8;
    // The back buffer stays 64 x 64 whatever the window's size, so the pixel positions in Render
    // and CheckLastFrame are fixed.
    d3dpp.BackBufferWidth = WIDTH;
    d3dpp.BackBufferHeight = HEIGHT;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    return S_OK;
}

HRESULT InitGeometry() {
    if (FAILED(WriteTexture())) {
        MessageBox(NULL, L"Could not write the banana picture", L"Textures.exe", MB_OK);
        return E_FAIL;
    }
    // The name through a buffer of its own, as the tutorials build paths.
    WCHAR strTexture[MAX_PATH];
    StringCchCopy(strTexture, MAX_PATH, L"wide_");
    StringCchCat(strTexture, MAX_PATH, TEXTURE_FILE + 5);
    if (FAILED(D3DXCreateTextureFromFile(g_pd3dDevice, strTexture, &g_pTexture))) {
        MessageBox(NULL, TEXT("Could not find wide_banana.bmp"), _T("Textures.exe"), MB_OK);
        return E_FAIL;
    }
    return S_OK;
}

VOID Render() {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        // Direct3D 9 puts pixel centres at whole coordinates, so edges at 15.5 and 47.5 cover
        // exactly pixels 16 to 47, two for each texel. The strip order gives clockwise triangles,
        // which default culling keeps.
        CUSTOMVERTEX quad[4] = {
            {15.5f, 15.5f, 0.5f, 1.0f, 0.0f, 0.0f},
            {47.5f, 15.5f, 0.5f, 1.0f, 1.0f, 0.0f},
            {15.5f, 47.5f, 0.5f, 1.0f, 0.0f, 1.0f},
            {47.5f, 47.5f, 0.5f, 1.0f, 1.0f, 1.0f},
        };
        g_pd3dDevice->SetTexture(0, g_pTexture);
        // Takes the texture colour alone, as the vertices carry no colour to modulate with.
        g_pd3dDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        g_pd3dDevice->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        // Point sampling keeps yellow and blue from blending where they meet.
        g_pd3dDevice->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        g_pd3dDevice->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        g_pd3dDevice->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(CUSTOMVERTEX));
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    // Pitch counts bytes, hence the row step on a BYTE pointer. Pixel 20 has u = (20 - 15.5) / 32
    // = 0.14, yellow; pixel 44 has 0.89, blue. The mask drops the unused X byte.
    DWORD left = ((DWORD*)((BYTE*)rect.pBits + 32 * rect.Pitch))[20] & 0xffffff;
    DWORD right = ((DWORD*)((BYTE*)rect.pBits + 32 * rect.Pitch))[44] & 0xffffff;
    DWORD outside = ((DWORD*)((BYTE*)rect.pBits + 4 * rect.Pitch))[4] & 0xffffff;
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    if (left != 0xffff00 || right != 0x0000ff || outside != 0) {
        printf("left %06lx, right %06lx, outside %06lx\n", (unsigned long)left, (unsigned long)right,
               (unsigned long)outside);
        return 3;
    }
    return 0;
}

VOID Cleanup() {
    if (g_pTexture != NULL) g_pTexture->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

INT WINAPI wWinMain(HINSTANCE hInst, HINSTANCE, LPWSTR, INT) {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL,
                     LoadCursor(NULL, IDC_ARROW), NULL, NULL, L"D3D Tutorial", NULL};
    if (!RegisterClassEx(&wc)) return 10;
    HWND hWnd = CreateWindow(L"D3D Tutorial", L"D3D Tutorial: Textures", WS_OVERLAPPEDWINDOW, 100, 100, 300, 300,
                             NULL, NULL, wc.hInstance, NULL);
    // Stands if the window, device or texture fails; && stops at the first failure, so
    // InitGeometry never runs without a device.
    int result = 11;
    if (hWnd != NULL && SUCCEEDED(InitD3D(hWnd)) && SUCCEEDED(InitGeometry())) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        UpdateWindow(hWnd);
        MSG msg;
        // The loop condition reads msg.message before PeekMessage has filled it.
        ZeroMemory(&msg, sizeof(msg));
        for (int frame = 0; frame < FRAMES && msg.message != WM_QUIT; ++frame) {
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render();
        }
        result = CheckLastFrame();
        // Tested only after a good frame, so a code from CheckLastFrame is not overwritten.
        if (result == 0 && !g_bCreatedWide) {
            printf("WM_CREATE did not carry the wide window name\n");
            result = 12;
        }
    }
    Cleanup();
    if (hWnd != NULL) DestroyWindow(hWnd);
    // A class can be unregistered only once its windows are gone, so this follows DestroyWindow.
    // An earlier failure code wins over 13.
    if (!UnregisterClass(L"D3D Tutorial", wc.hInstance)) result = result ? result : 13;
    return result;
}

int main() { return wWinMain(GetModuleHandle(NULL), NULL, NULL, 0); }
