// d3d9types.h: the values and records of Direct3D 9 (formats, states,
// vertex formats and declarations, lights, materials, flags, results), with
// Direct3D 9's names and values. d3d9.h declares the interfaces over them.
//
// Conventions are Direct3D 9's: row vectors multiplied on the left (v * M),
// clip-space z from 0 to w, D3DCOLOR as ARGB (bytes B, G, R, A in memory),
// texture coordinate (0, 0) at the top-left texel, pixel centres at integer
// screen coordinates, and locked surfaces with rows top-down.
#pragma once

#include "windows.h"

// =====================================================================
// Identifiers and results
// =====================================================================
#ifndef TARVINE_GUID_DEFINED
#define TARVINE_GUID_DEFINED
// Sixteen bytes with no padding when DWORD is 32 bits and WORD 16 (4 + 2 + 2 + 8), so two values
// can be compared field by field. The guard macro around the block lets another header that uses
// the same macro supply the type without a second definition.
struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef const GUID& REFGUID;
typedef const GUID& REFIID;
// Compares the three integer fields first, so most unequal identifiers are settled before the byte
// loop runs. The result is a C++ bool, and both arguments are references, so neither can be null.
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) {
        return false;
    }
    for (int i = 0; i < 8; ++i) {
        if (a.Data4[i] != b.Data4[i]) {
            return false;
        }
    }
    return true;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
#endif

#define D3D_SDK_VERSION 32
#define D3DADAPTER_DEFAULT 0
#define D3DCURRENT_DISPLAY_MODE 0x00EFFFFFL

#define _FACD3D 0x876
// Sets the failure bit and the facility above the code: 0x8876 is 0x8000 | _FACD3D.
// D3DERR_INVALIDCALL is 2156 = 0x86C, giving 0x8876086C, which is negative as an HRESULT and so
// counts as failed. The code must fit in 16 bits, or it is or'ed into the facility.
#define MAKE_D3DHRESULT(code) ((HRESULT)(0x88760000u | (code)))
// The same layout without the failure bit. D3DOK_NOAUTOGEN becomes 0x0876086F: a success by sign,
// yet not equal to D3D_OK, so a caller that compares with D3D_OK takes it for a failure.
#define MAKE_D3DSTATUS(code) ((HRESULT)(0x08760000u | (code)))
#define D3D_OK S_OK
#define D3DOK_NOAUTOGEN MAKE_D3DSTATUS(2159)
#define D3DERR_WRONGTEXTUREFORMAT MAKE_D3DHRESULT(2072)
#define D3DERR_UNSUPPORTEDCOLOROPERATION MAKE_D3DHRESULT(2073)
#define D3DERR_UNSUPPORTEDCOLORARG MAKE_D3DHRESULT(2074)
#define D3DERR_UNSUPPORTEDALPHAOPERATION MAKE_D3DHRESULT(2075)
#define D3DERR_UNSUPPORTEDALPHAARG MAKE_D3DHRESULT(2076)
#define D3DERR_TOOMANYOPERATIONS MAKE_D3DHRESULT(2077)
#define D3DERR_CONFLICTINGTEXTUREFILTER MAKE_D3DHRESULT(2078)
#define D3DERR_UNSUPPORTEDFACTORVALUE MAKE_D3DHRESULT(2079)
#define D3DERR_CONFLICTINGRENDERSTATE MAKE_D3DHRESULT(2081)
#define D3DERR_UNSUPPORTEDTEXTUREFILTER MAKE_D3DHRESULT(2082)
#define D3DERR_CONFLICTINGTEXTUREPALETTE MAKE_D3DHRESULT(2086)
#define D3DERR_DRIVERINTERNALERROR MAKE_D3DHRESULT(2087)
#define D3DERR_NOTFOUND MAKE_D3DHRESULT(2150)
#define D3DERR_MOREDATA MAKE_D3DHRESULT(2151)
#define D3DERR_DEVICELOST MAKE_D3DHRESULT(2152)
#define D3DERR_DEVICENOTRESET MAKE_D3DHRESULT(2153)
#define D3DERR_NOTAVAILABLE MAKE_D3DHRESULT(2154)
#define D3DERR_OUTOFVIDEOMEMORY MAKE_D3DHRESULT(380)
#define D3DERR_INVALIDDEVICE MAKE_D3DHRESULT(2155)
#define D3DERR_INVALIDCALL MAKE_D3DHRESULT(2156)
#define D3DERR_DRIVERINVALIDCALL MAKE_D3DHRESULT(2157)
#define D3DERR_WASSTILLDRAWING MAKE_D3DHRESULT(540)

// =====================================================================
// Colours, vectors, rectangles, matrices
// =====================================================================
typedef DWORD D3DCOLOR;
// Each channel is masked to eight bits before it is shifted, so a large value cannot spill into
// its neighbour; it wraps instead of clamping. (0x80, 0x10, 0x20, 0x30) gives 0x80102030, and a
// channel of 256 gives 0.
#define D3DCOLOR_ARGB(a, r, g, b) \
    ((D3DCOLOR)((((a) & 0xff) << 24) | (((r) & 0xff) << 16) | (((g) & 0xff) << 8) | ((b) & 0xff)))
#define D3DCOLOR_RGBA(r, g, b, a) D3DCOLOR_ARGB(a, r, g, b)
#define D3DCOLOR_XRGB(r, g, b) D3DCOLOR_ARGB(0xff, r, g, b)
#define D3DCOLOR_XYUV(y, u, v) D3DCOLOR_ARGB(0xff, y, u, v)
#define D3DCOLOR_AYUV(a, y, u, v) D3DCOLOR_ARGB(a, y, u, v)
// Takes components from 0 to 1 and truncates rather than rounds: 0.5 becomes 127, 1.0 becomes 255.
// Nothing clamps, so 2.0 becomes 510 and the mask in D3DCOLOR_ARGB leaves 254. Clamp brighter or
// negative colours before using it.
#define D3DCOLOR_COLORVALUE(r, g, b, a) \
    D3DCOLOR_RGBA((DWORD)((r) * 255.f), (DWORD)((g) * 255.f), (DWORD)((b) * 255.f), (DWORD)((a) * 255.f))

struct D3DCOLORVALUE {
    float r;
    float g;
    float b;
    float a;
};

struct D3DVECTOR {
    float x;
    float y;
    float z;
};

struct D3DRECT {
    LONG x1;
    LONG y1;
    LONG x2;
    LONG y2;
};

// m[row][column]; a point is the row vector (x, y, z, 1) multiplied on the left.
struct D3DMATRIX {
    // Both views share the same 64 bytes: _23 is m[1][2], since the names count from 1 and the
    // array from 0. With row vectors the translation lies in _41, _42, _43, that is m[3][0] to
    // m[3][2]. The unnamed struct relies on an extension that the common C++ compilers accept.
    union {
        struct {
            float _11, _12, _13, _14;
            float _21, _22, _23, _24;
            float _31, _32, _33, _34;
            float _41, _42, _43, _44;
        };
        float m[4][4];
    };
};

struct D3DVIEWPORT9 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

// Right, Bottom and Back are exclusive, so the width is Right - Left. Front and Back come after
// the four edges of the rectangle, which matters when the box is filled by an initialiser list in
// order.
struct D3DBOX {
    UINT Left;
    UINT Top;
    UINT Right;
    UINT Bottom;
    UINT Front;
    UINT Back;
};

// =====================================================================
// Formats
// =====================================================================
#ifndef MAKEFOURCC
#define MAKEFOURCC(ch0, ch1, ch2, ch3) \
    ((DWORD)(BYTE)(ch0) | ((DWORD)(BYTE)(ch1) << 8) | ((DWORD)(BYTE)(ch2) << 16) | ((DWORD)(BYTE)(ch3) << 24))
#endif

// The fixed DWORD base gives the enum room for four-character codes beside the small numbers.
// MAKEFOURCC puts its first character in the lowest byte, so D3DFMT_DXT1 is 0x31545844 and reads
// as the text DXT1 in little-endian memory.
enum D3DFORMAT : DWORD {
    D3DFMT_UNKNOWN = 0,

    // Colour formats, named from the most significant bit down.
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    // The name runs from the top bit down, so little-endian memory holds R, G, B, A.
    // D3DFMT_A8R8G8B8 holds B, G, R, A; copying between the two without swapping exchanges red and
    // blue.
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_A8P8 = 40,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,

    // Signed (bump map) formats.
    D3DFMT_V8U8 = 60,
    D3DFMT_L6V5U5 = 61,
    D3DFMT_X8L8V8U8 = 62,
    D3DFMT_Q8W8V8U8 = 63,
    D3DFMT_V16U16 = 64,
    D3DFMT_W11V11U10 = 65,
    D3DFMT_A2W10V10U10 = 67,

    // Video and block-compressed formats.
    D3DFMT_UYVY = MAKEFOURCC('U', 'Y', 'V', 'Y'),
    D3DFMT_R8G8_B8G8 = MAKEFOURCC('R', 'G', 'B', 'G'),
    D3DFMT_YUY2 = MAKEFOURCC('Y', 'U', 'Y', '2'),
    D3DFMT_G8R8_G8B8 = MAKEFOURCC('G', 'R', 'G', 'B'),
    // Stored as blocks of 4 by 4 texels, 8 bytes a block here and 16 for DXT2 to DXT5. Sizes round
    // up to whole blocks: a 5 by 5 level takes 2 by 2 blocks, 32 bytes. DXT2 and DXT4 hold colours
    // already multiplied by alpha.
    D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),

    // Depth and stencil formats.
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    D3DFMT_D32F_LOCKABLE = 82,
    D3DFMT_D24FS8 = 83,
    D3DFMT_D32_LOCKABLE = 84,
    D3DFMT_S8_LOCKABLE = 85,
    // A 16-bit luminance format whose number falls among the depth formats, between D3DFMT_D16
    // (80) and D3DFMT_D32F_LOCKABLE (82). A range test from 70 to 85 would therefore take it for a
    // depth format.
    D3DFMT_L16 = 81,

    // Buffers.
    D3DFMT_VERTEXDATA = 100,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,

    D3DFMT_Q16W16V16U16 = 110,
    D3DFMT_MULTI2_ARGB8 = MAKEFOURCC('M', 'E', 'T', '1'),

    // Floating-point formats: 16-bit halves and 32-bit floats.
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,

    D3DFMT_CxV8U8 = 117,
    D3DFMT_A1 = 118,
    D3DFMT_A2B10G10R10_XR_BIAS = 119,
    D3DFMT_BINARYBUFFER = 199,
    // No format, but a filler that makes the enum 32 bits wide where its base type is not fixed.
    // Here the DWORD base already does that, as in the other enums with such a member. A switch
    // over formats should not treat it as a real case.
    D3DFMT_FORCE_DWORD = 0x7fffffff
};

// =====================================================================
// Devices, resources and presentation
// =====================================================================
enum D3DDEVTYPE : DWORD {
    D3DDEVTYPE_HAL = 1,
    D3DDEVTYPE_REF = 2,
    D3DDEVTYPE_SW = 3,
    D3DDEVTYPE_NULLREF = 4,
    D3DDEVTYPE_FORCE_DWORD = 0x7fffffff
};

enum D3DRESOURCETYPE : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
    D3DRTYPE_FORCE_DWORD = 0x7fffffff
};
// One more than the highest type, so an array of this size can be indexed by the type itself.
// Types run from 1 to 7, which leaves slot 0 belonging to none of them.
#define D3DRTYPECOUNT (D3DRTYPE_INDEXBUFFER + 1)

// The pool decides what happens when a device is reset. Resources in DEFAULT must be released
// before Reset and created again after it, while MANAGED ones are restored from a system copy.
// SCRATCH resources cannot be bound to the device.
enum D3DPOOL : DWORD {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
    D3DPOOL_FORCE_DWORD = 0x7fffffff
};

// From 2 upwards the value is the sample count itself. 1 does not mean one sample: it selects the
// nonmaskable kind, whose level is chosen through MultiSampleQuality.
enum D3DMULTISAMPLE_TYPE : DWORD {
    D3DMULTISAMPLE_NONE = 0,
    D3DMULTISAMPLE_NONMASKABLE = 1,
    D3DMULTISAMPLE_2_SAMPLES = 2,
    D3DMULTISAMPLE_3_SAMPLES = 3,
    D3DMULTISAMPLE_4_SAMPLES = 4,
    D3DMULTISAMPLE_5_SAMPLES = 5,
    D3DMULTISAMPLE_6_SAMPLES = 6,
    D3DMULTISAMPLE_7_SAMPLES = 7,
    D3DMULTISAMPLE_8_SAMPLES = 8,
    D3DMULTISAMPLE_9_SAMPLES = 9,
    D3DMULTISAMPLE_10_SAMPLES = 10,
    D3DMULTISAMPLE_11_SAMPLES = 11,
    D3DMULTISAMPLE_12_SAMPLES = 12,
    D3DMULTISAMPLE_13_SAMPLES = 13,
    D3DMULTISAMPLE_14_SAMPLES = 14,
    D3DMULTISAMPLE_15_SAMPLES = 15,
    D3DMULTISAMPLE_16_SAMPLES = 16,
    D3DMULTISAMPLE_FORCE_DWORD = 0x7fffffff
};

// Values start at 1, so a zero-filled D3DPRESENT_PARAMETERS names no swap effect and the field has
// to be set. A multisampled back buffer needs DISCARD.
enum D3DSWAPEFFECT : DWORD {
    D3DSWAPEFFECT_DISCARD = 1,
    D3DSWAPEFFECT_FLIP = 2,
    D3DSWAPEFFECT_COPY = 3,
    D3DSWAPEFFECT_FORCE_DWORD = 0x7fffffff
};

enum D3DBACKBUFFER_TYPE : DWORD {
    D3DBACKBUFFER_TYPE_MONO = 0,
    D3DBACKBUFFER_TYPE_LEFT = 1,
    D3DBACKBUFFER_TYPE_RIGHT = 2,
    D3DBACKBUFFER_TYPE_FORCE_DWORD = 0x7fffffff
};

// Faces count from 0 in pairs, so a loop from 0 to 5 visits the whole cube. face / 2 gives the
// axis and face & 1 the negative side: face 5 is axis 2 (z), negative.
enum D3DCUBEMAP_FACES : DWORD {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
    D3DCUBEMAP_FACE_FORCE_DWORD = 0x7fffffff
};

// Usage flags of resources (creation) and of format checks (D3DUSAGE_QUERY_*).
#define D3DUSAGE_RENDERTARGET 0x00000001L
#define D3DUSAGE_DEPTHSTENCIL 0x00000002L
#define D3DUSAGE_WRITEONLY 0x00000008L
#define D3DUSAGE_SOFTWAREPROCESSING 0x00000010L
#define D3DUSAGE_DONOTCLIP 0x00000020L
#define D3DUSAGE_POINTS 0x00000040L
#define D3DUSAGE_RTPATCHES 0x00000080L
#define D3DUSAGE_NPATCHES 0x00000100L
// Marks a resource that the CPU rewrites often, and is what makes D3DLOCK_DISCARD and
// D3DLOCK_NOOVERWRITE usable. It cannot be combined with D3DPOOL_MANAGED.
#define D3DUSAGE_DYNAMIC 0x00000200L
#define D3DUSAGE_AUTOGENMIPMAP 0x00000400L
#define D3DUSAGE_DMAP 0x00004000L
#define D3DUSAGE_QUERY_LEGACYBUMPMAP 0x00008000L
#define D3DUSAGE_QUERY_SRGBREAD 0x00010000L
#define D3DUSAGE_QUERY_FILTER 0x00020000L
#define D3DUSAGE_QUERY_SRGBWRITE 0x00040000L
#define D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING 0x00080000L
#define D3DUSAGE_QUERY_VERTEXTEXTURE 0x00100000L
#define D3DUSAGE_QUERY_WRAPANDMIP 0x00200000L

// Lock flags of buffers, surfaces and volumes.
#define D3DLOCK_READONLY 0x00000010L
// Gives up the old contents, so the lock need not wait for draws that still read them; everything
// needed afterwards must be written again. A streaming buffer with room for 1000 vertices and 900
// in use cannot take 200 more, so it locks with DISCARD and starts again at 0.
#define D3DLOCK_DISCARD 0x00002000L
// The caller's promise not to touch data that an earlier draw may still be reading, which lets the
// lock return at once. It suits appending behind the used part of a buffer. Breaking the promise
// can corrupt draws already issued.
#define D3DLOCK_NOOVERWRITE 0x00001000L
#define D3DLOCK_NOSYSLOCK 0x00000800L
#define D3DLOCK_DONOTWAIT 0x00004000L
#define D3DLOCK_NO_DIRTY_UPDATE 0x00008000L

#define D3DCLEAR_TARGET 0x00000001L
#define D3DCLEAR_ZBUFFER 0x00000002L
#define D3DCLEAR_STENCIL 0x00000004L

// IDirect3D9::CreateDevice behaviour flags.
#define D3DCREATE_FPU_PRESERVE 0x00000002L
#define D3DCREATE_MULTITHREADED 0x00000004L
#define D3DCREATE_PUREDEVICE 0x00000010L
// A device is created with one of the three vertex processing modes, SOFTWARE, HARDWARE or MIXED.
// D3DCREATE_PUREDEVICE goes with HARDWARE and gives up most of the state getters, so code that
// reads states back to restore them cannot run on such a device.
#define D3DCREATE_SOFTWARE_VERTEXPROCESSING 0x00000020L
#define D3DCREATE_HARDWARE_VERTEXPROCESSING 0x00000040L
#define D3DCREATE_MIXED_VERTEXPROCESSING 0x00000080L
#define D3DCREATE_DISABLE_DRIVER_MANAGEMENT 0x00000100L
#define D3DCREATE_ADAPTERGROUP_DEVICE 0x00000200L
#define D3DCREATE_DISABLE_DRIVER_MANAGEMENT_EX 0x00000400L
#define D3DCREATE_NOWINDOWCHANGES 0x00000800L

// D3DPRESENT_PARAMETERS: Flags, PresentationInterval, FullScreen_RefreshRateInHz.
#define D3DPRESENTFLAG_LOCKABLE_BACKBUFFER 0x00000001
#define D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL 0x00000002
#define D3DPRESENTFLAG_DEVICECLIP 0x00000004
#define D3DPRESENTFLAG_VIDEO 0x00000010
#define D3DPRESENT_INTERVAL_DEFAULT 0x00000000L
#define D3DPRESENT_INTERVAL_ONE 0x00000001L
// The intervals are separate bits, not counts, so that a capability mask can hold several: n
// vertical blanks are 1 << (n - 1), which makes three blanks 4 and four blanks 8. Passing the
// plain number 3 would set the bits of ONE and TWO together.
#define D3DPRESENT_INTERVAL_TWO 0x00000002L
#define D3DPRESENT_INTERVAL_THREE 0x00000004L
#define D3DPRESENT_INTERVAL_FOUR 0x00000008L
#define D3DPRESENT_INTERVAL_IMMEDIATE 0x80000000L
#define D3DPRESENT_RATE_DEFAULT 0x00000000
#define D3DPRESENT_BACK_BUFFERS_MAX 3L
// IDirect3DSwapChain9::Present flags.
#define D3DPRESENT_DONOTWAIT 0x00000001L
#define D3DPRESENT_LINEAR_CONTENT 0x00000002L

// SetGammaRamp flags, SetCursorPosition flags, SetPrivateData flags,
// GetAdapterIdentifier flags.
#define D3DSGR_NO_CALIBRATION 0x00000000L
#define D3DSGR_CALIBRATE 0x00000001L
#define D3DCURSOR_IMMEDIATE_UPDATE 0x00000001L
#define D3DSPD_IUNKNOWN 0x00000001L
#define D3DENUM_WHQL_LEVEL 0x00000002L

struct D3DPRESENT_PARAMETERS {
    // In windowed mode a zero width or height stands for the client size of the window, and
    // D3DFMT_UNKNOWN as the back buffer format for the current display format. Creating or
    // resetting the device can write the chosen values back here, so a reused record may no longer
    // hold the zeros.
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    HWND hDeviceWindow;
    BOOL Windowed;
    // AutoDepthStencilFormat matters only while this is TRUE. The device then makes a depth
    // surface matching the back buffer and makes it again on Reset.
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};

struct D3DDEVICE_CREATION_PARAMETERS {
    UINT AdapterOrdinal;
    D3DDEVTYPE DeviceType;
    HWND hFocusWindow;
    DWORD BehaviorFlags;
};

#define MAX_DEVICE_IDENTIFIER_STRING 512
struct D3DADAPTER_IDENTIFIER9 {
    char Driver[MAX_DEVICE_IDENTIFIER_STRING];
    char Description[MAX_DEVICE_IDENTIFIER_STRING];
    char DeviceName[32];
    LARGE_INTEGER DriverVersion;
    DWORD VendorId;
    DWORD DeviceId;
    DWORD SubSysId;
    DWORD Revision;
    GUID DeviceIdentifier;
    DWORD WHQLLevel;
};

struct D3DRASTER_STATUS {
    BOOL InVBlank;
    UINT ScanLine;
};

// 256 entries a channel, 0 (black) to 65535 (full).
struct D3DGAMMARAMP {
    // The index is the 8-bit level and the entry the 16-bit output. An unchanged ramp is entry i =
    // i * 257, which takes 255 to exactly 65535; i * 256 would stop at 65280.
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

// =====================================================================
// Resource descriptions and locks
// =====================================================================
struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DVOLUME_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width;
    UINT Height;
    UINT Depth;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;  // D3DFMT_VERTEXDATA
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;  // D3DFMT_INDEX16 or D3DFMT_INDEX32
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

// Pitch is the distance in bytes between rows and can exceed the row's own size, so advance by it
// and not by the width. With 100 texels of 4 bytes and a Pitch of 512, row 3 starts at byte 1536,
// not 1200. In the DXT formats one step covers a row of blocks, four texel rows.
struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};

// The texel at (x, y, z) lies at pBits + z * SlicePitch + y * RowPitch + x * texel size. Both
// pitches are in bytes and may include padding, so neither should be worked out from the width and
// height.
struct D3DLOCKED_BOX {
    INT RowPitch;
    INT SlicePitch;
    void* pBits;
};

// =====================================================================
// Transforms
// =====================================================================
enum D3DTRANSFORMSTATETYPE : DWORD {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    // The matrix of texture stage n is D3DTS_TEXTURE0 + n, for n from 0 to 7. It takes effect only
    // when that stage's D3DTSS_TEXTURETRANSFORMFLAGS is not D3DTTFF_DISABLE.
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE1 = 17,
    D3DTS_TEXTURE2 = 18,
    D3DTS_TEXTURE3 = 19,
    D3DTS_TEXTURE4 = 20,
    D3DTS_TEXTURE5 = 21,
    D3DTS_TEXTURE6 = 22,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
    D3DTS_FORCE_DWORD = 0x7fffffff
};
// World matrices 0..255 for vertex blending; D3DTS_WORLD is the first.
#define D3DTS_WORLDMATRIX(index) (D3DTRANSFORMSTATETYPE)((index) + 256)
#define D3DTS_WORLD1 D3DTS_WORLDMATRIX(1)
#define D3DTS_WORLD2 D3DTS_WORLDMATRIX(2)
#define D3DTS_WORLD3 D3DTS_WORLDMATRIX(3)

// =====================================================================
// Primitives, patches
// =====================================================================
enum D3DPRIMITIVETYPE : DWORD {
    // Draw calls count primitives, not vertices. Ten triangles need 30 vertices as a list but 12
    // as a strip or fan (n + 2); ten lines need 20 as a list and 11 as a strip (n + 1).
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
    D3DPT_FORCE_DWORD = 0x7fffffff
};

enum D3DBASISTYPE : DWORD {
    D3DBASIS_BEZIER = 0,
    D3DBASIS_BSPLINE = 1,
    D3DBASIS_CATMULL_ROM = 2,
    D3DBASIS_FORCE_DWORD = 0x7fffffff
};

enum D3DDEGREETYPE : DWORD {
    D3DDEGREE_LINEAR = 1,
    D3DDEGREE_QUADRATIC = 2,
    D3DDEGREE_CUBIC = 3,
    D3DDEGREE_QUINTIC = 5,
    D3DDEGREE_FORCE_DWORD = 0x7fffffff
};

enum D3DPATCHEDGESTYLE : DWORD {
    D3DPATCHEDGE_DISCRETE = 0,
    D3DPATCHEDGE_CONTINUOUS = 1,
    D3DPATCHEDGE_FORCE_DWORD = 0x7fffffff
};

struct D3DRECTPATCH_INFO {
    UINT StartVertexOffsetWidth;
    UINT StartVertexOffsetHeight;
    UINT Width;
    UINT Height;
    UINT Stride;
    D3DBASISTYPE Basis;
    D3DDEGREETYPE Degree;
};

struct D3DTRIPATCH_INFO {
    UINT StartVertexOffset;
    UINT NumVertices;
    D3DBASISTYPE Basis;
    D3DDEGREETYPE Degree;
};

// =====================================================================
// Render states
// =====================================================================
// Float-valued states (fog start, point size, depth bias, ...) carry the
// float's bits in the DWORD: *(DWORD*)&value.
enum D3DRENDERSTATETYPE : DWORD {
    // Depth, raster and alpha test.
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    // Compared with the pixel's alpha on a scale of 0 to 255, so it is a plain integer and not
    // float bits. A threshold of one half is about 128.
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    // Fog.
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    // Stencil.
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    // Texture coordinate wrapping (D3DWRAP_*, D3DWRAPCOORD_*).
    D3DRS_WRAP0 = 128,
    D3DRS_WRAP1 = 129,
    D3DRS_WRAP2 = 130,
    D3DRS_WRAP3 = 131,
    D3DRS_WRAP4 = 132,
    D3DRS_WRAP5 = 133,
    D3DRS_WRAP6 = 134,
    D3DRS_WRAP7 = 135,
    // Vertex processing: clipping, lighting, materials, blending.
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    // Points.
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_POINTSCALE_A = 158,
    D3DRS_POINTSCALE_B = 159,
    D3DRS_POINTSCALE_C = 160,
    // Multisampling, patches, blending.
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_PATCHEDGESTYLE = 163,
    D3DRS_DEBUGMONITORTOKEN = 165,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    // Covers render target 0. Targets 1 to 3 have their own states, 190 to 192, so the state is
    // 189 + n for those and never 168 + n: 168 + 2 is D3DRS_TWEENFACTOR.
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_TWEENFACTOR = 170,
    D3DRS_BLENDOP = 171,
    D3DRS_POSITIONDEGREE = 172,
    D3DRS_NORMALDEGREE = 173,
    D3DRS_SCISSORTESTENABLE = 174,
    // Float bits. This factor times the polygon's steepest depth slope, plus D3DRS_DEPTHBIAS, is
    // the offset added to depth. Writing the float as a converted integer instead of its bits
    // would give a nearly zero bias: 1 as an integer is a tiny denormal.
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_ANTIALIASEDLINEENABLE = 176,
    D3DRS_MINTESSELLATIONLEVEL = 178,
    D3DRS_MAXTESSELLATIONLEVEL = 179,
    D3DRS_ADAPTIVETESS_X = 180,
    D3DRS_ADAPTIVETESS_Y = 181,
    D3DRS_ADAPTIVETESS_Z = 182,
    D3DRS_ADAPTIVETESS_W = 183,
    D3DRS_ENABLEADAPTIVETESSELLATION = 184,
    // Two-sided stencil: the counter-clockwise faces' operations.
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    // While two-sided mode is on, these operations serve counter-clockwise triangles and the plain
    // D3DRS_STENCIL* ones the clockwise triangles. Reference and masks are shared by both. Culling
    // must be off for both windings to reach the stencil test in one pass.
    D3DRS_CCW_STENCILFAIL = 186,
    D3DRS_CCW_STENCILZFAIL = 187,
    D3DRS_CCW_STENCILPASS = 188,
    D3DRS_CCW_STENCILFUNC = 189,
    // Write masks of render targets 1..3, blend factor, sRGB, depth bias.
    D3DRS_COLORWRITEENABLE1 = 190,
    D3DRS_COLORWRITEENABLE2 = 191,
    D3DRS_COLORWRITEENABLE3 = 192,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_SRGBWRITEENABLE = 194,
    D3DRS_DEPTHBIAS = 195,
    // Wrap states 8 to 15 do not continue from D3DRS_WRAP7 (135) but start again at 198, so set n
    // from 8 up is 190 + n. D3DRS_WRAP0 + 8 would be 136, which is D3DRS_CLIPPING.
    D3DRS_WRAP8 = 198,
    D3DRS_WRAP9 = 199,
    D3DRS_WRAP10 = 200,
    D3DRS_WRAP11 = 201,
    D3DRS_WRAP12 = 202,
    D3DRS_WRAP13 = 203,
    D3DRS_WRAP14 = 204,
    D3DRS_WRAP15 = 205,
    // Separate alpha blending.
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    // The three alpha states apply only while D3DRS_SEPARATEALPHABLENDENABLE is on. Otherwise
    // alpha is blended with the colour factors and operation.
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
    D3DRS_FORCE_DWORD = 0x7fffffff
};

enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1, D3DZB_USEW = 2, D3DZB_FORCE_DWORD = 0x7fffffff };
enum D3DFILLMODE : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3, D3DFILL_FORCE_DWORD = 0x7fffffff };
enum D3DSHADEMODE : DWORD {
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
    D3DSHADE_PHONG = 3,
    D3DSHADE_FORCE_DWORD = 0x7fffffff
};
// The value names the winding that is thrown away, not the one that is kept. CCW, the device
// default, keeps triangles that appear clockwise on the screen. A mirroring transform flips the
// winding and needs the other value.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3, D3DCULL_FORCE_DWORD = 0x7fffffff };

// The new value stands on the left: LESS passes when the pixel's depth is below the stored one.
// For stencil the masked reference stands on the left. Value - 1 is a mask of 1 for less, 2 for
// equal and 4 for greater: LESSEQUAL is 4, and 3 = 1 + 2.
enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
    D3DCMP_FORCE_DWORD = 0x7fffffff
};

// Factors multiply the source and destination colours before D3DBLENDOP combines them. SRCALPHA
// with INVSRCALPHA is ordinary transparency: at alpha 0.25 a source of 1.0 over 0.0 gives 0.25.
// Colours already multiplied by alpha take ONE as the source factor instead.
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    // For colour this is the smaller of source alpha and 1 - destination alpha, and for alpha it
    // is 1. Source alpha 0.75 over destination alpha 0.5 gives a factor of 0.5.
    D3DBLEND_SRCALPHASAT = 11,
    // As a source factor: source alpha, and the destination factor becomes
    // 1 - source alpha (BOTHINV: the other way round).
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,  // D3DRS_BLENDFACTOR
    D3DBLEND_INVBLENDFACTOR = 15,
    D3DBLEND_SRCCOLOR2 = 16,
    D3DBLEND_INVSRCCOLOR2 = 17,
    D3DBLEND_FORCE_DWORD = 0x7fffffff
};

// The order matters for the two subtractions: SUBTRACT is source minus destination, REVSUBTRACT
// destination minus source. Darkening what is already in the target therefore takes REVSUBTRACT.
enum D3DBLENDOP : DWORD {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
    D3DBLENDOP_FORCE_DWORD = 0x7fffffff
};

// The SAT forms stop at the ends of the range and the plain ones wrap. In 8 bits INCRSAT leaves
// 255 at 255, while INCR turns it into 0. Shadow volume counts need the wrapping pair, so that a
// later decrement undoes an increment past the end.
enum D3DSTENCILOP : DWORD {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
    D3DSTENCILOP_FORCE_DWORD = 0x7fffffff
};

// The mode gives the share of the pixel's own colour that is kept. LINEAR is (end - d) / (end -
// start): with start 10, end 50 and distance 30 it is 0.5. EXP and EXP2 use the density and leave
// start and end unread.
enum D3DFOGMODE : DWORD {
    D3DFOG_NONE = 0,
    D3DFOG_EXP = 1,
    D3DFOG_EXP2 = 2,
    D3DFOG_LINEAR = 3,
    D3DFOG_FORCE_DWORD = 0x7fffffff
};

// Where lighting takes a material colour from (D3DRS_*MATERIALSOURCE).
enum D3DMATERIALCOLORSOURCE : DWORD {
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
    D3DMCS_FORCE_DWORD = 0x7fffffff
};

// Counts the weights stored in the vertex, one fewer than the matrices blended, because the last
// weight is 1 minus the others. 1WEIGHTS with 0.3 blends two matrices at 0.3 and 0.7.
enum D3DVERTEXBLENDFLAGS : DWORD {
    D3DVBF_DISABLE = 0,
    D3DVBF_1WEIGHTS = 1,
    D3DVBF_2WEIGHTS = 2,
    D3DVBF_3WEIGHTS = 3,
    D3DVBF_TWEENING = 255,
    // One matrix with an implied weight of 1, for indexed blending where the vertex still picks
    // its matrix. It differs from DISABLE (0), so a test for nonzero is not a test for stored
    // weights.
    D3DVBF_0WEIGHTS = 256
};

// Bits run red, green, blue, alpha from the lowest, the reverse of the red and blue places in a
// D3DCOLOR. All four together are 0xF; 0 writes no colour at all.
#define D3DCOLORWRITEENABLE_RED (1L << 0)
#define D3DCOLORWRITEENABLE_GREEN (1L << 1)
#define D3DCOLORWRITEENABLE_BLUE (1L << 2)
#define D3DCOLORWRITEENABLE_ALPHA (1L << 3)

// D3DRS_WRAPn values.
#define D3DWRAP_U 0x00000001L
#define D3DWRAP_V 0x00000002L
#define D3DWRAP_W 0x00000004L
// These have the same values as D3DWRAP_U, V and W, naming coordinates by number and adding a
// fourth, so either set can be used in one mask.
#define D3DWRAPCOORD_0 0x00000001L
#define D3DWRAPCOORD_1 0x00000002L
#define D3DWRAPCOORD_2 0x00000004L
#define D3DWRAPCOORD_3 0x00000008L

// D3DRS_CLIPPLANEENABLE bits; the planes are SetClipPlane's.
#define D3DMAXUSERCLIPPLANES 32
// Bit n switches on the plane set under index n, so planes 0 and 2 together are 5. The state
// replaces the whole mask: enabling one more plane means or'ing its bit into the current value.
#define D3DCLIPPLANE0 (1 << 0)
#define D3DCLIPPLANE1 (1 << 1)
#define D3DCLIPPLANE2 (1 << 2)
#define D3DCLIPPLANE3 (1 << 3)
#define D3DCLIPPLANE4 (1 << 4)
#define D3DCLIPPLANE5 (1 << 5)

// Clip status (SetClipStatus/GetClipStatus).
#define D3DCS_LEFT 0x00000001L
#define D3DCS_RIGHT 0x00000002L
#define D3DCS_TOP 0x00000004L
#define D3DCS_BOTTOM 0x00000008L
#define D3DCS_FRONT 0x00000010L
#define D3DCS_BACK 0x00000020L
#define D3DCS_PLANE0 0x00000040L
#define D3DCS_PLANE1 0x00000080L
#define D3DCS_PLANE2 0x00000100L
#define D3DCS_PLANE3 0x00000200L
#define D3DCS_PLANE4 0x00000400L
#define D3DCS_PLANE5 0x00000800L
#define D3DCS_ALL                                                                                            \
    (D3DCS_LEFT | D3DCS_RIGHT | D3DCS_TOP | D3DCS_BOTTOM | D3DCS_FRONT | D3DCS_BACK | D3DCS_PLANE0 |      \
     D3DCS_PLANE1 | D3DCS_PLANE2 | D3DCS_PLANE3 | D3DCS_PLANE4 | D3DCS_PLANE5)

// Both fields hold D3DCS_* bits. The union collects the planes that some vertex is outside of, the
// intersection those that every vertex is outside of. A nonzero intersection means nothing is
// visible, and a zero union that no clipping is needed.
struct D3DCLIPSTATUS9 {
    DWORD ClipUnion;
    DWORD ClipIntersection;
};

// =====================================================================
// Samplers
// =====================================================================
enum D3DSAMPLERSTATETYPE : DWORD {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MIPMAPLODBIAS = 8,  // float bits
    D3DSAMP_MAXMIPLEVEL = 9,    // the largest level used: 0 is the largest
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
    D3DSAMP_ELEMENTINDEX = 12,
    D3DSAMP_DMAPOFFSET = 13,
    D3DSAMP_FORCE_DWORD = 0x7fffffff
};

// Samplers beside the 16 of pixel processing: the displacement map and the
// four of vertex shaders (SetTexture, SetSamplerState).
#define D3DDMAPSAMPLER 256
// Vertex samplers are numbered 257 to 260, far from pixel samplers 0 to 15. Code that keeps
// sampler state in an array has to map them to slots first, for instance sampler - 257, rather
// than index with the raw number.
#define D3DVERTEXTEXTURESAMPLER0 (D3DDMAPSAMPLER + 1)
#define D3DVERTEXTEXTURESAMPLER1 (D3DDMAPSAMPLER + 2)
#define D3DVERTEXTEXTURESAMPLER2 (D3DDMAPSAMPLER + 3)
#define D3DVERTEXTEXTURESAMPLER3 (D3DDMAPSAMPLER + 4)

// For a coordinate of 1.25, WRAP reads at 0.25, MIRROR at 0.75, CLAMP at the edge texel, and
// BORDER gives D3DSAMP_BORDERCOLOR. MIRRORONCE mirrors about 0 and then clamps, so -0.25 reads at
// 0.25.
enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
    D3DTADDRESS_FORCE_DWORD = 0x7fffffff
};

enum D3DTEXTUREFILTERTYPE : DWORD {
    // As the mip filter this turns mipmapping off. POINT there picks the nearest level and LINEAR
    // blends two levels, which with linear minification is trilinear filtering.
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
    D3DTEXF_CONVOLUTIONMONO = 8,
    D3DTEXF_FORCE_DWORD = 0x7fffffff
};

// =====================================================================
// Texture stages (the fixed-function pixel pipeline, 8 stages)
// =====================================================================
enum D3DTEXTURESTAGESTATETYPE : DWORD {
    // Stages run in order, each able to read the one before it as D3DTA_CURRENT. The first stage
    // whose colour operation is D3DTOP_DISABLE ends the chain, so later stages have no effect
    // whatever their states say.
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_BUMPENVMAT00 = 7,  // float bits
    D3DTSS_BUMPENVMAT01 = 8,
    D3DTSS_BUMPENVMAT10 = 9,
    D3DTSS_BUMPENVMAT11 = 10,
    // The set index sits in the low 16 bits and the generation mode above:
    // D3DTSS_TCI_CAMERASPACEPOSITION | 1 is 0x00020001. With a generated mode the vertex's own
    // coordinates are not read, but the index still selects the wrap state.
    D3DTSS_TEXCOORDINDEX = 11,  // set index, or'ed with a D3DTSS_TCI_* generation
    D3DTSS_BUMPENVLSCALE = 22,
    D3DTSS_BUMPENVLOFFSET = 23,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,  // the third argument of MULTIPLYADD and LERP
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,  // D3DTA_CURRENT or D3DTA_TEMP
    D3DTSS_CONSTANT = 32,   // the stage's D3DTA_CONSTANT colour
    D3DTSS_FORCE_DWORD = 0x7fffffff
};

// Texture coordinate generation in D3DTSS_TEXCOORDINDEX.
#define D3DTSS_TCI_PASSTHRU 0x00000000
#define D3DTSS_TCI_CAMERASPACENORMAL 0x00010000
#define D3DTSS_TCI_CAMERASPACEPOSITION 0x00020000
#define D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR 0x00030000
#define D3DTSS_TCI_SPHEREMAP 0x00040000

enum D3DTEXTUREOP : DWORD {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    // Subtracts 0.5 from the sum so that an argument can darken as well as lighten: 0.5 + 0.75 -
    // 0.5 = 0.75, and an argument of 0.5 changes nothing. The 2X form doubles that result.
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_ADDSIGNED2X = 9,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_ADDSMOOTH = 11,
    // The BLEND*ALPHA operations give arg1 * a + arg2 * (1 - a) and differ in where the alpha
    // comes from: vertex diffuse, this stage's texture, D3DRS_TEXTUREFACTOR or the current result.
    // The PM form leaves out the first multiplication, for textures already multiplied by their
    // alpha.
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
    D3DTOP_BLENDFACTORALPHA = 14,
    D3DTOP_BLENDTEXTUREALPHAPM = 15,
    D3DTOP_BLENDCURRENTALPHA = 16,
    D3DTOP_PREMODULATE = 17,
    D3DTOP_MODULATEALPHA_ADDCOLOR = 18,
    D3DTOP_MODULATECOLOR_ADDALPHA = 19,
    D3DTOP_MODULATEINVALPHA_ADDCOLOR = 20,
    D3DTOP_MODULATEINVCOLOR_ADDALPHA = 21,
    // Yields no new colour of its own. The stage's texture supplies an offset, which the
    // D3DTSS_BUMPENVMAT* matrix transforms and adds to the coordinates of the next stage's
    // texture.
    D3DTOP_BUMPENVMAP = 22,
    D3DTOP_BUMPENVMAPLUMINANCE = 23,
    D3DTOP_DOTPRODUCT3 = 24,
    // The two operations with three arguments: MULTIPLYADD is arg0 + arg1 * arg2, and LERP is arg0
    // * arg1 + (1 - arg0) * arg2. Both need D3DTSS_COLORARG0 or D3DTSS_ALPHAARG0 set.
    D3DTOP_MULTIPLYADD = 25,
    D3DTOP_LERP = 26,
    D3DTOP_FORCE_DWORD = 0x7fffffff
};

// Stage arguments: one source, with modifiers or'ed in.
#define D3DTA_SELECTMASK 0x0000000f
#define D3DTA_DIFFUSE 0x00000000
#define D3DTA_CURRENT 0x00000001
#define D3DTA_TEXTURE 0x00000002
#define D3DTA_TFACTOR 0x00000003
#define D3DTA_SPECULAR 0x00000004
#define D3DTA_TEMP 0x00000005
#define D3DTA_CONSTANT 0x00000006
// Modifiers lie above the four source bits, so argument & D3DTA_SELECTMASK recovers the source.
// D3DTA_TEXTURE | D3DTA_COMPLEMENT is 0x12 and reads 1 - texture. ALPHAREPLICATE copies alpha into
// the colour channels first; both together give 1 - alpha.
#define D3DTA_COMPLEMENT 0x00000010
#define D3DTA_ALPHAREPLICATE 0x00000020

// The low value counts the coordinates that leave the texture matrix, and PROJECTED is a flag on
// top that divides by the last of them. COUNT3 | PROJECTED is 259 and turns (u, v, q) into (u / q,
// v / q). Strip the flag before comparing counts.
enum D3DTEXTURETRANSFORMFLAGS : DWORD {
    D3DTTFF_DISABLE = 0,
    D3DTTFF_COUNT1 = 1,
    D3DTTFF_COUNT2 = 2,
    D3DTTFF_COUNT3 = 3,
    D3DTTFF_COUNT4 = 4,
    D3DTTFF_PROJECTED = 256,
    D3DTTFF_FORCE_DWORD = 0x7fffffff
};

// =====================================================================
// Lights and materials
// =====================================================================
enum D3DLIGHTTYPE : DWORD {
    D3DLIGHT_POINT = 1,
    D3DLIGHT_SPOT = 2,
    D3DLIGHT_DIRECTIONAL = 3,
    D3DLIGHT_FORCE_DWORD = 0x7fffffff
};

struct D3DLIGHT9 {
    D3DLIGHTTYPE Type;
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Ambient;
    D3DVECTOR Position;   // world space; point and spot lights
    D3DVECTOR Direction;  // world space; directional and spot lights
    float Range;
    float Falloff;  // spot: between the inner and outer cone
    // Brightness is divided by A0 + A1 * d + A2 * d * d. With 1, 0 and 0.25 at distance 2 the
    // divisor is 2, so half the light arrives. Leaving all three at zero gives a zero divisor; a
    // constant light sets A0 to 1. Beyond Range the light has no effect.
    float Attenuation0;
    float Attenuation1;
    float Attenuation2;
    float Theta;  // spot: inner cone angle, radians
    float Phi;    // spot: outer cone angle, radians
};

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;  // specular exponent
};

// =====================================================================
// Flexible vertex formats
// =====================================================================
// Position (one of XYZ, XYZRHW, XYZW, XYZB1..B5), then NORMAL, PSIZE,
// DIFFUSE, SPECULAR, then TEXn sets, each of the size its
// D3DFVF_TEXCOORDSIZEn gives (two floats by default).
#define D3DFVF_RESERVED0 0x001
// The position codes are values within this mask, not single flags. XYZB1 (0x006) has the bits of
// both XYZ and XYZRHW, so a test must be (fvf & mask) == code. The 0x4000 bit is in the mask to
// tell XYZW from XYZ.
#define D3DFVF_POSITION_MASK 0x400E
#define D3DFVF_XYZ 0x002
#define D3DFVF_XYZRHW 0x004
#define D3DFVF_XYZB1 0x006
#define D3DFVF_XYZB2 0x008
#define D3DFVF_XYZB3 0x00a
#define D3DFVF_XYZB4 0x00c
#define D3DFVF_XYZB5 0x00e
#define D3DFVF_XYZW 0x4002
#define D3DFVF_NORMAL 0x010
#define D3DFVF_PSIZE 0x020
#define D3DFVF_DIFFUSE 0x040
#define D3DFVF_SPECULAR 0x080
#define D3DFVF_TEXCOUNT_MASK 0xf00
// (fvf & D3DFVF_TEXCOUNT_MASK) >> 8 is the number of sets. XYZ | NORMAL | TEX1 is 0x112: one set,
// and a vertex of 12 + 12 + 8 = 32 bytes.
#define D3DFVF_TEXCOUNT_SHIFT 8
#define D3DFVF_TEX0 0x000
#define D3DFVF_TEX1 0x100
#define D3DFVF_TEX2 0x200
#define D3DFVF_TEX3 0x300
#define D3DFVF_TEX4 0x400
#define D3DFVF_TEX5 0x500
#define D3DFVF_TEX6 0x600
#define D3DFVF_TEX7 0x700
#define D3DFVF_TEX8 0x800
// The last blend weight of XYZBn is four bytes of matrix indices.
#define D3DFVF_LASTBETA_UBYTE4 0x1000
#define D3DFVF_LASTBETA_D3DCOLOR 0x8000
#define D3DFVF_RESERVED2 0x6000

// The size codes are not the float counts: 1, 2, 3 and 4 floats are coded 3, 0, 1 and 2. Two
// floats get 0 so that a format without any size bits means the common case.
#define D3DFVF_TEXTUREFORMAT1 3
#define D3DFVF_TEXTUREFORMAT2 0
#define D3DFVF_TEXTUREFORMAT3 1
#define D3DFVF_TEXTUREFORMAT4 2
#define D3DFVF_TEXCOORDSIZE1(index) (D3DFVF_TEXTUREFORMAT1 << ((index) * 2 + 16))
#define D3DFVF_TEXCOORDSIZE2(index) (D3DFVF_TEXTUREFORMAT2)
// Each set has two bits, starting at bit 16. Three floats for set 1 is 1 << 18 = 0x00040000. Sizes
// are or'ed together, so a set must be given one size only, or the codes merge into another.
#define D3DFVF_TEXCOORDSIZE3(index) (D3DFVF_TEXTUREFORMAT3 << ((index) * 2 + 16))
#define D3DFVF_TEXCOORDSIZE4(index) (D3DFVF_TEXTUREFORMAT4 << ((index) * 2 + 16))

#define D3DDP_MAXTEXCOORD 8

// =====================================================================
// Vertex declarations
// =====================================================================
enum D3DDECLTYPE : BYTE {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,  // 4 bytes B, G, R, A read as (R, G, B, A) / 255
    // Four raw integers, each read as 0 to 255, which suits matrix indices. UBYTE4N divides by 255
    // instead and suits weights; swapping the two changes values by that factor. The SHORT types
    // pair up in the same way.
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12,
    D3DDECLTYPE_UDEC3 = 13,  // 10-10-10 unsigned, (x, y, z, 1)
    D3DDECLTYPE_DEC3N = 14,  // 10-10-10 signed normalised, (x, y, z, 1)
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    D3DDECLTYPE_UNUSED = 17
};
#define MAXD3DDECLTYPE D3DDECLTYPE_UNUSED

enum D3DDECLMETHOD : BYTE {
    D3DDECLMETHOD_DEFAULT = 0,
    D3DDECLMETHOD_PARTIALU = 1,
    D3DDECLMETHOD_PARTIALV = 2,
    D3DDECLMETHOD_CROSSUV = 3,
    D3DDECLMETHOD_UV = 4,
    D3DDECLMETHOD_LOOKUP = 5,
    D3DDECLMETHOD_LOOKUPPRESAMPLED = 6
};
#define MAXD3DDECLMETHOD D3DDECLMETHOD_LOOKUPPRESAMPLED

// Usage and UsageIndex together are what a shader's dcl names, so they tie a vertex element to a
// shader input whatever its place in the list. The same pair given twice in one declaration would
// leave that link ambiguous.
enum D3DDECLUSAGE : BYTE {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    D3DDECLUSAGE_POSITIONT = 9,  // transformed (screen-space) position
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    D3DDECLUSAGE_SAMPLE = 13
};

#define MAXD3DDECLUSAGE D3DDECLUSAGE_SAMPLE
#define MAXD3DDECLUSAGEINDEX 15
// Does not count the D3DDECL_END marker, so a buffer for the longest list needs 65 elements.
#define MAXD3DDECLLENGTH 64

// Eight bytes, with the enum values stored as bytes. Offset counts bytes within the vertex of that
// stream: position at 0 (three floats), normal at 12, texture coordinates at 24. No length goes
// with a list, so a reader walks it until Stream is 0xFF.
struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;  // D3DDECLTYPE
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};
typedef D3DVERTEXELEMENT9* LPD3DVERTEXELEMENT9;

// Ends every element list given to CreateVertexDeclaration.
#define D3DDECL_END() {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}

// SetStreamSourceFreq: a stream of per-instance data, or the indexed
// geometry drawn that many times.
#define D3DSTREAMSOURCE_INDEXEDDATA (1u << 30)
// Or'ed with a count. To draw 100 copies, the geometry stream gets INDEXEDDATA | 100 (0x40000064)
// and the per-copy stream INSTANCEDATA | 1. The literal is unsigned because the result uses bit
// 31. Set the frequency back to 1 afterwards, or later draws stay instanced.
#define D3DSTREAMSOURCE_INSTANCEDATA (2u << 30)

// =====================================================================
// State blocks and queries
// =====================================================================
enum D3DSTATEBLOCKTYPE : DWORD {
    D3DSBT_ALL = 1,
    D3DSBT_PIXELSTATE = 2,
    D3DSBT_VERTEXSTATE = 3,
    D3DSBT_FORCE_DWORD = 0x7fffffff
};

enum D3DQUERYTYPE : DWORD {
    D3DQUERYTYPE_VCACHE = 4,
    D3DQUERYTYPE_RESOURCEMANAGER = 5,
    D3DQUERYTYPE_VERTEXSTATS = 6,
    D3DQUERYTYPE_EVENT = 8,
    D3DQUERYTYPE_OCCLUSION = 9,
    // A tick value means nothing alone. Take the difference of two and divide by the TIMESTAMPFREQ
    // answer: 30000 ticks at 10000000 a second are 3 ms. The result holds only if
    // TIMESTAMPDISJOINT reported no break in between.
    D3DQUERYTYPE_TIMESTAMP = 10,
    D3DQUERYTYPE_TIMESTAMPDISJOINT = 11,
    D3DQUERYTYPE_TIMESTAMPFREQ = 12,
    D3DQUERYTYPE_PIPELINETIMINGS = 13,
    D3DQUERYTYPE_INTERFACETIMINGS = 14,
    D3DQUERYTYPE_VERTEXTIMINGS = 15,
    D3DQUERYTYPE_PIXELTIMINGS = 16,
    D3DQUERYTYPE_BANDWIDTHTIMINGS = 17,
    D3DQUERYTYPE_CACHEUTILIZATION = 18
};

// What D3DQUERYTYPE_VCACHE, RESOURCEMANAGER and VERTEXSTATS answer.
struct D3DDEVINFO_VCACHE {
    DWORD Pattern;      // MAKEFOURCC('C', 'A', 'C', 'H') when the cache is described
    DWORD OptMethod;    // 0: longest strips, 1: vertex cache
    DWORD CacheSize;    // entries
    DWORD MagicNumber;  // when to restart strips
};
struct D3DRESOURCESTATS {
    BOOL bThrashing;
    DWORD ApproxBytesDownloaded;
    DWORD NumEvicts;
    DWORD NumVidCreates;
    DWORD LastPri;
    DWORD NumUsed;
    DWORD NumUsedInVidMem;
    DWORD WorkingSet;
    DWORD WorkingSetBytes;
    DWORD TotalManaged;
    DWORD TotalBytes;
};
struct D3DDEVINFO_RESOURCEMANAGER {
    // Indexed by D3DRESOURCETYPE directly, as in stats[D3DRTYPE_TEXTURE]; see D3DRTYPECOUNT for
    // the extra slot.
    D3DRESOURCESTATS stats[D3DRTYPECOUNT];
};
struct D3DDEVINFO_D3DVERTEXSTATS {
    DWORD NumRenderedTriangles;
    DWORD NumExtraClippingTriangles;
};
typedef D3DDEVINFO_VCACHE* LPD3DDEVINFO_VCACHE;
typedef D3DDEVINFO_RESOURCEMANAGER* LPD3DDEVINFO_RESOURCEMANAGER;
typedef D3DDEVINFO_D3DVERTEXSTATS* LPD3DDEVINFO_D3DVERTEXSTATS;

// Occlusion queries need BEGIN before the draws and END after them. Event and timestamp queries
// mark one point and take END alone.
#define D3DISSUE_END (1 << 0)
#define D3DISSUE_BEGIN (1 << 1)
// Pushes queued commands to the driver while asking for the answer. A loop that polls without it
// may wait on a query that has not been submitted yet.
#define D3DGETDATA_FLUSH (1 << 0)

// =====================================================================
// Shader versions
// =====================================================================
#define D3DVS_VERSION(major, minor) (0xFFFE0000 | ((major) << 8) | (minor))
// The first token of a pixel shader; vertex shaders have 0xFFFE in the upper half. Version 3.0 is
// 0xFFFF0300, and the two accessors below recover 3 and 0. Compare versions of the same kind only,
// since the upper half takes part in the comparison.
#define D3DPS_VERSION(major, minor) (0xFFFF0000 | ((major) << 8) | (minor))
#define D3DSHADER_VERSION_MAJOR(version) (((version) >> 8) & 0xFF)
#define D3DSHADER_VERSION_MINOR(version) (((version) >> 0) & 0xFF)

// =====================================================================
// Shader tokens: instructions, their parameters and declarations, as
// bytecode written by hand (or read) spells them
// =====================================================================
enum D3DSHADER_INSTRUCTION_OPCODE_TYPE : DWORD {
    D3DSIO_NOP = 0,
    D3DSIO_MOV = 1,
    D3DSIO_ADD = 2,
    D3DSIO_SUB = 3,
    D3DSIO_MAD = 4,
    D3DSIO_MUL = 5,
    D3DSIO_RCP = 6,
    D3DSIO_RSQ = 7,
    D3DSIO_DP3 = 8,
    D3DSIO_DP4 = 9,
    D3DSIO_MIN = 10,
    D3DSIO_MAX = 11,
    D3DSIO_SLT = 12,
    D3DSIO_SGE = 13,
    D3DSIO_EXP = 14,
    D3DSIO_LOG = 15,
    D3DSIO_LIT = 16,
    D3DSIO_DST = 17,
    D3DSIO_LRP = 18,
    D3DSIO_FRC = 19,
    D3DSIO_M4x4 = 20,
    D3DSIO_M4x3 = 21,
    D3DSIO_M3x4 = 22,
    D3DSIO_M3x3 = 23,
    D3DSIO_M3x2 = 24,
    D3DSIO_CALL = 25,
    D3DSIO_CALLNZ = 26,
    D3DSIO_LOOP = 27,
    D3DSIO_RET = 28,
    D3DSIO_ENDLOOP = 29,
    D3DSIO_LABEL = 30,
    D3DSIO_DCL = 31,
    D3DSIO_POW = 32,
    D3DSIO_CRS = 33,
    D3DSIO_SGN = 34,
    D3DSIO_ABS = 35,
    D3DSIO_NRM = 36,
    D3DSIO_SINCOS = 37,
    D3DSIO_REP = 38,
    D3DSIO_ENDREP = 39,
    D3DSIO_IF = 40,
    D3DSIO_IFC = 41,
    D3DSIO_ELSE = 42,
    D3DSIO_ENDIF = 43,
    D3DSIO_BREAK = 44,
    D3DSIO_BREAKC = 45,
    D3DSIO_MOVA = 46,
    D3DSIO_DEFB = 47,
    D3DSIO_DEFI = 48,
    D3DSIO_TEXCOORD = 64,
    D3DSIO_TEXKILL = 65,
    D3DSIO_TEX = 66,
    D3DSIO_TEXBEM = 67,
    D3DSIO_TEXBEML = 68,
    D3DSIO_TEXREG2AR = 69,
    D3DSIO_TEXREG2GB = 70,
    D3DSIO_TEXM3x2PAD = 71,
    D3DSIO_TEXM3x2TEX = 72,
    D3DSIO_TEXM3x3PAD = 73,
    D3DSIO_TEXM3x3TEX = 74,
    D3DSIO_RESERVED0 = 75,
    D3DSIO_TEXM3x3SPEC = 76,
    D3DSIO_TEXM3x3VSPEC = 77,
    D3DSIO_EXPP = 78,
    D3DSIO_LOGP = 79,
    D3DSIO_CND = 80,
    D3DSIO_DEF = 81,
    D3DSIO_TEXREG2RGB = 82,
    D3DSIO_TEXDP3TEX = 83,
    D3DSIO_TEXM3x2DEPTH = 84,
    D3DSIO_TEXDP3 = 85,
    D3DSIO_TEXM3x3 = 86,
    D3DSIO_TEXDEPTH = 87,
    D3DSIO_CMP = 88,
    D3DSIO_BEM = 89,
    D3DSIO_DP2ADD = 90,
    D3DSIO_DSX = 91,
    D3DSIO_DSY = 92,
    D3DSIO_TEXLDD = 93,
    D3DSIO_SETP = 94,
    D3DSIO_TEXLDL = 95,
    D3DSIO_BREAKP = 96,
    D3DSIO_PHASE = 0xFFFD,
    // Comments and the end marker use the top of the 16-bit opcode range. A comment has its own
    // length field, so a token walker must check for it before applying the ordinary instruction
    // length.
    D3DSIO_COMMENT = 0xFFFE,
    D3DSIO_END = 0xFFFF,
    D3DSIO_FORCE_DWORD = 0x7fffffff
};

// The instruction token.
#define D3DSI_OPCODE_MASK 0x0000FFFF
// From shader model 2 on, this counts the DWORDs after the instruction token, not the token
// itself. A mov with one destination and one source is 0x02000001: opcode 1, length 2. Model 1
// leaves it unset, so there the length has to follow from the opcode.
#define D3DSI_INSTLENGTH_MASK 0x0F000000
#define D3DSI_INSTLENGTH_SHIFT 24
#define D3DSI_COISSUE 0x40000000
#define D3DSP_OPCODESPECIFICCONTROL_MASK 0x00ff0000
#define D3DSP_OPCODESPECIFICCONTROL_SHIFT 16
#define D3DSI_TEXLD_PROJECT (0x01 << D3DSP_OPCODESPECIFICCONTROL_SHIFT)
#define D3DSI_TEXLD_BIAS (0x02 << D3DSP_OPCODESPECIFICCONTROL_SHIFT)
#define D3DSHADER_COMPARISON_SHIFT D3DSP_OPCODESPECIFICCONTROL_SHIFT
#define D3DSHADER_COMPARISON_MASK (0x7 << D3DSHADER_COMPARISON_SHIFT)
// The values are a mask of 1 for greater, 2 for equal and 4 for less: GE is 3 = 1 + 2, NE is 5 = 1
// + 4. They are numbered differently from D3DCMPFUNC and cannot be exchanged with it.
enum D3DSHADER_COMPARISON : DWORD {
    D3DSPC_RESERVED0 = 0,
    D3DSPC_GT = 1,
    D3DSPC_EQ = 2,
    D3DSPC_GE = 3,
    D3DSPC_LT = 4,
    D3DSPC_NE = 5,
    D3DSPC_LE = 6,
    D3DSPC_RESERVED1 = 7
};

// Comments: a token of the size in DWORDs, then that many DWORDs.
#define D3DSI_COMMENTSIZE_SHIFT 16
#define D3DSI_COMMENTSIZE_MASK 0x7FFF0000
// A comment of 4 DWORDs is 0x0004FFFE, and the next instruction is 5 DWORDs on from this token.
// The size has 15 bits, so 32767 is the most; the mask drops anything above and a reader would
// then land inside the comment.
#define D3DSHADER_COMMENT(dwordSize) \
    ((((dwordSize) << D3DSI_COMMENTSIZE_SHIFT) & D3DSI_COMMENTSIZE_MASK) | D3DSIO_COMMENT)
#define D3DPS_END() 0x0000FFFF
#define D3DVS_END() 0x0000FFFF

// dcl: the usage and its index, or a sampler's texture type.
#define D3DSP_DCL_USAGE_SHIFT 0
// The usage is a D3DDECLUSAGE value, with its index in bits 16 to 19. TEXCOORD (5) with index 2
// gives 0x00020005 for these two fields, the same pair a D3DVERTEXELEMENT9 carries.
#define D3DSP_DCL_USAGE_MASK 0x0000000f
#define D3DSP_DCL_USAGEINDEX_SHIFT 16
#define D3DSP_DCL_USAGEINDEX_MASK 0x000f0000
#define D3DSP_TEXTURETYPE_SHIFT 27
#define D3DSP_TEXTURETYPE_MASK 0x78000000
enum D3DSAMPLER_TEXTURE_TYPE : DWORD {
    D3DSTT_UNKNOWN = 0 << D3DSP_TEXTURETYPE_SHIFT,
    D3DSTT_2D = 2 << D3DSP_TEXTURETYPE_SHIFT,
    D3DSTT_CUBE = 3 << D3DSP_TEXTURETYPE_SHIFT,
    D3DSTT_VOLUME = 4 << D3DSP_TEXTURETYPE_SHIFT,
    D3DSTT_FORCE_DWORD = 0x7fffffff
};

// Parameter tokens: the register number and type.
#define D3DSP_REGNUM_MASK 0x000007FF
#define D3DSP_REGTYPE_SHIFT 28
// The five-bit register type is split: its low three bits go to bits 28 to 30, its high two to
// bits 11 and 12. The shift is 8 because bit 3 has to land on bit 11. SAMPLER (10) becomes
// 0x20000000 | 0x00000800. Reading only the first part would turn it into CONST (2).
#define D3DSP_REGTYPE_SHIFT2 8
#define D3DSP_REGTYPE_MASK 0x70000000
#define D3DSP_REGTYPE_MASK2 0x00001800
enum D3DSHADER_PARAM_REGISTER_TYPE : DWORD {
    D3DSPR_TEMP = 0,
    D3DSPR_INPUT = 1,
    D3DSPR_CONST = 2,
    D3DSPR_ADDR = 3,
    // Shares 3 with ADDR: the number is an address register in a vertex shader and a texture
    // register in a pixel shader. TEXCRDOUT and OUTPUT share 6 likewise, by shader version. The
    // version token is needed to name the register.
    D3DSPR_TEXTURE = 3,
    D3DSPR_RASTOUT = 4,
    D3DSPR_ATTROUT = 5,
    D3DSPR_TEXCRDOUT = 6,
    D3DSPR_OUTPUT = 6,
    D3DSPR_CONSTINT = 7,
    D3DSPR_COLOROUT = 8,
    D3DSPR_DEPTHOUT = 9,
    D3DSPR_SAMPLER = 10,
    // The register number has 11 bits, 0 to 2047, so higher float constants continue in further
    // types of 2048 each. Constant 2050 is CONST2 with number 2.
    D3DSPR_CONST2 = 11,
    D3DSPR_CONST3 = 12,
    D3DSPR_CONST4 = 13,
    D3DSPR_CONSTBOOL = 14,
    D3DSPR_LOOP = 15,
    D3DSPR_TEMPFLOAT16 = 16,
    D3DSPR_MISCTYPE = 17,
    D3DSPR_LABEL = 18,
    D3DSPR_PREDICATE = 19,
    D3DSPR_FORCE_DWORD = 0x7fffffff
};
enum D3DSHADER_MISCTYPE_OFFSETS : DWORD { D3DSMO_POSITION = 0, D3DSMO_FACE = 1 };
enum D3DVS_RASTOUT_OFFSETS : DWORD {
    D3DSRO_POSITION = 0,
    D3DSRO_FOG = 1,
    D3DSRO_POINT_SIZE = 2,
    D3DSRO_FORCE_DWORD = 0x7fffffff
};

// Destination parameters: the write mask, modifiers and shift.
#define D3DSP_WRITEMASK_0 0x00010000
// One bit for each component, x to w, so writing x and y is 0x00030000. Components left out keep
// their old value in the register.
#define D3DSP_WRITEMASK_1 0x00020000
#define D3DSP_WRITEMASK_2 0x00040000
#define D3DSP_WRITEMASK_3 0x00080000
#define D3DSP_WRITEMASK_ALL 0x000F0000
#define D3DSP_DSTMOD_SHIFT 20
#define D3DSP_DSTMOD_MASK 0x00F00000
#define D3DSPDM_NONE (0 << D3DSP_DSTMOD_SHIFT)
// The destination modifiers are bits and may be combined: SATURATE | PARTIALPRECISION is
// 0x00300000. The source modifiers further on are plain numbers and may not.
#define D3DSPDM_SATURATE (1 << D3DSP_DSTMOD_SHIFT)
#define D3DSPDM_PARTIALPRECISION (2 << D3DSP_DSTMOD_SHIFT)
#define D3DSPDM_MSAMPCENTROID (4 << D3DSP_DSTMOD_SHIFT)
#define D3DSP_DSTSHIFT_SHIFT 24
#define D3DSP_DSTSHIFT_MASK 0x0F000000

// Relative addressing.
#define D3DVS_ADDRESSMODE_SHIFT 13
// Bit 13 marks a register number that is an offset from an address register. From shader model 2
// on, one more token follows to name that register, so a reader that ignores the bit loses its
// place in the stream.
#define D3DVS_ADDRESSMODE_MASK (1 << D3DVS_ADDRESSMODE_SHIFT)
enum D3DVS_ADDRESSMODE_TYPE : DWORD {
    D3DVS_ADDRMODE_ABSOLUTE = 0 << D3DVS_ADDRESSMODE_SHIFT,
    D3DVS_ADDRMODE_RELATIVE = 1 << D3DVS_ADDRESSMODE_SHIFT,
    D3DVS_ADDRMODE_FORCE_DWORD = 0x7fffffff
};
#define D3DSHADER_ADDRESSMODE_SHIFT 13
#define D3DSHADER_ADDRESSMODE_MASK (1 << D3DSHADER_ADDRESSMODE_SHIFT)
enum D3DSHADER_ADDRESSMODE_TYPE : DWORD {
    D3DSHADER_ADDRMODE_ABSOLUTE = 0 << D3DSHADER_ADDRESSMODE_SHIFT,
    D3DSHADER_ADDRMODE_RELATIVE = 1 << D3DSHADER_ADDRESSMODE_SHIFT,
    D3DSHADER_ADDRMODE_FORCE_DWORD = 0x7fffffff
};

// Source parameters: the swizzle (two bits a component) and modifier.
#define D3DVS_SWIZZLE_SHIFT 16
#define D3DVS_SWIZZLE_MASK 0x00FF0000
// The first letter names the component being filled and the last the one it is read from. One
// value from each of the X, Y, Z and W groups is or'ed together; a group left out reads x, because
// its code is 0.
#define D3DVS_X_X (0 << 16)
#define D3DVS_X_Y (1 << 16)
#define D3DVS_X_Z (2 << 16)
#define D3DVS_X_W (3 << 16)
#define D3DVS_Y_X (0 << 18)
#define D3DVS_Y_Y (1 << 18)
#define D3DVS_Y_Z (2 << 18)
#define D3DVS_Y_W (3 << 18)
#define D3DVS_Z_X (0 << 20)
#define D3DVS_Z_Y (1 << 20)
#define D3DVS_Z_Z (2 << 20)
#define D3DVS_Z_W (3 << 20)
#define D3DVS_W_X (0 << 22)
#define D3DVS_W_Y (1 << 22)
#define D3DVS_W_Z (2 << 22)
#define D3DVS_W_W (3 << 22)
// The identity x, y, z, w, which is 0x00E40000 and not 0. A source token with the swizzle bits
// left at zero reads x four times, as D3DSP_REPLICATERED does.
#define D3DVS_NOSWIZZLE (D3DVS_X_X | D3DVS_Y_Y | D3DVS_Z_Z | D3DVS_W_W)
#define D3DSP_SWIZZLE_SHIFT 16
#define D3DSP_SWIZZLE_MASK 0x00FF0000
#define D3DSP_NOSWIZZLE ((0 << 16) | (1 << 18) | (2 << 20) | (3 << 22))
#define D3DSP_REPLICATERED ((0 << 16) | (0 << 18) | (0 << 20) | (0 << 22))
#define D3DSP_REPLICATEGREEN ((1 << 16) | (1 << 18) | (1 << 20) | (1 << 22))
#define D3DSP_REPLICATEBLUE ((2 << 16) | (2 << 18) | (2 << 20) | (2 << 22))
#define D3DSP_REPLICATEALPHA ((3 << 16) | (3 << 18) | (3 << 20) | (3 << 22))
#define D3DSP_SRCMOD_SHIFT 24
#define D3DSP_SRCMOD_MASK 0x0F000000
enum D3DSHADER_PARAM_SRCMOD_TYPE : DWORD {
    // A number, not flags, so each combination has its own value: NEG is 1, ABS 11 and ABSNEG 12.
    // For an input of 0.75, BIAS gives 0.25, SIGN 0.5, COMP 0.25 and X2 1.5.
    D3DSPSM_NONE = 0 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_NEG = 1 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_BIAS = 2 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_BIASNEG = 3 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_SIGN = 4 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_SIGNNEG = 5 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_COMP = 6 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_X2 = 7 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_X2NEG = 8 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_DZ = 9 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_DW = 10 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_ABS = 11 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_ABSNEG = 12 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_NOT = 13 << D3DSP_SRCMOD_SHIFT,
    D3DSPSM_FORCE_DWORD = 0x7fffffff
};

// The constants sincos takes in vs_2_0 and ps_2_0 (two registers' worth each;
// shader models 3.0 need none).
#define D3DSINCOSCONST1 -1.5500992e-006f, -2.1701389e-005f, 0.0026041667f, 0.00026041668f
// Expands to four bare float arguments without brackets, so it fits an initialiser or the last
// four parameters of a call, but not an expression.
#define D3DSINCOSCONST2 -0.020833334f, -0.12500000f, 1.0f, 0.50000000f

// The largest primitive and vertex counts a draw may name.
#define D3DMAXNUMPRIMITIVES ((1 << 16) - 1)
#define D3DMAXNUMVERTICES ((1 << 16) - 1)
// Targets are numbered 0 to 3. A device may support fewer, so this bounds arrays and loops rather
// than promising four usable targets.
#define D3D_MAX_SIMULTANEOUS_RENDERTARGETS 4

// D3DRS_WRAP0 + n: the wrap state of texture coordinate set n (0 to 7).
#define D3DRENDERSTATE_WRAPBIAS 128UL
// ProcessVertices: leave the destination's elements the declaration does not
// name (diffuse, specular) as they are.
#define D3DPV_DONOTCOPYDATA (1 << 0)
