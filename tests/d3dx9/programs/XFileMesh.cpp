// A mesh from a .x file, drawn the way effect code draws one: the file
// loaded with D3DXLoadMeshFromX, its materials and texture names read from
// the material buffer, a texture loaded for each name, the mesh optimised in
// place for the vertex cache, then lit by one directional light and drawn
// subset by subset with its material and texture, turning a little each frame.
//
// The file is a box of our own with two materials: a plain red one on four
// sides and a white one with a chequered texture on the front and back.
// The program writes it (and the texture) first, then checks its last frame:
// both materials show, lit, and the texture's two colours alternate.
#include <windows.h>
#include <d3d9.h>
#include <d3dx9.h>

#include <stdio.h>
#include <string.h>

// Draws a generated box for a few frames and turns what the back buffer then holds into the
// process exit code. main creates the device first, because the texture file is made with it, then
// writes the two files and loads them back into the global mesh, material and texture arrays.
// Render walks those arrays by subset number. Cleanup runs whether or not setup succeeded, so the
// globals start out null or zero and it releases what was reached.
LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pd3dDevice = NULL;
LPD3DXMESH g_pMesh = NULL;
// Runs parallel to g_pMeshTextures: entry i in both belongs to material i, which is also the
// subset number given to DrawSubset. A null texture entry means the subset is drawn with its
// material colour alone.
D3DMATERIAL9* g_pMeshMaterials = NULL;
LPDIRECT3DTEXTURE9* g_pMeshTextures = NULL;
DWORD g_dwNumMaterials = 0L;

const UINT WIDTH = 96;
const UINT HEIGHT = 96;
const int FRAMES = 4;

// Each face has four vertices of its own, 24 in all, because corners shared between faces would
// need different normals and texture coordinates. The numbers in MeshMaterialList index the names
// inside that list, not the Material blocks above: Chequer is 0 and Red is 1, so 1,1,0,0,0,0 makes
// the first two faces, front and back, red and the other four chequered.
const char* BOX_X =
    "xof 0302txt 0032\n"
    "Material Red { 1.0;0.0;0.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }\n"
    "Material Chequer { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; TextureFilename { \"xmesh_chequer.bmp\"; } }\n"
    "Frame Box {\n"
    " FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
    " Mesh {\n"
    "  24;\n"
    "  -1;-1;-1;, -1;1;-1;, 1;1;-1;, 1;-1;-1;,\n"   // front (-z)
    "  1;-1;1;, 1;1;1;, -1;1;1;, -1;-1;1;,\n"       // back (+z)
    "  -1;-1;1;, -1;1;1;, -1;1;-1;, -1;-1;-1;,\n"   // left
    "  1;-1;-1;, 1;1;-1;, 1;1;1;, 1;-1;1;,\n"       // right
    "  -1;1;-1;, -1;1;1;, 1;1;1;, 1;1;-1;,\n"       // top
    "  -1;-1;1;, -1;-1;-1;, 1;-1;-1;, 1;-1;1;;\n"   // bottom
    "  6; 4;0,1,2,3;, 4;4,5,6,7;, 4;8,9,10,11;, 4;12,13,14,15;, 4;16,17,18,19;, 4;20,21,22,23;;\n"
    "  MeshNormals { 6; 0;0;-1;, 0;0;1;, -1;0;0;, 1;0;0;, 0;1;0;, 0;-1;0;;\n"
    "   6; 4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;; }\n"
    "  MeshTextureCoords { 24;\n"
    "   0;1;, 0;0;, 1;0;, 1;1;, 0;1;, 0;0;, 1;0;, 1;1;, 0;1;, 0;0;, 1;0;, 1;1;,\n"
    "   0;1;, 0;0;, 1;0;, 1;1;, 0;1;, 0;0;, 1;0;, 1;1;, 0;1;, 0;0;, 1;0;, 1;1;; }\n"
    "  MeshMaterialList { 2; 6; 1,1,0,0,0,0;; { Chequer } { Red } }\n"
    " }\n"
    "}\n";

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

VOID WINAPI Chequer(D3DXVECTOR4* pOut, const D3DXVECTOR2* pTexCoord, const D3DXVECTOR2* pTexelSize, LPVOID pData) {
    // Texture coordinates run from 0 to 1, so this makes four cells each way. At (0.3, 0.1) the
    // cells are 1 and 0, an odd sum, giving blue; at (0.3, 0.3) they are 1 and 1, an even sum,
    // giving yellow.
    BOOL odd = ((int)(pTexCoord->x * 4) + (int)(pTexCoord->y * 4)) & 1;
    *pOut = odd ? D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f) : D3DXVECTOR4(1.0f, 1.0f, 0.0f, 1.0f);
}

BOOL WriteFiles() {
    FILE* file = fopen("xmesh_box.x", "wb");
    if (file == NULL) return FALSE;
    fwrite(BOX_X, 1, strlen(BOX_X), file);
    fclose(file);
    LPDIRECT3DTEXTURE9 pTexture = NULL;
    if (FAILED(D3DXCreateTexture(g_pd3dDevice, 32, 32, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED, &pTexture)))
        return FALSE;
    D3DXFillTexture(pTexture, Chequer, NULL);
    // The name has to match TextureFilename in BOX_X, since InitGeometry opens whatever name the
    // mesh file gives. The result is kept so that the texture is released on failure too.
    HRESULT hr = D3DXSaveTextureToFile("xmesh_chequer.bmp", D3DXIFF_BMP, pTexture, NULL);
    pTexture->Release();
    return SUCCEEDED(hr);
}

HRESULT InitGeometry() {
    LPD3DXBUFFER pD3DXMtrlBuffer;
    LPD3DXBUFFER pAdjacency;
    if (FAILED(D3DXLoadMeshFromX("xmesh_box.x", D3DXMESH_SYSTEMMEM, g_pd3dDevice, &pAdjacency, &pD3DXMtrlBuffer,
                                 NULL, &g_dwNumMaterials, &g_pMesh)))
        return E_FAIL;
    D3DXMATERIAL* d3dxMaterials = (D3DXMATERIAL*)pD3DXMtrlBuffer->GetBufferPointer();
    g_pMeshMaterials = new D3DMATERIAL9[g_dwNumMaterials];
    g_pMeshTextures = new LPDIRECT3DTEXTURE9[g_dwNumMaterials];
    for (DWORD i = 0; i < g_dwNumMaterials; i++) {
        // The material is copied by value because the buffer it lies in is released after the
        // loop. The file name strings lie in that buffer too, so textures have to be loaded before
        // then.
        g_pMeshMaterials[i] = d3dxMaterials[i].MatD3D;
        // The .x format carries no ambient colour, so without this copy the ambient render state
        // would add nothing to the mesh.
        g_pMeshMaterials[i].Ambient = g_pMeshMaterials[i].Diffuse;
        g_pMeshTextures[i] = NULL;
        if (d3dxMaterials[i].pTextureFilename != NULL && strlen(d3dxMaterials[i].pTextureFilename) > 0) {
            if (FAILED(D3DXCreateTextureFromFileA(g_pd3dDevice, d3dxMaterials[i].pTextureFilename,
                                                  &g_pMeshTextures[i]))) {
                // A missing texture does not stop the run: the subset is drawn plain white, and
                // CheckLastFrame then fails for want of yellow and blue pixels.
                printf("could not find texture %s\n", d3dxMaterials[i].pTextureFilename);
            }
        }
    }
    pD3DXMtrlBuffer->Release();
    // Sorting by attribute gathers each subset's faces into one run, and the vertex cache order is
    // worked out within those runs. It needs the adjacency from the load, so that buffer is
    // released only afterwards.
    g_pMesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_COMPACT | D3DXMESHOPT_VERTEXCACHE,
                             (DWORD*)pAdjacency->GetBufferPointer(), NULL, NULL, NULL);
    pAdjacency->Release();
    return S_OK;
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
    d3dpp.EnableAutoDepthStencil = TRUE;
    d3dpp.AutoDepthStencilFormat = D3DFMT_D16;
    // CheckLastFrame locks the back buffer directly, which Direct3D 9 refuses without this flag.
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, hWnd, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                    &d3dpp, &g_pd3dDevice)))
        return E_FAIL;
    g_pd3dDevice->SetRenderState(D3DRS_ZENABLE, TRUE);
    // 0x20 is 32 of 255, so a red face the light misses shows red 32, below the 60 that
    // CheckLastFrame asks for, and counts as neither red nor black.
    g_pd3dDevice->SetRenderState(D3DRS_AMBIENT, 0x00202020);
    return S_OK;
}

VOID SetupMatrices(int frame) {
    D3DXMATRIXA16 matWorld;
    // The turn starts at 0.5 radians so that a side face shows from the first frame; the fourth
    // and last frame, number 3, is drawn at 0.65.
    D3DXMatrixRotationY(&matWorld, 0.5f + frame * 0.05f);
    g_pd3dDevice->SetTransform(D3DTS_WORLD, &matWorld);
    D3DXVECTOR3 vEyePt(0.0f, 2.0f, -5.0f);
    D3DXVECTOR3 vLookatPt(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 vUpVec(0.0f, 1.0f, 0.0f);
    D3DXMATRIXA16 matView;
    D3DXMatrixLookAtLH(&matView, &vEyePt, &vLookatPt, &vUpVec);
    g_pd3dDevice->SetTransform(D3DTS_VIEW, &matView);
    D3DXMATRIXA16 matProj;
    D3DXMatrixPerspectiveFovLH(&matProj, D3DX_PI / 4, 1.0f, 1.0f, 100.0f);
    g_pd3dDevice->SetTransform(D3DTS_PROJECTION, &matProj);
}

VOID SetupLights() {
    D3DLIGHT9 light;
    ZeroMemory(&light, sizeof(D3DLIGHT9));
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse.r = light.Diffuse.g = light.Diffuse.b = 1.0f;
    // The light points away from the viewer and slightly down, so the front and the top are both
    // lit. The top gets 0.4 / 1.118, about 0.36 of full diffuse: 91 plus the ambient 32 is roughly
    // 123, well over the threshold of 60.
    D3DXVECTOR3 vecDir(0.3f, -0.4f, 1.0f);
    D3DXVec3Normalize((D3DXVECTOR3*)&light.Direction, &vecDir);
    light.Range = 1000.0f;
    g_pd3dDevice->SetLight(0, &light);
    g_pd3dDevice->LightEnable(0, TRUE);
    g_pd3dDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
}

VOID Render(int frame) {
    g_pd3dDevice->Clear(0, NULL, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 0), 1.0f, 0);
    if (SUCCEEDED(g_pd3dDevice->BeginScene())) {
        SetupLights();
        SetupMatrices(frame);
        for (DWORD i = 0; i < g_dwNumMaterials; i++) {
            g_pd3dDevice->SetMaterial(&g_pMeshMaterials[i]);
            // Set even when null, or an untextured subset would keep the texture of the subset
            // drawn before it.
            g_pd3dDevice->SetTexture(0, g_pMeshTextures[i]);
            if (FAILED(g_pMesh->DrawSubset(i))) {
                printf("subset %lu not drawn\n", (unsigned long)i);
            }
        }
        g_pd3dDevice->EndScene();
    }
    g_pd3dDevice->Present(NULL, NULL, NULL, NULL);
}

// Returns 0 on success, 1 or 2 when the back buffer cannot be fetched or locked, and 3 when the
// colour counts are too low; main passes the number on as the exit code.
int CheckLastFrame() {
    LPDIRECT3DSURFACE9 pBackBuffer = NULL;
    if (FAILED(g_pd3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBackBuffer))) return 1;
    D3DLOCKED_RECT rect;
    if (FAILED(pBackBuffer->LockRect(&rect, NULL, D3DLOCK_READONLY))) return 2;
    int red = 0, yellow = 0, blue = 0, black = 0;
    for (UINT y = 0; y < HEIGHT; y++) {
        for (UINT x = 0; x < WIDTH; x++) {
            // Pitch is in bytes and may exceed WIDTH * 4, so the row is found through a byte
            // pointer before indexing pixels.
            DWORD p = ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x];
            int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            // The limits leave room for shading: (123, 0, 0) is red and (116, 116, 0) is yellow,
            // as its red and green differ by less than 20 either way. Blended edge pixels may
            // match no class and go uncounted.
            if (r > 60 && g < 20 && b < 20) red++;
            else if (r > 60 && g > 60 && b < 20 && r - g < 20 && g - r < 20) yellow++;
            else if (b > 60 && r < 20 && g < 20) blue++;
            else if (r + g + b == 0) black++;
        }
    }
    pBackBuffer->UnlockRect();
    pBackBuffer->Release();
    // The red sides and the chequered front are both in view, the box in the middle.
    if (red < 100 || yellow < 100 || blue < 100 || black < 1000) {
        printf("red %d, yellow %d, blue %d, black %d pixels\n", red, yellow, blue, black);
        return 3;
    }
    return 0;
}

VOID Cleanup() {
    // The array is still null if setup stopped before InitGeometry allocated it, hence the test in
    // the loop condition.
    for (DWORD i = 0; g_pMeshTextures != NULL && i < g_dwNumMaterials; i++) {
        if (g_pMeshTextures[i]) g_pMeshTextures[i]->Release();
    }
    delete[] g_pMeshTextures;
    delete[] g_pMeshMaterials;
    if (g_pMesh != NULL) g_pMesh->Release();
    if (g_pd3dDevice != NULL) g_pd3dDevice->Release();
    if (g_pD3D != NULL) g_pD3D->Release();
    remove("xmesh_box.x");
    remove("xmesh_chequer.bmp");
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "XFileMesh", NULL};
    RegisterClassEx(&wc);
    HWND hWnd = CreateWindow("XFileMesh", "Mesh from a .x file", WS_OVERLAPPEDWINDOW, 0, 0, WIDTH, HEIGHT, NULL, NULL,
                             wc.hInstance, NULL);
    int result = 1;
    // The order matters and && stops at the first failure: WriteFiles needs the device, and
    // InitGeometry needs the files.
    if (SUCCEEDED(InitD3D(hWnd)) && WriteFiles() && SUCCEEDED(InitGeometry())) {
        ShowWindow(hWnd, SW_SHOWDEFAULT);
        MSG msg;
        for (int frame = 0; frame < FRAMES; frame++) {
            // PeekMessage returns at once when the queue is empty, so waiting messages are handled
            // without holding up the next frame.
            while (PeekMessage(&msg, NULL, 0U, 0U, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
            Render(frame);
        }
        result = CheckLastFrame();
    } else {
        printf("the device or the mesh could not be made\n");
    }
    Cleanup();
    DestroyWindow(hWnd);
    return result;
}
