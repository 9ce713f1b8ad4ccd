// LitMesh: a torus from a vertex and an index buffer, turning, lit by a
// directional light and a point light through the fixed-function pipeline,
// with a material, global ambient and a specular highlight.
//
// The program checks its last frame itself: the torus is where it should be,
// its side towards the lights is brighter than its far side, the highlight is
// white and the hole in the middle shows the background.
#include <windows.h>
#include <d3d9.h>

#include <math.h>
#include <stdio.h>

LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPDIRECT3DVERTEXBUFFER9 g_pVB = NULL;
LPDIRECT3DINDEXBUFFER9 g_pIB = NULL;

const UINT WIDTH = 160;
const UINT HEIGHT = 120;
const int FRAMES = 12;
const float PI = 3.14159265f;
const int RINGS = 48;  // around the torus
const int SIDES = 16;  // around the tube
const UINT VERTICES = (RINGS + 1) * (SIDES + 1);
const UINT TRIANGLES = RINGS * SIDES * 2;

struct CUSTOMVERTEX {
    D3DVECTOR position;
    D3DVECTOR normal;
};
#define D3DFVF_CUSTOMVERTEX (D3DFVF_XYZ | D3DFVF_NORMAL)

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
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    g_pd3dDevice->SetRenderState(D3DRS_AMBIENT, D3DCOLOR_XRGB(32, 32, 32));
    return S_OK;
}

// A torus of radius 1 around the z axis, its tube 0.4 thick.
HRESULT InitGeometry() {
    if (FAILED(g_pd3dDevice->CreateVertexBuffer(VERTICES * sizeof(CUSTOMVERTEX), D3DUSAGE_WRITEONLY,
                                                D3DFVF_CUSTOMVERTEX, D3DPOOL_MANAGED, &g_pVB, NULL)))
        return E_FAIL;
    CUSTOMVERTEX* pVertices;
    if (FAILED(g_pVB->Lock(0, 0, (void**)&pVertices, 0))) return E_FAIL;
    for (int i = 0; i <= RINGS; i++) {
        float a = 2.0f * PI * i / RINGS;
        for (int j = 0; j <= SIDES; j++) {
            float b = 2.0f * PI * j / SIDES;
            D3DVECTOR n = {cosf(a) * cosf(b), sinf(a) * cosf(b), sinf(b)};
            CUSTOMVERTEX& v = pVertices[i * (SIDES + 1) + j];
            v.normal = n;
            v.position.x = cosf(a) + 0.4f * n.x;
            v.position.y = sinf(a) + 0.4f * n.y;
            v.position.z = 0.4f * n.z;
        }
    }
    g_pVB->Unlock();

    if (FAILED(g_pd3dDevice->CreateIndexBuffer(TRIANGLES * 3 * sizeof(WORD), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                               D3DPOOL_MANAGED, &g_pIB, NULL)))
        return E_FAIL;
    WORD* pIndices;
    if (FAILED(g_pIB->Lock(0, 0, (void**)&pIndices, 0))) return E_FAIL;
    for (int i = 0; i < RINGS; i++) {
        for (int j = 0; j < SIDES; j++) {
            WORD a = (WORD)(i * (SIDES + 1) + j), b = (WORD)((i + 1) * (SIDES + 1) + j);
            *pIndices++ = a;
            *pIndices++ = b;
            *pIndices++ = (WORD)(a + 1);
            *pIndices++ = (WORD)(a + 1);
            *pIndices++ = b;
            *pIndices++ = (WORD)(b + 1);
        }
    }
    g_pIB->Unlock();
    return S_OK;
}

VOID SetupMatrices(int frame) {
    // Turns about the vertical axis, a little each frame; tilted towards the viewer.
    float angle = 0.05f * frame;
    D3DMATRIX world = {cosf(angle), 0, -sinf(angle), 0, 0, 1, 0, 0, sinf(angle), 0, cosf(angle), 0, 0, 0, 0, 1};
    g_pd3dDevice->SetTransform(D3DTS_WORLD, &world);
    // The camera 4 units back, looking along +z.
    D3DMATRIX view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 4, 1};
    g_pd3dDevice->SetTransform(D3DTS_VIEW, &view);
    // 60 degrees high, near 1, far 100.
    float yScale = 1.0f / tanf(PI / 6.0f), xScale = yScale * HEIGHT / WIDTH;
    float q = 100.0f / 99.0f;
    D3DMATRIX projection = {xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, 1, 0, 0, -q, 0};
    g_pd3dDevice->SetTransform(D3DTS_PROJECTION, &projection);
}

VOID SetupLights() {
    D3DMATERIAL9 mtrl;
    ZeroMemory(&mtrl, sizeof(mtrl));
    mtrl.Diffuse.r = mtrl.Ambient.r = 1.0f;
    mtrl.Diffuse.g = mtrl.Ambient.g = 0.6f;
    mtrl.Diffuse.b = mtrl.Ambient.b = 0.5f;
    mtrl.Diffuse.a = mtrl.Ambient.a = 1.0f;
    mtrl.Specular.r = mtrl.Specular.g = mtrl.Specular.b = mtrl.Specular.a = 1.0f;
    mtrl.Power = 8.0f;
    g_pd3dDevice->SetMaterial(&mtrl);

    // From the upper left, towards the scene.
    D3DLIGHT9 light;
    ZeroMemory(&light, sizeof(light));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 0.8f;
    light.Specular.r = light.Specular.g = light.Specular.b = 1.0f;
    light.Direction.x = 0.5f;
    light.Direction.y = -0.5f;
    light.Direction.z = 0.7f;
    g_pd3dDevice->SetLight(0, &light);
    g_pd3dDevice->LightEnable(0, TRUE);

    // A weak blue point light at the lower right, in front.
    ZeroMemory(&light, sizeof(light));
    light.Type = D3DLIGHT_POINT;
    light.Diffuse.b = 0.6f;
    light.Position.x = 2.0f;
    light.Position.y = -2.0f;
    light.Position.z = -2.0f;
    light.Range = 20.0f;
    light.Attenuation0 = 1.0f;
    g_pd3dDevice->SetLight(1, &light);
    g_pd3dDevice->LightEnable(1, TRUE);

    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
    g_pd3dDevice->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
}

VOID Render(int frame) {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 40), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        SetupLights();
        SetupMatrices(frame);
        g_pd3dDevice->SetStreamSource(0, g_pVB, 0, sizeof(CUSTOMVERTEX));
        g_pd3dDevice->SetIndices(g_pIB);
        g_pd3dDevice->SetFVF(D3DFVF_CUSTOMVERTEX);
        g_pd3dDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, VERTICES, 0, TRIANGLES);
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

DWORD Luma(DWORD pixel) { return ((pixel >> 16) & 0xff) * 3 + ((pixel >> 8) & 0xff) * 6 + (pixel & 0xff); }

int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    DWORD* rows = (DWORD*)rect.pBits;
    UINT pitch = rect.Pitch / 4;
    int failures = 0;
    // The hole and the corners show the background.
    DWORD hole = rows[(HEIGHT / 2) * pitch + WIDTH / 2] & 0xffffff;
    DWORD corner = rows[2 * pitch + 2] & 0xffffff;
    if (hole != 0x000028 || corner != 0x000028) {
        printf("background: hole %06lx corner %06lx\n", (unsigned long)hole, (unsigned long)corner);
        failures++;
    }
    // The ring's upper left (towards the white light) outshines its lower right,
    // which the blue point light reaches.
    DWORD lit = rows[(HEIGHT / 2 - 20) * pitch + WIDTH / 2 - 20];
    DWORD shadowed = rows[(HEIGHT / 2 + 20) * pitch + WIDTH / 2 + 20];
    if (Luma(lit) <= Luma(shadowed) + 200 || (shadowed & 0xff) < 0x30) {
        printf("lit %08lx against shadowed %08lx\n", (unsigned long)lit, (unsigned long)shadowed);
        failures++;
    }
    // Somewhere on the ring the specular highlight saturates to white.
    bool white = false;
    for (UINT y = 0; y < HEIGHT && !white; y++)
        for (UINT x = 0; x < WIDTH && !white; x++) white = (rows[y * pitch + x] & 0xffffff) == 0xffffff;
    if (!white) {
        printf("no specular highlight\n");
        failures++;
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    return failures == 0 ? 0 : 3;
}

VOID Cleanup() {
    if (g_pIB != NULL) g_pIB->Release();
    if (g_pVB != NULL) g_pVB->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "LitMesh", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("LitMesh", "LitMesh", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
                             wc.hInstance, NULL);
    int result = 1;
    if (SUCCEEDED(InitD3D(hWnd)) && SUCCEEDED(InitGeometry())) {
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
        printf("the device or its buffers could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
