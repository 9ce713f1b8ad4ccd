// d3d9.h: Direct3D 9 as Tarvine's host and modules use it, declared with
// Direct3D 9's names, signatures and values and implemented over OpenGL by
// the platform library (platform/d3d9). Values and records are in
// d3d9types.h, device capabilities in d3d9caps.h.
//
// Every method of the interfaces below exists. A call the device does not
// offer yet answers D3DERR_INVALIDCALL (or E_NOTIMPL) and logs one line
// naming itself the first time; it never crashes. platform/d3d9/README.md
// says what is built where.
//
// Interfaces are reference counted as COM objects are: every object starts
// with one reference, AddRef and Release answer the new count, the last
// Release frees. Get* calls that hand out an interface add a reference.
#pragma once

#include "d3d9caps.h"
#include "d3d9types.h"
#include "windows.h"

// The names are declared ahead because the interfaces refer to each other in circles: a device
// creates textures, a texture hands out surfaces, and a surface answers its device. Pointers to
// incomplete types are enough for those signatures, so the definitions below can stand in reading
// order.
struct IUnknown;
struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DSwapChain9;
struct IDirect3DResource9;
struct IDirect3DBaseTexture9;
struct IDirect3DTexture9;
struct IDirect3DCubeTexture9;
struct IDirect3DVolumeTexture9;
struct IDirect3DSurface9;
struct IDirect3DVolume9;
struct IDirect3DVertexBuffer9;
struct IDirect3DIndexBuffer9;
struct IDirect3DVertexDeclaration9;
struct IDirect3DVertexShader9;
struct IDirect3DPixelShader9;
struct IDirect3DStateBlock9;
struct IDirect3DQuery9;

// Each star belongs to one declarator, so it must be repeated for both aliases on a line; without
// it the second name would be the interface itself and not a pointer. Writing const before such an
// alias makes the pointer constant, not the object it points at.
typedef IUnknown* LPUNKNOWN;
typedef IDirect3D9 *LPDIRECT3D9, *PDIRECT3D9;
typedef IDirect3DDevice9 *LPDIRECT3DDEVICE9, *PDIRECT3DDEVICE9;
typedef IDirect3DSwapChain9 *LPDIRECT3DSWAPCHAIN9, *PDIRECT3DSWAPCHAIN9;
typedef IDirect3DResource9 *LPDIRECT3DRESOURCE9, *PDIRECT3DRESOURCE9;
typedef IDirect3DBaseTexture9 *LPDIRECT3DBASETEXTURE9, *PDIRECT3DBASETEXTURE9;
typedef IDirect3DTexture9 *LPDIRECT3DTEXTURE9, *PDIRECT3DTEXTURE9;
typedef IDirect3DCubeTexture9 *LPDIRECT3DCUBETEXTURE9, *PDIRECT3DCUBETEXTURE9;
typedef IDirect3DVolumeTexture9 *LPDIRECT3DVOLUMETEXTURE9, *PDIRECT3DVOLUMETEXTURE9;
typedef IDirect3DSurface9 *LPDIRECT3DSURFACE9, *PDIRECT3DSURFACE9;
typedef IDirect3DVolume9 *LPDIRECT3DVOLUME9, *PDIRECT3DVOLUME9;
typedef IDirect3DVertexBuffer9 *LPDIRECT3DVERTEXBUFFER9, *PDIRECT3DVERTEXBUFFER9;
typedef IDirect3DIndexBuffer9 *LPDIRECT3DINDEXBUFFER9, *PDIRECT3DINDEXBUFFER9;
typedef IDirect3DVertexDeclaration9 *LPDIRECT3DVERTEXDECLARATION9, *PDIRECT3DVERTEXDECLARATION9;
typedef IDirect3DVertexShader9 *LPDIRECT3DVERTEXSHADER9, *PDIRECT3DVERTEXSHADER9;
typedef IDirect3DPixelShader9 *LPDIRECT3DPIXELSHADER9, *PDIRECT3DPIXELSHADER9;
typedef IDirect3DStateBlock9 *LPDIRECT3DSTATEBLOCK9, *PDIRECT3DSTATEBLOCK9;
typedef IDirect3DQuery9 *LPDIRECT3DQUERY9, *PDIRECT3DQUERY9;

// Interface identifiers, for QueryInterface and GetContainer.
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// Being inline constexpr, each identifier can sit in a header included by many source files and
// still be one object in the program, with no separate definition to link against. The values are
// the published Direct3D 9 ones and must match digit for digit, since an interface is recognised
// by comparing all sixteen bytes.
inline constexpr GUID IID_IDirect3D9 = {0x81BDCBCA, 0x64D4, 0x426D, {0xAE, 0x8D, 0xAD, 0x01, 0x47, 0xF4, 0x27, 0x5C}};
inline constexpr GUID IID_IDirect3DDevice9 = {
    0xD0223B96, 0xBF7A, 0x43FD, {0x92, 0xBD, 0xA4, 0x3B, 0x0D, 0x82, 0xB9, 0xEB}};
inline constexpr GUID IID_IDirect3DResource9 = {
    0x05EEC05D, 0x8F7D, 0x4362, {0xB9, 0x99, 0xD1, 0xBA, 0xF3, 0x57, 0xC7, 0x04}};
inline constexpr GUID IID_IDirect3DBaseTexture9 = {
    0x580CA87E, 0x1D3C, 0x4D54, {0x99, 0x1D, 0xB7, 0xD3, 0xE3, 0xC2, 0x98, 0xCE}};
inline constexpr GUID IID_IDirect3DTexture9 = {
    0x85C31227, 0x3DE5, 0x4F00, {0x9B, 0x3A, 0xF1, 0x1A, 0xC3, 0x8C, 0x18, 0xB5}};
inline constexpr GUID IID_IDirect3DCubeTexture9 = {
    0xFFF32F81, 0xD953, 0x473A, {0x92, 0x23, 0x93, 0xD6, 0x52, 0xAB, 0xA9, 0x3F}};
inline constexpr GUID IID_IDirect3DVolumeTexture9 = {
    0x2518526C, 0xE789, 0x4111, {0xA7, 0xB9, 0x47, 0xEF, 0x32, 0x8D, 0x13, 0xE6}};
inline constexpr GUID IID_IDirect3DSurface9 = {
    0x0CFBAF3A, 0x9FF6, 0x429A, {0x99, 0xB3, 0xA2, 0x79, 0x6A, 0xF8, 0xB8, 0x9B}};
inline constexpr GUID IID_IDirect3DVolume9 = {
    0x24F416E6, 0x1F67, 0x4AA7, {0xB8, 0x8E, 0xD3, 0x3F, 0x6F, 0x31, 0x28, 0xA1}};
inline constexpr GUID IID_IDirect3DVertexBuffer9 = {
    0xB64BB1B5, 0xFD70, 0x4DF6, {0xBF, 0x91, 0x19, 0xD0, 0xA1, 0x24, 0x55, 0xE3}};
inline constexpr GUID IID_IDirect3DIndexBuffer9 = {
    0x7C9DD65E, 0xD3F7, 0x4529, {0xAC, 0xEE, 0x78, 0x58, 0x30, 0xAC, 0xDE, 0x35}};
inline constexpr GUID IID_IDirect3DSwapChain9 = {
    0x794950F2, 0xADFC, 0x458A, {0x90, 0x5E, 0x10, 0xA1, 0x0B, 0x0B, 0x50, 0x3B}};
inline constexpr GUID IID_IDirect3DVertexDeclaration9 = {
    0xDD13C59C, 0x36FA, 0x4098, {0xA8, 0xFB, 0xC7, 0xED, 0x39, 0xDC, 0x85, 0x46}};
inline constexpr GUID IID_IDirect3DVertexShader9 = {
    0xEFC5557E, 0x6265, 0x4613, {0x8A, 0x94, 0x43, 0x85, 0x78, 0x89, 0xEB, 0x36}};
inline constexpr GUID IID_IDirect3DPixelShader9 = {
    0x6D3BDBDC, 0x5B02, 0x4415, {0xB8, 0x52, 0xCE, 0x5E, 0x8B, 0xCC, 0xB2, 0x89}};
inline constexpr GUID IID_IDirect3DStateBlock9 = {
    0xB07C4FE5, 0x310D, 0x4BA8, {0xA2, 0x3C, 0x4F, 0x0F, 0x20, 0x6F, 0x21, 0x8B}};
inline constexpr GUID IID_IDirect3DQuery9 = {
    0xD9771460, 0xA695, 0x4F26, {0xBB, 0xD3, 0x27, 0xB8, 0x40, 0xB5, 0x41, 0xCC}};

// =====================================================================
// IUnknown
// =====================================================================
struct IUnknown {
    // The caller names the wanted interface by identifier and receives it through an untyped
    // pointer, so the variable passed in must be of the type that riid names; the compiler can't
    // check this. By the COM rule a successful query adds a reference, which the caller has to
    // release.
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    // A traced life: creation leaves the count at 1, AddRef answers 2, the first Release answers 1
    // and the second answers 0 and frees the object. The pointer must not be used after the
    // Release that gives up the caller's own reference, even when others still hold the object.
    virtual ULONG Release() = 0;

protected:
    // Protected and not virtual: delete through an interface pointer doesn't compile, which leaves
    // Release as the way to end an object. Each derived interface repeats the declaration because
    // a destructor the compiler generates for it would be public again.
    ~IUnknown() = default;
};

// =====================================================================
// IDirect3D9: the adapter (one, the window system's display) and devices
// =====================================================================
struct IDirect3D9 : IUnknown {
    virtual HRESULT RegisterSoftwareDevice(void* initializeFunction) = 0;
    // Adapter arguments in the calls below run from 0 to this count less one, so with a single
    // adapter 0 is the valid index.
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    // The count bounds the mode argument of EnumAdapterModes for the same adapter and format: an
    // answer of 12 means modes 0 to 11. Counting with one format and enumerating with another
    // mixes two different lists.
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    // The display format and the back buffer format are separate questions, because the back
    // buffer may carry alpha that the display lacks, such as A8R8G8B8 drawn for an X8R8G8B8
    // display.
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    // Support depends on the whole combination and not on the format alone. A format that can be
    // sampled as a texture may still be refused with D3DUSAGE_RENDERTARGET, so ask with the same
    // usage and resource type that the later Create call will pass.
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    // qualityLevels receives a number of levels, while creation calls take an index below it: 4
    // levels means qualities 0 to 3. Color and depth surfaces used together need the same sample
    // type, so check both formats.
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT surfaceFormat,
                                               BOOL windowed, D3DMULTISAMPLE_TYPE multiSampleType,
                                               DWORD* qualityLevels) = 0;
    // Each format may be usable by itself and still not work as a pair, so this is asked in
    // addition to CheckDeviceFormat for the depth format.
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    virtual HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE deviceType, D3DFORMAT sourceFormat,
                                                D3DFORMAT targetFormat) = 0;
    // Can be asked before any device exists, which lets the caller choose behaviorFlags for
    // CreateDevice, for example hardware or software vertex processing, from the answer.
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE deviceType, D3DCAPS9* caps) = 0;
    virtual HMONITOR GetAdapterMonitor(UINT adapter) = 0;
    // A device on the focus window (or hDeviceWindow when set); negative when
    // no OpenGL context can be had for that window.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE deviceType, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* presentationParameters,
                                 IDirect3DDevice9** returnedDeviceInterface) = 0;

protected:
    ~IDirect3D9() = default;
};

// =====================================================================
// Resources: textures, surfaces, volumes, buffers
// =====================================================================
struct IDirect3DResource9 : IUnknown {
    // The device comes back with an added reference. Forgetting to release it keeps the whole
    // device alive after its owner has let go.
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // Data is filed under the guid, and setting the same guid again replaces it. With
    // D3DSPD_IUNKNOWN in flags, data is itself an interface pointer and the size must be that of a
    // pointer; the resource then holds a reference until the entry is freed or replaced.
    virtual HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD sizeOfData, DWORD flags) = 0;
    // sizeOfData goes both ways: the buffer's size in, the stored size out. Calling with data null
    // asks for the size first, so the caller can allocate and call again.
    virtual HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* sizeOfData) = 0;
    virtual HRESULT FreePrivateData(REFGUID guid) = 0;
    virtual DWORD SetPriority(DWORD priority) = 0;  // answers the previous priority
    virtual DWORD GetPriority() = 0;
    virtual void PreLoad() = 0;
    // Lets code that holds a base pointer pick the right derived interface before casting, for
    // instance after GetTexture, which answers a base texture for 2D, cube and volume textures
    // alike.
    virtual D3DRESOURCETYPE GetType() = 0;

protected:
    ~IDirect3DResource9() = default;
};

// The common face of the three texture kinds. SetTexture, GetTexture and UpdateTexture work in
// this type, so binding code needn't know the kind; access to the pixels is left to the derived
// interfaces because each kind addresses them differently.
struct IDirect3DBaseTexture9 : IDirect3DResource9 {
    // Level 0 is the largest, so a higher number drops detail: with five levels and an LOD of 2,
    // levels 2, 3 and 4 stay in use.
    virtual DWORD SetLOD(DWORD lodNew) = 0;  // managed textures; answers the previous LOD
    virtual DWORD GetLOD() = 0;
    // Levels are numbered from 0 to this count less one. A texture created with levels 0 gets the
    // full chain, so 256 by 256 answers 9: 256, 128, 64, 32, 16, 8, 4, 2 and 1.
    virtual DWORD GetLevelCount() = 0;
    // Matters for textures created with D3DUSAGE_AUTOGENMIPMAP, whose smaller levels are filtered
    // down from level 0 and not written by the caller.
    virtual HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filterType) = 0;
    virtual D3DTEXTUREFILTERTYPE GetAutoGenFilterType() = 0;
    virtual void GenerateMipSubLevels() = 0;

protected:
    ~IDirect3DBaseTexture9() = default;
};

// A 2D texture is a chain of surfaces, one per mip level. A level's pixels can be reached through
// LockRect here or through the surface that GetSurfaceLevel hands out; both lead to the same
// storage.
struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
    // Each level halves both sides, rounding down but never below 1. Level 5 of a 64 by 16 texture
    // is therefore 2 by 1: 64 / 32 is 2, and 16 / 32 would be 0 and is held at 1.
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    // The surface is part of the texture, not a copy, so drawing into it changes what the texture
    // shows. It comes with a reference that must be released, also before a Reset when the texture
    // is in the default pool.
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surfaceLevel) = 0;
    // A null rect locks the whole level; otherwise pBits already points at the rectangle's top
    // left pixel. Step between rows by Pitch and not by width times pixel size, because rows may
    // be padded. For DXT formats a row is a row of 4 by 4 blocks, so a 64 pixel high level has 16
    // of them.
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
    // Marks a part of level 0 as changed so that UpdateTexture knows to copy it; null marks
    // everything. It is needed when a lock was taken with D3DLOCK_NO_DIRTY_UPDATE, which leaves
    // the change unrecorded.
    virtual HRESULT AddDirtyRect(const RECT* dirtyRect) = 0;

protected:
    ~IDirect3DTexture9() = default;
};

// Six square faces, each with its own mip chain, so a single image is named by face and level
// together. A lock covers one such image, and UnlockRect has to name the same face and level.
struct IDirect3DCubeTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES faceType, UINT level, IDirect3DSurface9** cubeMapSurface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES faceType, UINT level, D3DLOCKED_RECT* lockedRect, const RECT* rect,
                             DWORD flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES faceType, UINT level) = 0;
    virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES faceType, const RECT* dirtyRect) = 0;

protected:
    ~IDirect3DCubeTexture9() = default;
};

// Mip levels of a volume shrink in depth as well as in width and height, so level 1 has half the
// slices of level 0, down to a minimum of one.
struct IDirect3DVolumeTexture9 : IDirect3DBaseTexture9 {
    virtual HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) = 0;
    virtual HRESULT GetVolumeLevel(UINT level, IDirect3DVolume9** volumeLevel) = 0;
    // Two strides are needed here. The voxel at x, y, z of the locked box lies at pBits + z *
    // SlicePitch + y * RowPitch + x * bytes per voxel; neither pitch may be worked out from the
    // box size, since both rows and slices may be padded.
    virtual HRESULT LockBox(UINT level, D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) = 0;
    virtual HRESULT UnlockBox(UINT level) = 0;
    virtual HRESULT AddDirtyBox(const D3DBOX* dirtyBox) = 0;

protected:
    ~IDirect3DVolumeTexture9() = default;
};

// One type stands for a texture level, a cube face, a back buffer, a render target, a depth buffer
// and a plain off-screen image. What may be done with it follows from the usage and pool in its
// description: a default-pool render target made without lockable, for example, can't be locked.
struct IDirect3DSurface9 : IDirect3DResource9 {
    // The texture (or swap chain, or device) that owns the surface.
    virtual HRESULT GetContainer(REFIID riid, void** container) = 0;
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Pixels in the surface's format, rows top-down, Pitch bytes apart,
    // valid until UnlockRect.
    virtual HRESULT LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
    // Must be paired with ReleaseDC using the same handle. Until then the surface belongs to GDI
    // and should be neither locked nor drawn with.
    virtual HRESULT GetDC(HDC* hdc) = 0;
    virtual HRESULT ReleaseDC(HDC hdc) = 0;

protected:
    ~IDirect3DSurface9() = default;
};

// A volume is no resource: it carries its own private data calls.
struct IDirect3DVolume9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD sizeOfData, DWORD flags) = 0;
    virtual HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* sizeOfData) = 0;
    virtual HRESULT FreePrivateData(REFGUID guid) = 0;
    virtual HRESULT GetContainer(REFIID riid, void** container) = 0;
    virtual HRESULT GetDesc(D3DVOLUME_DESC* desc) = 0;
    virtual HRESULT LockBox(D3DLOCKED_BOX* lockedVolume, const D3DBOX* box, DWORD flags) = 0;
    virtual HRESULT UnlockBox() = 0;

protected:
    ~IDirect3DVolume9() = default;
};

// Lock(0, 0, ...) locks the whole buffer. D3DLOCK_DISCARD (dynamic buffers)
// hands out fresh memory while the GPU may still read the old contents;
// D3DLOCK_NOOVERWRITE promises not to touch what draws already use.
struct IDirect3DVertexBuffer9 : IDirect3DResource9 {
    // Offset and size are bytes, and data points at the offset, not at the start of the buffer.
    // For vertices 10 to 19 with a stride of 32, lock offset 320 and size 320 and write the first
    // vertex at data[0]. Unlock before drawing from the buffer.
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DVertexBuffer9() = default;
};

// The index width is chosen by the format at creation and applies to the entire buffer; neither
// Lock nor the draw calls state it again.
struct IDirect3DIndexBuffer9 : IDirect3DResource9 {
    // Counted in bytes, unlike startIndex of DrawIndexedPrimitive, which counts indices. Index 100
    // is at byte 200 with D3DFMT_INDEX16 and at byte 400 with D3DFMT_INDEX32.
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;

protected:
    ~IDirect3DIndexBuffer9() = default;
};

// =====================================================================
// Vertex declarations, shaders, state blocks, queries, swap chains
// =====================================================================
struct IDirect3DVertexDeclaration9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // The elements with D3DDECL_END; elements null answers the count only.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* numElements) = 0;

protected:
    ~IDirect3DVertexDeclaration9() = default;
};

struct IDirect3DVertexShader9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // The bytecode; data null answers the size in bytes only.
    virtual HRESULT GetFunction(void* data, UINT* sizeOfData) = 0;

protected:
    ~IDirect3DVertexShader9() = default;
};

struct IDirect3DPixelShader9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // Used in two steps as for vertex shaders: ask for the size with data null, allocate that many
    // bytes, then call again to receive the bytecode.
    virtual HRESULT GetFunction(void* data, UINT* sizeOfData) = 0;

protected:
    ~IDirect3DPixelShader9() = default;
};

// A saved set of device states. It comes from CreateStateBlock, which takes a predefined group, or
// from BeginStateBlock and EndStateBlock, which take just the states set between them.
struct IDirect3DStateBlock9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    // Refreshes the values of the states already in the block and adds no new ones. If the block
    // holds a render state as 1 and the device now has 2, the block holds 2 afterwards; states
    // outside the block stay outside.
    virtual HRESULT Capture() = 0;
    // Writes the stored values back to the device. To save and restore around foreign code, call
    // Capture before it and Apply after it.
    virtual HRESULT Apply() = 0;

protected:
    ~IDirect3DStateBlock9() = default;
};

// Issue(D3DISSUE_BEGIN / D3DISSUE_END), then GetData until it answers S_OK
// (S_FALSE while the result is still coming).
struct IDirect3DQuery9 : IUnknown {
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual D3DQUERYTYPE GetType() = 0;
    // The number of bytes GetData needs for this query type, such as 4 for an occlusion query,
    // whose result is one DWORD.
    virtual DWORD GetDataSize() = 0;
    // Queries over a span, such as occlusion, need both a begin and an end; event and timestamp
    // queries mark a point and take the end alone.
    virtual HRESULT Issue(DWORD issueFlags) = 0;
    // Pass D3DGETDATA_FLUSH when looping for the result: otherwise the commands that lead up to
    // the query may still wait in a buffer, and the loop could spin for work not yet sent. Null
    // data with size 0 tests for completion without fetching.
    virtual HRESULT GetData(void* data, DWORD size, DWORD getDataFlags) = 0;

protected:
    ~IDirect3DQuery9() = default;
};

// The back buffers and the presentation for one window. A device has its first chain from
// creation, and CreateAdditionalSwapChain adds more so that one device can show in several
// windows.
struct IDirect3DSwapChain9 : IUnknown {
    // Unlike the device's Present this takes flags, for example D3DPRESENT_DONOTWAIT, which
    // answers D3DERR_WASSTILLDRAWING where the call would otherwise block.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* dirtyRegion, DWORD flags) = 0;
    virtual HRESULT GetFrontBufferData(IDirect3DSurface9* destSurface) = 0;
    // The buffer comes with a reference. Release it before the device's Reset, which has to
    // replace the back buffers.
    virtual HRESULT GetBackBuffer(UINT backBuffer, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** backBufferSurface) = 0;
    virtual HRESULT GetRasterStatus(D3DRASTER_STATUS* rasterStatus) = 0;
    virtual HRESULT GetDisplayMode(D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* presentationParameters) = 0;

protected:
    ~IDirect3DSwapChain9() = default;
};

// =====================================================================
// IDirect3DDevice9
// =====================================================================
struct IDirect3DDevice9 : IUnknown {
    // ---- The device, its adapter and its windows ----
    virtual HRESULT TestCooperativeLevel() = 0;
    // An estimate in bytes, held in 32 bits, so it can't express 4 GB or more. Use it for rough
    // choices, not to count free memory exactly.
    virtual UINT GetAvailableTextureMem() = 0;
    virtual HRESULT EvictManagedResources() = 0;
    virtual HRESULT GetDirect3D(IDirect3D9** direct3d) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) = 0;
    virtual HRESULT SetCursorProperties(UINT xHotSpot, UINT yHotSpot, IDirect3DSurface9* cursorBitmap) = 0;
    virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
    // Answers whether the cursor was shown before the call, so a caller can hide it and later
    // restore the earlier state.
    virtual BOOL ShowCursor(BOOL show) = 0;

    // ---- Swap chains and presentation ----
    virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* presentationParameters,
                                              IDirect3DSwapChain9** swapChain) = 0;
    // Chain 0 is the one made with the device; additional chains follow it.
    virtual HRESULT GetSwapChain(UINT swapChain, IDirect3DSwapChain9** result) = 0;
    virtual UINT GetNumberOfSwapChains() = 0;
    // Default-pool resources must be released before a Reset.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* presentationParameters) = 0;
    // Shows the next back buffer. Call it after EndScene, not between BeginScene and EndScene.
    // With D3DSWAPEFFECT_DISCARD the old contents can't be relied on afterwards, so the next frame
    // has to redraw every pixel it shows.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindowOverride,
                            const RGNDATA* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT backBuffer, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** backBufferSurface) = 0;
    virtual HRESULT GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* rasterStatus) = 0;
    virtual HRESULT SetDialogBoxMode(BOOL enableDialogs) = 0;
    // Returns nothing, so a caller can't learn from it whether the ramp took effect.
    virtual void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) = 0;

    // ---- Resources ----
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                        D3DFORMAT format, D3DPOOL pool, IDirect3DVolumeTexture9** volumeTexture,
                                        HANDLE* sharedHandle) = 0;
    virtual HRESULT CreateCubeTexture(UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** cubeTexture, HANDLE* sharedHandle) = 0;
    // length in bytes; fvf 0 for buffers drawn through a declaration.
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** vertexBuffer, HANDLE* sharedHandle) = 0;
    // length is in bytes: 300 indices need 600 bytes in D3DFMT_INDEX16 and 1200 in D3DFMT_INDEX32.
    // Sixteen-bit indices reach no further than 65535, so larger meshes need the wide format or a
    // baseVertexIndex in the draw call.
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** indexBuffer, HANDLE* sharedHandle) = 0;
    // A surface made here has no texture around it, so it can't be bound with SetTexture. To
    // sample what was drawn, use a texture created with D3DUSAGE_RENDERTARGET, or copy into one
    // with StretchRect.
    virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, D3DMULTISAMPLE_TYPE multiSample,
                                       DWORD multisampleQuality, BOOL lockable, IDirect3DSurface9** surface,
                                       HANDLE* sharedHandle) = 0;
    // With discard set, the depth contents may be lost once another depth surface is bound, so set
    // it to false for depth that must survive a switch. The surface must be at least as large as
    // the render target it is used with and have the same multisampling.
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, DWORD multisampleQuality,
                                              BOOL discard, IDirect3DSurface9** surface, HANDLE* sharedHandle) = 0;
    // System memory to the default pool.
    virtual HRESULT UpdateSurface(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                                  IDirect3DSurface9* destinationSurface, const POINT* destPoint) = 0;
    // Copies the parts marked dirty since the last update, which is why AddDirtyRect and the lock
    // flags on the source matter: a change left unmarked isn't sent.
    virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* sourceTexture, IDirect3DBaseTexture9* destinationTexture) = 0;
    // A render target's pixels into a system-memory surface of its size.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destSurface) = 0;
    virtual HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destSurface) = 0;
    // A null rectangle means the whole surface. Rectangles of different sizes scale the image
    // using filter, and a multisampled source is resolved on the way, which makes this the usual
    // step from a multisampled target to a texture.
    virtual HRESULT StretchRect(IDirect3DSurface9* sourceSurface, const RECT* sourceRect,
                                IDirect3DSurface9* destSurface, const RECT* destRect,
                                D3DTEXTUREFILTERTYPE filter) = 0;
    virtual HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR color) = 0;
    // In D3DPOOL_SYSTEMMEM this makes the destination GetRenderTargetData needs: draw, copy into
    // it, then LockRect it to read the pixels.
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                IDirect3DSurface9** surface, HANDLE* sharedHandle) = 0;

    // ---- Render targets ----
    // Setting render target 0 resets the viewport to the whole target.
    virtual HRESULT SetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9* renderTarget) = 0;
    // The target comes with a reference. To draw elsewhere for a while, get the current target,
    // set the other, set the first one back and then release it; skipping the release leaves a
    // reference that gets in the way of Reset.
    virtual HRESULT GetRenderTarget(DWORD renderTargetIndex, IDirect3DSurface9** renderTarget) = 0;
    // Null unbinds the depth buffer, which is one way to use a render target larger than the
    // current depth surface.
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* newZStencil) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** zStencilSurface) = 0;

    // ---- Frames ----
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // With count 0 and rects null the whole viewport is cleared, not the whole target, so the
    // viewport has to be set before this call. flags choose among color, depth and stencil; naming
    // a buffer that isn't bound, or stencil for a format without it, makes the call fail.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) = 0;

    // ---- Transforms, viewport, material, lights, clip planes ----
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    // The matrix becomes matrix * current.
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    // Has to follow SetRenderTarget for target 0, since that call replaces the viewport. The
    // rectangle must lie inside the target.
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    // Stores the light's values without switching it on; LightEnable does that separately.
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
    // Enabling an index never set gives it the default light (white, directional, +z).
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    // (a, b, c, d): points with a x + b y + c z + d w >= 0 are kept; world space
    // for the fixed-function pipeline, clip space with a vertex shader.
    virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
    virtual HRESULT GetClipPlane(DWORD index, float* plane) = 0;

    // ---- Render states, state blocks, clip status ----
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    // The block is filled with the current values at once, so it can be applied without a Capture
    // first.
    virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, IDirect3DStateBlock9** stateBlock) = 0;
    // From here until EndStateBlock, recordable Set calls go into the block and don't change the
    // device. Code that expects its settings to take effect must not run in between.
    virtual HRESULT BeginStateBlock() = 0;
    virtual HRESULT EndStateBlock(IDirect3DStateBlock9** stateBlock) = 0;
    virtual HRESULT SetClipStatus(const D3DCLIPSTATUS9* clipStatus) = 0;
    virtual HRESULT GetClipStatus(D3DCLIPSTATUS9* clipStatus) = 0;

    // ---- Textures, texture stages, samplers ----
    // Samplers 0..15, D3DDMAPSAMPLER and D3DVERTEXTEXTURESAMPLER0..3.
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    // The device holds a reference to a bound texture, so a texture its owner has released lives
    // on until the stage gets another one or null. Unbind default-pool textures before Reset for
    // this reason.
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    // The setting belongs to the sampler and not to the texture: it stays when SetTexture binds
    // another one, so filtering or addressing left by an earlier draw carries over.
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT ValidateDevice(DWORD* numPasses) = 0;
    virtual HRESULT SetPaletteEntries(UINT paletteNumber, const PALETTEENTRY* entries) = 0;
    virtual HRESULT GetPaletteEntries(UINT paletteNumber, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetCurrentTexturePalette(UINT paletteNumber) = 0;
    virtual HRESULT GetCurrentTexturePalette(UINT* paletteNumber) = 0;
    // Has an effect while D3DRS_SCISSORTESTENABLE is on. Right and bottom are exclusive: left 0
    // and right 100 cover columns 0 to 99.
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;
    virtual HRESULT SetSoftwareVertexProcessing(BOOL software) = 0;
    virtual BOOL GetSoftwareVertexProcessing() = 0;
    virtual HRESULT SetNPatchMode(float segments) = 0;
    virtual float GetNPatchMode() = 0;

    // ---- Drawing ----
    // From the streams set with SetStreamSource, vertices startVertex on.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE primitiveType, UINT startVertex, UINT primitiveCount) = 0;
    // Indices from startIndex of the SetIndices buffer, each plus
    // baseVertexIndex, naming vertices in [minVertexIndex, minVertexIndex + numVertices).
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE primitiveType, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
    // From the caller's memory (stream 0); the stream source is unset afterwards.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT primitiveCount,
                                    const void* vertexStreamZeroData, UINT vertexStreamZeroStride) = 0;
    // Vertex data points at vertex 0 of the numbering, not at minVertexIndex. The number of
    // indices read follows from the primitive type: 10 triangles take 30 indices as a list and 12
    // as a strip. Afterwards both stream 0 and the index buffer are unset and must be set again
    // before a buffered draw.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE primitiveType, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexDataFormat,
                                           const void* vertexStreamZeroData, UINT vertexStreamZeroStride) = 0;
    virtual HRESULT ProcessVertices(UINT srcStartIndex, UINT destIndex, UINT vertexCount,
                                    IDirect3DVertexBuffer9* destBuffer, IDirect3DVertexDeclaration9* vertexDecl,
                                    DWORD flags) = 0;

    // ---- Vertex input ----
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* vertexElements,
                                            IDirect3DVertexDeclaration9** decl) = 0;
    // A declaration and an FVF code are two ways to describe the same vertex layout, and the later
    // of this call and SetFVF wins. The declaration's stream numbers refer to the slots filled by
    // SetStreamSource.
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* decl) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** decl) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;

    // ---- Vertex shaders and their constants ----
    virtual HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;  // null: fixed function
    virtual HRESULT GetVertexShader(IDirect3DVertexShader9** shader) = 0;
    // Registers hold four floats each, and both startRegister and the count are in registers.
    // Start 8 with count 4 reads 16 floats and fills c8 to c11, the room for one 4 by 4 matrix.
    virtual HRESULT SetVertexShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) = 0;
    virtual HRESULT GetVertexShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount) = 0;
    // Integer registers also hold four values, so count 2 reads eight ints. They form a bank apart
    // from the float constants: i0 and c0 are different registers.
    virtual HRESULT SetVertexShaderConstantI(UINT startRegister, const int* constantData, UINT vector4iCount) = 0;
    virtual HRESULT GetVertexShaderConstantI(UINT startRegister, int* constantData, UINT vector4iCount) = 0;
    // Here a register is a single BOOL, so the count equals the number of array elements, without
    // the factor of four.
    virtual HRESULT SetVertexShaderConstantB(UINT startRegister, const BOOL* constantData, UINT boolCount) = 0;
    virtual HRESULT GetVertexShaderConstantB(UINT startRegister, BOOL* constantData, UINT boolCount) = 0;

    // ---- Streams and indices ----
    virtual HRESULT SetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9* streamData, UINT offsetInBytes,
                                    UINT stride) = 0;
    // The buffer comes with a reference to release, while the offset and stride are plain values.
    virtual HRESULT GetStreamSource(UINT streamNumber, IDirect3DVertexBuffer9** streamData, UINT* offsetInBytes,
                                    UINT* stride) = 0;
    // 1 (the default), D3DSTREAMSOURCE_INDEXEDDATA | instances for the
    // geometry stream, D3DSTREAMSOURCE_INSTANCEDATA | 1 for instance data.
    virtual HRESULT SetStreamSourceFreq(UINT streamNumber, UINT setting) = 0;
    virtual HRESULT GetStreamSourceFreq(UINT streamNumber, UINT* setting) = 0;
    // Sets the buffer alone; the offset added to every index is given in each DrawIndexedPrimitive
    // call as baseVertexIndex. Null unbinds it.
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* indexData) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** indexData) = 0;

    // ---- Pixel shaders and their constants ----
    virtual HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;  // null: fixed function
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** shader) = 0;
    // Pixel shader constants are a bank of their own: c0 set here leaves the vertex shader's c0
    // alone, so a value both shaders use must be set twice.
    virtual HRESULT SetPixelShaderConstantF(UINT startRegister, const float* constantData, UINT vector4fCount) = 0;
    virtual HRESULT GetPixelShaderConstantF(UINT startRegister, float* constantData, UINT vector4fCount) = 0;
    virtual HRESULT SetPixelShaderConstantI(UINT startRegister, const int* constantData, UINT vector4iCount) = 0;
    virtual HRESULT GetPixelShaderConstantI(UINT startRegister, int* constantData, UINT vector4iCount) = 0;
    virtual HRESULT SetPixelShaderConstantB(UINT startRegister, const BOOL* constantData, UINT boolCount) = 0;
    virtual HRESULT GetPixelShaderConstantB(UINT startRegister, BOOL* constantData, UINT boolCount) = 0;

    // ---- Patches and queries ----
    virtual HRESULT DrawRectPatch(UINT handle, const float* numSegs, const D3DRECTPATCH_INFO* rectPatchInfo) = 0;
    virtual HRESULT DrawTriPatch(UINT handle, const float* numSegs, const D3DTRIPATCH_INFO* triPatchInfo) = 0;
    virtual HRESULT DeletePatch(UINT handle) = 0;
    // query null: answers whether the type is offered.
    virtual HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) = 0;

protected:
    ~IDirect3DDevice9() = default;
};

// The entry point: the object answered here lists modes and formats and creates the device, from
// which the other objects come. Pass D3D_SDK_VERSION and check for null before use. The object
// starts with one reference that the caller releases.
TARVINE_PLATFORM_API IDirect3D9* Direct3DCreate9(UINT sdkVersion);
