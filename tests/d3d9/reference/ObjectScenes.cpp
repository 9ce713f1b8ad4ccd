// The device's objects, as the reference Direct3D 9 and ours answer them:
// reference counts of bound objects, swap chains that flip, what
// UpdateTexture copies of a dirty system-memory texture, the StretchRect
// copies refused and taken, ProcessVertices' output and the software
// constant limit. Each answer is one "name argb" line; counts and results
// are spelled as colours (a count n as n * 0x40 in each channel, a result
// as ff00ff00 for success and ffff0000 for failure) so that the comparison
// of channels within 2 tells them apart.
#include <windows.h>
#include <d3d9.h>

#include <stdio.h>
#include <string.h>

// Runs a fixed list of scenes against a hidden window and prints one line per answer. main creates
// the shared interface, window and device, and the scenes reach them through the globals, so they
// can run only after that setup. Scenes that need other creation parameters build a second device
// on the same window and release it themselves. Pixels come back through Texel for surfaces that
// can be locked, or through TargetTexel for render targets, which are first copied to system
// memory. Scenes that bind objects to the shared device unbind most of them again, because the
// next scene inherits its state.
LPDIRECT3D9 g_pD3D = NULL;
LPDIRECT3DDEVICE9 g_pDevice = NULL;
HWND g_hWnd = NULL;
const UINT TARGET_SIZE = 16;

LRESULT WINAPI MsgProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

VOID Print(const char* name, DWORD value) { printf("%s %08lx\n", name, (unsigned long)value); }
// Only the two low bits of the count are kept, so counts 0 to 3 stay distinct: 1 prints 40404040,
// 3 prints c0c0c0c0, and 4 would print like 0.
VOID PrintCount(const char* name, ULONG count) { Print(name, (count & 3) * 0x40404040u); }
VOID PrintResult(const char* name, HRESULT hr) { Print(name, SUCCEEDED(hr) ? 0xff00ff00 : 0xffff0000); }

DWORD Texel(LPDIRECT3DSURFACE9 pSurface, UINT x, UINT y) {
    D3DLOCKED_RECT rect;
    // This marker is returned when the lock fails, so the scene still prints its line and the
    // failure is visible in it.
    DWORD value = 0xdeadbeef;
    if (SUCCEEDED(pSurface->LockRect(&rect, NULL, D3DLOCK_READONLY))) {
        // Pitch is in bytes and may exceed the width times four, so the row is found on a BYTE
        // pointer before indexing DWORDs. The surface must therefore have a 32-bit format.
        value = ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x];
        pSurface->UnlockRect();
    }
    return value;
}

// The pixel of a default-pool render target, through a system-memory copy.
DWORD TargetTexel(LPDIRECT3DSURFACE9 pTarget, UINT x, UINT y) {
    // GetRenderTargetData needs a system-memory surface of the same size and format as the target,
    // so the copy is shaped from the target's own description.
    D3DSURFACE_DESC desc;
    pTarget->GetDesc(&desc);
    LPDIRECT3DSURFACE9 pCopy = NULL;
    if (FAILED(g_pDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &pCopy,
                                                      NULL)))
        return 0xdeadbeef;
    DWORD value = SUCCEEDED(g_pDevice->GetRenderTargetData(pTarget, pCopy)) ? Texel(pCopy, x, y) : 0xdeadbeef;
    pCopy->Release();
    return value;
}

// pRect must not be NULL, since its edges bound the loops. The lock returns a pointer to the
// rectangle's own top left texel, so x and y count from 0 whatever the rectangle's position. The
// flags decide whether the lock marks the region dirty, which DirtyRegionScenes relies on.
VOID Fill(LPDIRECT3DTEXTURE9 pTexture, const RECT* pRect, DWORD color, DWORD flags) {
    D3DLOCKED_RECT rect;
    if (FAILED(pTexture->LockRect(0, &rect, pRect, flags))) return;
    for (LONG y = 0; y < pRect->bottom - pRect->top; y++)
        for (LONG x = 0; x < pRect->right - pRect->left; x++) ((DWORD*)((BYTE*)rect.pBits + y * rect.Pitch))[x] = color;
    pTexture->UnlockRect(0);
}

// Needs g_pD3D and g_hWnd to be set. The caller owns the returned device and must release it; NULL
// means that creation was refused, which some callers print as their answer.
LPDIRECT3DDEVICE9 MakeDevice(UINT backBuffers, D3DSWAPEFFECT swapEffect, DWORD behavior) {
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = swapEffect;
    d3dpp.BackBufferFormat = D3DFMT_A8R8G8B8;
    d3dpp.BackBufferWidth = TARGET_SIZE;
    d3dpp.BackBufferHeight = TARGET_SIZE;
    d3dpp.BackBufferCount = backBuffers;
    // SwapChainScenes locks back buffers directly through Texel, which Direct3D permits only when
    // they were created with this flag.
    d3dpp.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    d3dpp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    LPDIRECT3DDEVICE9 pDevice = NULL;
    if (FAILED(g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hWnd, behavior, &d3dpp, &pDevice)))
        return NULL;
    return pDevice;
}

// Release of bound objects answers the module's own count.
VOID BindingScenes() {
    LPDIRECT3DVERTEXBUFFER9 pVB = NULL;
    LPDIRECT3DINDEXBUFFER9 pIB = NULL;
    LPDIRECT3DVERTEXDECLARATION9 pDecl = NULL;
    LPDIRECT3DTEXTURE9 pTexture = NULL;
    LPDIRECT3DSURFACE9 pBack = NULL;
    D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0}, D3DDECL_END()};
    g_pDevice->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &pVB, NULL);
    g_pDevice->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &pIB, NULL);
    g_pDevice->CreateVertexDeclaration(elements, &pDecl);
    g_pDevice->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &pTexture, NULL);
    g_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &pBack);
    // Each object is bound while the scene still holds its one reference from creation, so the
    // counts returned by the Release calls below show whether binding is counted too.
    g_pDevice->SetStreamSource(0, pVB, 0, 16);
    g_pDevice->SetIndices(pIB);
    g_pDevice->SetVertexDeclaration(pDecl);
    g_pDevice->SetTexture(0, pTexture);
    g_pDevice->SetRenderTarget(0, pBack);
    PrintCount("release-bound-vertexbuffer", pVB->Release());
    PrintCount("release-bound-indexbuffer", pIB->Release());
    PrintCount("release-bound-declaration", pDecl->Release());
    PrintCount("release-bound-texture", pTexture->Release());
    PrintCount("release-backbuffer", pBack->Release());
    // The scene has already given up its references, so these calls end the last use of the
    // objects. The pointers must not be used after the Release calls above.
    g_pDevice->SetStreamSource(0, NULL, 0, 0);
    g_pDevice->SetIndices(NULL);
    g_pDevice->SetVertexDeclaration(NULL);
    g_pDevice->SetTexture(0, NULL);
    // The low bits of the setting hold a count, here 0, combined with each of the two flags and
    // then alone on stream 2.
    PrintResult("streamfreq-indexed-0", g_pDevice->SetStreamSourceFreq(0, D3DSTREAMSOURCE_INDEXEDDATA | 0));
    PrintResult("streamfreq-instance-0", g_pDevice->SetStreamSourceFreq(1, D3DSTREAMSOURCE_INSTANCEDATA | 0));
    PrintResult("streamfreq-0", g_pDevice->SetStreamSourceFreq(2, 0));
    // A frequency of 1 is the ordinary, non-instanced setting, restored so that later draws on
    // these streams are not affected.
    g_pDevice->SetStreamSourceFreq(0, 1);
    g_pDevice->SetStreamSourceFreq(1, 1);
}

// Three flipping back buffers: after Present each holds the next one's pixels.
VOID SwapChainScenes() {
    LPDIRECT3DDEVICE9 pDevice = MakeDevice(3, D3DSWAPEFFECT_FLIP, D3DCREATE_SOFTWARE_VERTEXPROCESSING);
    if (pDevice == NULL) {
        printf("no flipping device\n");
        return;
    }
    const DWORD colors[3] = {0xffff0000, 0xff00ff00, 0xff0000ff};
    LPDIRECT3DSURFACE9 backs[3];
    for (UINT i = 0; i < 3; i++) {
        // The reference that GetBackBuffer adds is kept in backs, because these pointers are
        // compared and read after Present.
        pDevice->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &backs[i]);
        pDevice->SetRenderTarget(0, backs[i]);
        pDevice->Clear(0, NULL, D3DCLEAR_TARGET, colors[i], 1.0f, 0);
    }
    // The loop leaves the last buffer bound, so the first one is made the target again before
    // presenting.
    pDevice->SetRenderTarget(0, backs[0]);
    pDevice->Present(NULL, NULL, NULL, NULL);
    char name[64];
    for (UINT i = 0; i < 3; i++) {
        LPDIRECT3DSURFACE9 pAgain = NULL;
        pDevice->GetBackBuffer(0, i, D3DBACKBUFFER_TYPE_MONO, &pAgain);
        sprintf(name, "flip3-same-surface-%u", i);
        // Checks that the surface at an index keeps its identity while the contents move. With
        // red, green and blue in buffers 0, 1 and 2, a flip should leave green in 0 and blue in 1,
        // while 2 receives what had been in front.
        Print(name, pAgain == backs[i] ? 0xff00ff00 : 0xffff0000);
        pAgain->Release();
        sprintf(name, "flip3-after-present-%u", i);
        Print(name, Texel(backs[i], 1, 1));
        backs[i]->Release();
    }
    pDevice->Release();
}

// UpdateTexture copies what is dirty, then the source is clean.
VOID DirtyRegionScenes() {
    LPDIRECT3DTEXTURE9 pSource = NULL, pDest = NULL;
    g_pDevice->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &pSource, NULL);
    g_pDevice->CreateTexture(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pDest, NULL);
    LPDIRECT3DSURFACE9 pDestLevel = NULL;
    pDest->GetSurfaceLevel(0, &pDestLevel);
    RECT whole = {0, 0, 8, 8}, corner = {0, 0, 2, 2}, other = {4, 4, 8, 8}, marked = {4, 4, 6, 6};
    // The whole texture is locked without flags, so all of it is dirty and the first copy brings
    // red even to the far corner (7, 7).
    Fill(pSource, &whole, 0xffff0000, 0);
    g_pDevice->UpdateTexture(pSource, pDest);
    Print("dirty-first-copy", TargetTexel(pDestLevel, 7, 7));
    Fill(pSource, &corner, 0xff00ff00, 0);
    // The blue goes into the source but is not recorded as dirty. If only the dirty corner is
    // copied, (1, 1) turns green while (5, 5) stays red.
    Fill(pSource, &other, 0xff0000ff, D3DLOCK_NO_DIRTY_UPDATE);
    g_pDevice->UpdateTexture(pSource, pDest);
    Print("dirty-locked", TargetTexel(pDestLevel, 1, 1));
    Print("dirty-locked-without-update", TargetTexel(pDestLevel, 5, 5));
    // Marks four texels of the blue block without writing anything. A copy limited to them turns
    // (5, 5) blue and leaves (7, 7) red, although the source is blue there as well.
    pSource->AddDirtyRect(&marked);
    g_pDevice->UpdateTexture(pSource, pDest);
    Print("dirty-marked", TargetTexel(pDestLevel, 5, 5));
    Print("dirty-outside-marked", TargetTexel(pDestLevel, 7, 7));
    // The first rectangle ends at x = 9 on a texture 8 wide; the second has its left edge, 3,
    // beyond its right edge, 2.
    RECT outside = {0, 0, 9, 1}, inverted = {3, 3, 2, 4};
    PrintResult("dirty-rect-outside", pSource->AddDirtyRect(&outside));
    PrintResult("dirty-rect-inverted", pSource->AddDirtyRect(&inverted));
    pDestLevel->Release();
    pDest->Release();
    pSource->Release();
}

// StretchRect into a plain surface only from a plain one, unscaled.
VOID StretchRectScenes() {
    LPDIRECT3DSURFACE9 pPlain = NULL, pPlainSame = NULL, pPlainLarger = NULL, pTarget = NULL;
    g_pDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pPlain, NULL);
    g_pDevice->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pPlainSame, NULL);
    g_pDevice->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &pPlainLarger, NULL);
    g_pDevice->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &pTarget, NULL);
    // The same 4x4 size as the source, so the copy into part of the 8x8 surface involves no
    // scaling; passing NULL for that surface stretches by two.
    RECT quarter = {0, 0, 4, 4};
    PrintResult("stretch-plain-to-plain", g_pDevice->StretchRect(pPlain, NULL, pPlainSame, NULL, D3DTEXF_NONE));
    PrintResult("stretch-plain-to-plain-part",
                g_pDevice->StretchRect(pPlain, NULL, pPlainLarger, &quarter, D3DTEXF_NONE));
    PrintResult("stretch-plain-to-plain-scaled",
                g_pDevice->StretchRect(pPlain, NULL, pPlainLarger, NULL, D3DTEXF_NONE));
    PrintResult("stretch-target-to-plain", g_pDevice->StretchRect(pTarget, NULL, pPlainSame, NULL, D3DTEXF_NONE));
    PrintResult("stretch-plain-to-target", g_pDevice->StretchRect(pPlain, NULL, pTarget, NULL, D3DTEXF_NONE));
    pTarget->Release();
    pPlainLarger->Release();
    pPlainSame->Release();
    pPlain->Release();
}

// ProcessVertices: x, y, z and 1/w as sixteenths in the channels.
VOID ProcessVerticesScenes() {
    struct MODEL {
        FLOAT x, y, z;
        DWORD color;
    } model[1] = {{-0.5f, 0.25f, 0.5f, 0xff00ff00}};
    struct SCREEN {
        FLOAT x, y, z, rhw;
        DWORD color;
    } out;
    LPDIRECT3DVERTEXBUFFER9 pSource = NULL, pDest = NULL;
    g_pDevice->CreateVertexBuffer(sizeof model, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, D3DPOOL_SYSTEMMEM, &pSource, NULL);
    g_pDevice->CreateVertexBuffer(sizeof out, 0, D3DFVF_XYZRHW | D3DFVF_DIFFUSE, D3DPOOL_SYSTEMMEM, &pDest, NULL);
    void* bits = NULL;
    pSource->Lock(0, 0, &bits, 0);
    memcpy(bits, model, sizeof model);
    pSource->Unlock();
    D3DMATRIX identity, projection;
    ZeroMemory(&identity, sizeof identity);
    identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
    projection = identity;
    // With z = 0.5 this gives w = 1.5, so the output shows whether the divide and the reciprocal w
    // are carried out.
    projection._34 = 1.0f;  // w = z + 1
    g_pDevice->SetTransform(D3DTS_WORLD, &identity);
    g_pDevice->SetTransform(D3DTS_VIEW, &identity);
    g_pDevice->SetTransform(D3DTS_PROJECTION, &projection);
    g_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    // The FVF and stream describe the input vertex. The output layout comes from the destination
    // buffer's own FVF, as no declaration is passed to ProcessVertices.
    g_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    g_pDevice->SetStreamSource(0, pSource, 0, sizeof(MODEL));
    PrintResult("processvertices", g_pDevice->ProcessVertices(0, 0, 1, pDest, NULL, 0));
    pDest->Lock(0, 0, &bits, D3DLOCK_READONLY);
    memcpy(&out, bits, sizeof out);
    pDest->Unlock();
    // x and y keep four fractional bits, while z and rhw are scaled by 255. On the 16x16 target x
    // = (1 - 0.5 / 1.5) * 8 = 5.33 gives 55, y = (1 - 0.25 / 1.5) * 8 = 6.67 gives 6b, z = 0.333
    // gives 55 and rhw = 0.667 gives aa, so the line reads 556b55aa.
    const DWORD x = (DWORD)(out.x * 16.0f + 0.5f) & 0xff, y = (DWORD)(out.y * 16.0f + 0.5f) & 0xff;
    const DWORD z = (DWORD)(out.z * 255.0f + 0.5f) & 0xff, rhw = (DWORD)(out.rhw * 255.0f + 0.5f) & 0xff;
    Print("processvertices-position", x << 24 | y << 16 | z << 8 | rhw);
    Print("processvertices-colour", out.color);
    g_pDevice->SetStreamSource(0, NULL, 0, 0);
    pDest->Release();
    pSource->Release();
}

// Software vertex processing addresses 8192 float constants, hardware 256;
// only a mixed device switches; a device needs one way of processing
// vertices; more than three back buffers are refused and the count corrected.
VOID VertexProcessingScenes() {
    const FLOAT value[4] = {1, 2, 3, 4};
    // Registers count from 0, so 256 is the first one past a limit of 256.
    PrintResult("hardware-constant-256", g_pDevice->SetVertexShaderConstantF(256, value, 1));
    PrintResult("hardware-set-software", g_pDevice->SetSoftwareVertexProcessing(TRUE));
    g_pDevice->SetSoftwareVertexProcessing(FALSE);
    LPDIRECT3DDEVICE9 pOther = MakeDevice(1, D3DSWAPEFFECT_DISCARD, 0);
    PrintResult("create-without-processing-flag", pOther != NULL ? D3D_OK : E_FAIL);
    if (pOther != NULL) pOther->Release();
    // MakeDevice keeps its parameters to itself, so this scene fills its own in order to read back
    // the count that CreateDevice writes. Size and format stay zero, which in windowed mode means
    // the window's client area and the display's format.
    D3DPRESENT_PARAMETERS d3dpp;
    ZeroMemory(&d3dpp, sizeof(d3dpp));
    d3dpp.Windowed = TRUE;
    d3dpp.SwapEffect = D3DSWAPEFFECT_FLIP;
    d3dpp.BackBufferCount = 4;
    pOther = NULL;
    PrintResult("create-four-back-buffers", g_pD3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, g_hWnd,
                                                                  D3DCREATE_HARDWARE_VERTEXPROCESSING, &d3dpp, &pOther));
    if (pOther != NULL) pOther->Release();
    PrintCount("create-four-back-buffers-corrected", d3dpp.BackBufferCount);
    LPDIRECT3DDEVICE9 pMixed = MakeDevice(1, D3DSWAPEFFECT_DISCARD, D3DCREATE_MIXED_VERTEXPROCESSING);
    if (pMixed == NULL) {
        printf("no mixed device\n");
        return;
    }
    // The returned BOOL is printed as a count: 00000000 for hardware, 40404040 for software.
    PrintCount("mixed-starts-software", pMixed->GetSoftwareVertexProcessing());
    PrintResult("mixed-set-software", pMixed->SetSoftwareVertexProcessing(TRUE));
    // Software processing must be switched on first. 8191 is then the last register of 8192 and
    // 8192 the first one past them.
    PrintResult("mixed-software-constant-8191", pMixed->SetVertexShaderConstantF(8191, value, 1));
    PrintResult("mixed-software-constant-8192", pMixed->SetVertexShaderConstantF(8192, value, 1));
    pMixed->Release();
}

int main() {
    WNDCLASSEX wc = {sizeof(WNDCLASSEX), CS_CLASSDC, MsgProc, 0L, 0L, GetModuleHandle(NULL), NULL, NULL, NULL, NULL,
                     "ObjectScenes", NULL};
    RegisterClassEx(&wc);
    g_hWnd = CreateWindow("ObjectScenes", "ObjectScenes", WS_OVERLAPPEDWINDOW, 0, 0, TARGET_SIZE, TARGET_SIZE, NULL,
                          NULL, wc.hInstance, NULL);
    g_pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    // The test for g_pD3D comes first because MakeDevice calls through it.
    if (g_pD3D == NULL || (g_pDevice = MakeDevice(1, D3DSWAPEFFECT_COPY, D3DCREATE_HARDWARE_VERTEXPROCESSING)) == NULL) {
        printf("no device\n");
        return 1;
    }
    BindingScenes();
    DirtyRegionScenes();
    StretchRectScenes();
    ProcessVerticesScenes();
    VertexProcessingScenes();
    // This scene creates its own flipping device on the window that the shared device also uses.
    SwapChainScenes();
    g_pDevice->Release();
    g_pD3D->Release();
    DestroyWindow(g_hWnd);
    return 0;
}
