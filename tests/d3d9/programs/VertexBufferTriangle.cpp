// VertexBufferTriangle: three screen-space vertices in a vertex buffer, one
// colour each, drawn every frame with DrawPrimitive.
//
// The program checks its last frame itself: the middle of the triangle
// blends its three colours, each corner shows its own colour, and outside the
// triangle the clear colour stays.
#include <windows.h>
#include <d3d9.h>

#include <stdio.h>
#include <string.h>

// Draws one triangle from a vertex buffer for five frames, then reads pixels of the back buffer
// and turns the verdict into the exit code. InitD3D must run first, because InitVB creates its
// buffer on the device left in the globals. CheckLastFrame must run before Cleanup releases that
// device. The exit code is 0 on success, 1 when set-up fails or no back buffer is returned, 2 when
// it cannot be locked and 3 when a pixel is wrong.
LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;

const UINT WIDTH = 160;
const UINT HEIGHT = 120;
const int FRAMES = 5;

// The field order must match D3DFVF_CUSTOMVERTEX: position with rhw, then diffuse, 20 bytes in
// all. XYZRHW means x and y are already pixels, so no matrix or lighting applies.
struct CUSTOMVERTEX {
    FLOAT x, y, z, rhw;
    DWORD color;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZRHW | D3DFVF_DIFFUSE)

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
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
    // Without this flag the LockRect in CheckLastFrame is refused.
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    return S_OK;
}

HRESULT InitVB() {
    // The order is clockwise on the screen; the default cull mode drops counterclockwise
    // triangles, so reordering two vertices would make this one vanish.
    CUSTOMVERTEX vertices[] = {
        {80.0f, 10.0f, 0.5f, 1.0f, 0xffff0000},   // top: red
        {150.0f, 110.0f, 0.5f, 1.0f, 0xff00ff00},  // bottom right: green
        {10.0f, 110.0f, 0.5f, 1.0f, 0xff0000ff},   // bottom left: blue
    };
    if (FAILED(g_pd3dDevice->CreateVertexBuffer(3 * sizeof(CUSTOMVERTEX), 0, D3DFVF_CUSTOMVERTEX, D3DPOOL_DEFAULT,
                                                &g_pVB, NULL)))
        return E_FAIL;
    VOID* pVertices;
    if (FAILED(g_pVB->Lock(0, sizeof(vertices), (void**)&pVertices, 0))) return E_FAIL;
    memcpy(pVertices, vertices, sizeof(vertices));
    g_pVB->Unlock();
    return S_OK;
}

VOID Render() {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        g_pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(CUSTOMVERTEX));
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        g_pd3dDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

// Pitch counts bytes and may be more than four times the width, so the row is found in bytes
// before the cast. The mask drops the X byte, which has no defined value in X8R8G8B8.
DWORD Pixel(const D3DLOCKED_RECT& rect, UINT x, UINT y) {
    return ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x] & 0xffffff;
}

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    int failures = 0;
    // Near each corner its own colour leads.
    DWORD top = Pixel(rect, 80, 14), right = Pixel(rect, 144, 108), left = Pixel(rect, 16, 108);
    // Pixel (80, 14) is 4 of the triangle's 100 rows below the top, so red is about 0.96 * 255 =
    // 245. The two lower probes hold about 0.95 of their own colour, 241. The limit 0xc0 is 192.
    if ((top >> 16) < 0xc0 || ((right >> 8) & 0xff) < 0xc0 || (left & 0xff) < 0xc0) {
        printf("corners %06lx %06lx %06lx\n", (unsigned long)top, (unsigned long)right, (unsigned long)left);
        failures++;
    }
    // The middle blends all three; outside the triangle stays black.
    DWORD middle = Pixel(rect, 80, 77);
    // At row 77 red weighs 1 - 67 / 100 = 0.33, and green and blue split the rest evenly, so each
    // channel is near 85 against a limit of 64.
    if ((middle >> 16) < 0x40 || ((middle >> 8) & 0xff) < 0x40 || (middle & 0xff) < 0x40) {
        printf("middle %06lx\n", (unsigned long)middle);
        failures++;
    }
    if (Pixel(rect, 5, 5) != 0 || Pixel(rect, 155, 5) != 0) {
        printf("outside the triangle: %06lx %06lx\n", (unsigned long)Pixel(rect, 5, 5),
               (unsigned long)Pixel(rect, 155, 5));
        failures++;
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

// The null tests let this run after a set-up that stopped halfway. The buffer goes before the
// device that made it.
VOID Cleanup() {
    if (g_pVB != NULL) g_pVB->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "VertexBufferTriangle", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("VertexBufferTriangle", "VertexBufferTriangle", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH,
                             HEIGHT, NULL, NULL, wc.hInstance, NULL);
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd)) && SUCCEEDED(InitVB())) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        MSG msg;
        for (int frame = 0; frame < FRAMES; frame++) {
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render();
        }
        result = CheckLastFrame();
    } else {
        printf("the device or its vertex buffer could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
