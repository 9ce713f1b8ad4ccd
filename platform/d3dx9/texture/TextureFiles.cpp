// Textures from files and from memory: 2D, cube and volume, each with the
// file's own format, size and levels unless asked otherwise.
#include "AssetFiles.h"
#include <algorithm>
#include <memory>
#include <string>

#include "d3dx9/common/Report.h"
#include "d3dx9/texture/ImageSource.h"
#include "d3dx9/texture/LoadBudget.h"
#include "d3dx9/texture/TextureFormats.h"
#include "d3dx9/texture/TextureLevels.h"

namespace platform::d3dx9 {

namespace {

// What the Ex calls take beyond the source and the output.
struct Request {
    // Sizes and levels as the caller gave them, with D3DX_DEFAULT and its kin still in place;
    // sizeFrom and levelsFor turn them into numbers once the source is read. A cube takes its side
    // from width and ignores height and depth; a 2D texture ignores depth.
    UINT width, height, depth, levels;
    DWORD usage;
    D3DFORMAT format;
    D3DPOOL pool;
    // mipFilter carries two things: the filter for making levels and, in its upper bits, how many
    // top levels of a .dds file to skip.
    DWORD filter, mipFilter;
    // 0 means no key, so fully transparent black cannot be one.
    D3DCOLOR colorKey;
};

// The special values stand for the file's size as it is, with no rounding to a power of two: a
// file 300 wide stays 300 for D3DX_DEFAULT as for D3DX_DEFAULT_NONPOW2, while a request of 256
// gives 256.
UINT sizeFrom(UINT requested, UINT fromFile) {
    return requested == 0 || requested == D3DX_DEFAULT || requested == D3DX_DEFAULT_NONPOW2 ||
                   requested == D3DX_FROM_FILE
               ? fromFile
               : requested;
}

UINT skippedLevels(const Request& r, const ImageSource& source) {
    // D3DX_DEFAULT has all its bits set and would read as a skip of 31, so it is told apart first.
    const UINT skip = r.mipFilter == D3DX_DEFAULT ? 0 : (r.mipFilter >> D3DX_SKIP_DDS_MIP_LEVELS_SHIFT) & 0x1f;
    // One level remains whatever is asked: a skip of 6 in a file of 4 levels becomes 3, and an
    // image file, with its one level, gives 0. The subtraction relies on levelCount() being at
    // least 1.
    return std::min(skip, source.levelCount() - 1);
}

// Settles the format wanted before the device has its say: the caller's, or where that is left
// open a .dds file's own, or a 32-bit one for a decoded image. createWithFallbacks may still move
// on from what supportedFormat returns.
D3DFORMAT formatFor(IDirect3DDevice9* device, const Request& r, const ImageSource& source, D3DRESOURCETYPE type) {
    D3DFORMAT format = r.format;
    if (format == D3DFMT_UNKNOWN || format == D3DFMT_FROM_FILE) {
        format = source.info().ImageFileFormat == D3DXIFF_DDS ? source.info().Format
                 : source.hasAlpha()                          ? D3DFMT_A8R8G8B8
                                                              : D3DFMT_X8R8G8B8;
        // Applies to a format chosen here; one the caller named is kept even with a key. An R5G6B5
        // .dds loaded with a key thus becomes A8R8G8B8.
        if (r.colorKey != 0 && !formatHasAlpha(format)) {
            format = D3DFMT_A8R8G8B8;  // keyed pixels need somewhere to be transparent
        }
    }
    return supportedFormat(device, format, r.usage, type);
}

// A result of 0 stands for the whole chain, both to the device's create calls and to LoadShape.
// For D3DX_FROM_FILE the skipped levels come off the count: 10 levels with a skip of 2 leave 8.
// That cannot reach 0 by accident, as skippedLevels leaves one level at least.
UINT levelsFor(const Request& r, const ImageSource& source, UINT skip) {
    if (r.levels == D3DX_FROM_FILE) {
        return source.levelCount() - skip;
    }
    return r.levels == D3DX_DEFAULT ? 0 : r.levels;
}

// Why the levels could not be written: the file's pixels turned out damaged
// or cut short when they were decoded (the file and why first, as for a file
// refused at once), or the device refused them.
std::string levelsFailed(const char* what, const ImageSource& source) {
    return source.error().empty() ? std::string(what) : source.error() + "; " + what;
}

// Creates with the format, or with its fallbacks when the device refuses it.
template <typename Create>
HRESULT createWithFallbacks(D3DFORMAT format, Create create) {
    // create may run several times, once for a format, so it must leave nothing behind when it
    // fails. The result returned is that of the last format tried.
    HRESULT result = create(format);
    // The fallback asked for is that of the format just refused, not of the first one, so the
    // formats form a chain that has to end in D3DFMT_UNKNOWN.
    for (D3DFORMAT next = fallbackFormat(format); FAILED(result) && next != D3DFMT_UNKNOWN;
         next = fallbackFormat(next)) {
        result = create(next);
    }
    return result;
}

// The same, for a load of that shape (its format left to the fallbacks)
// within the budget: a format whose load would take more is not tried, and
// refusal says why when that was the last one.
template <typename Create>
HRESULT createWithinBudget(D3DFORMAT format, const ImageSource& source, UINT skip, D3DCOLOR colorKey, LoadShape shape,
                           std::string& refusal, Create create) {
    // E_OUTOFMEMORY counts as a refusal to createWithFallbacks, which moves on to the next format.
    // refusal is written anew at each try: if the first format is over budget and the second is
    // refused by the device, it ends up empty and notCreated names the device as the cause.
    return createWithFallbacks(format, [&](D3DFORMAT f) {
        // shape is this function's own copy, so the caller's stays without a format.
        shape.format = f;
        refusal = overBudget(source, skip, shape, colorKey);
        return refusal.empty() ? create(f) : E_OUTOFMEMORY;
    });
}

std::string notCreated(const std::string& refusal, const char* what) {
    return refusal.empty() ? std::string("the device cannot create the ") + what : refusal;
}

// The three makers share this path: settle skip, sizes and level count from the file's shape,
// create within the budget, then let fillLevels write through a LevelWriter. The source has to be
// read already. *out is set after the last step that can fail, so a failed call leaves the null
// that fromFile or fromMemory put there.
HRESULT makeTexture(const char* call, IDirect3DDevice9* device, const ImageSource& source, const Request& r,
                    IDirect3DTexture9** out) {
    const UINT skip = skippedLevels(r, source);
    // Default sizes come from the first level kept, not from the file's top: a 1024 x 1024 file
    // with a skip of 1 makes a texture of 512 x 512.
    const PixelView top = source.shape(0, skip);
    const UINT width = sizeFrom(r.width, top.width), height = sizeFrom(r.height, top.height);
    const UINT levelCount = levelsFor(r, source, skip);
    IDirect3DTexture9* texture = nullptr;
    std::string refusal;
    // The budget is checked inside, before each CreateTexture, so a load that is too large ends
    // with no texture made and a waiting PNG or JPEG still undecoded.
    HRESULT result = createWithinBudget(
        formatFor(device, r, source, D3DRTYPE_TEXTURE), source, skip, r.colorKey,
        LoadShape{D3DFMT_UNKNOWN, width, height, 1, levelCount, 1}, refusal, [&](D3DFORMAT f) {
            return device->CreateTexture(width, height, levelCount, r.usage, f, r.pool, &texture, nullptr);
        });
    if (FAILED(result)) {
        return reportFailure(call, result, notCreated(refusal, "texture"));
    }
    std::unique_ptr<LevelWriter> levels(textureLevels(texture));
    // Pixels left waiting by read() are decoded during this call, which is why a damaged file can
    // fail here although its header was accepted.
    result = fillLevels(*levels, source, 0, skip, r.filter, r.mipFilter, r.colorKey);
    if (FAILED(result)) {
        // The texture is not the caller's yet, so its one reference is dropped here.
        texture->Release();
        return reportFailure(call, result, levelsFailed("the texture's levels could not be written", source));
    }
    *out = texture;
    return D3D_OK;
}

HRESULT makeCube(const char* call, IDirect3DDevice9* device, const ImageSource& source, const Request& r,
                 IDirect3DCubeTexture9** out) {
    const UINT skip = skippedLevels(r, source);
    const PixelView top = source.shape(0, skip);
    // Cube faces are square, so an oblong image gives its longer side: 512 x 256 makes faces of
    // 512 x 512.
    const UINT side = sizeFrom(r.width, std::max(top.width, top.height));
    const UINT levelCount = levelsFor(r, source, skip);
    IDirect3DCubeTexture9* texture = nullptr;
    std::string refusal;
    // The 6 faces multiply the texture's own bytes in the budget, while the source image is
    // counted once. They also rule out the saving for decoding straight into the texture, which
    // matches the decoding into a buffer below.
    HRESULT result = createWithinBudget(
        formatFor(device, r, source, D3DRTYPE_CUBETEXTURE), source, skip, r.colorKey,
        LoadShape{D3DFMT_UNKNOWN, side, side, 1, levelCount, 6}, refusal, [&](D3DFORMAT f) {
            return device->CreateCubeTexture(side, levelCount, r.usage, f, r.pool, &texture, nullptr);
        });
    if (FAILED(result)) {
        return reportFailure(call, result, notCreated(refusal, "cube texture"));
    }
    // A plain image goes on all six faces, decoded once for them.
    source.view(0, 0);
    // The view() above has cleared headerOnly, so the faces read one decoded buffer. decodeInto()
    // would leave nothing behind for the next face. The first face that fails ends the loop.
    for (uint32_t face = 0; face < 6 && SUCCEEDED(result); ++face) {
        std::unique_ptr<LevelWriter> levels(cubeFaceLevels(texture, face));
        // A source without exactly six faces gives its face 0 to all of them.
        result = fillLevels(*levels, source, source.faceCount() == 6 ? face : 0, skip, r.filter, r.mipFilter,
                            r.colorKey);
    }
    if (FAILED(result)) {
        texture->Release();
        return reportFailure(call, result, levelsFailed("the cube texture's faces could not be written", source));
    }
    *out = texture;
    return D3D_OK;
}

// Works as makeTexture does, with depth added. An image file counts as one slice deep, so it makes
// a volume of depth 1 unless the caller asks for more.
HRESULT makeVolume(const char* call, IDirect3DDevice9* device, const ImageSource& source, const Request& r,
                   IDirect3DVolumeTexture9** out) {
    const UINT skip = skippedLevels(r, source);
    const PixelView top = source.shape(0, skip);
    const UINT width = sizeFrom(r.width, top.width), height = sizeFrom(r.height, top.height);
    const UINT depth = sizeFrom(r.depth, top.depth), levelCount = levelsFor(r, source, skip);
    IDirect3DVolumeTexture9* texture = nullptr;
    std::string refusal;
    // Depth halves along with width and height in the budget's count: 64 x 64 x 16 with the whole
    // chain has 7 levels, of depths 16, 8, 4, 2, 1, 1 and 1.
    HRESULT result = createWithinBudget(
        formatFor(device, r, source, D3DRTYPE_VOLUMETEXTURE), source, skip, r.colorKey,
        LoadShape{D3DFMT_UNKNOWN, width, height, depth, levelCount, 1}, refusal, [&](D3DFORMAT f) {
            return device->CreateVolumeTexture(width, height, depth, levelCount, r.usage, f, r.pool, &texture, nullptr);
        });
    if (FAILED(result)) {
        return reportFailure(call, result, notCreated(refusal, "volume texture"));
    }
    std::unique_ptr<LevelWriter> levels(volumeLevels(texture));
    result = fillLevels(*levels, source, 0, skip, r.filter, r.mipFilter, r.colorKey);
    if (FAILED(result)) {
        texture->Release();
        return reportFailure(call, result, levelsFailed("the volume texture's levels could not be written", source));
    }
    *out = texture;
    return D3D_OK;
}

// Reads the source from a file or from memory and hands it to make.
template <typename Out, typename Make>
HRESULT fromFile(const char* call, const char* name, IDirect3DDevice9* device, D3DXIMAGE_INFO* info, Out** out,
                 Make make) {
    // Cleared before the checks, so that on failure the caller holds null and not an old pointer.
    if (out != nullptr) {
        *out = nullptr;
    }
    if (device == nullptr || name == nullptr || out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // ImageSource keeps a pointer into bytes and may decode from it as late as in make, so the
    // vector must live, unchanged, until make has returned.
    std::vector<uint8_t> bytes;
    if (!readFileBytes(name, bytes)) {
        // readFileBytes answers false alike for a missing file, a directory, an empty file and one
        // above the size limit, so they all come out as D3DERR_NOTFOUND.
        return reportFailure(call, D3DERR_NOTFOUND, std::string(name) + ": no such file, or not a plain file");
    }
    ImageSource source;
    HRESULT result = source.read(bytes.data(), bytes.size(), name);
    if (FAILED(result)) {
        // An error from read() has no file name in it, so it is put in front here; errors from
        // later decoding carry it already.
        return reportFailure(call, result, std::string(name) + ": " + source.error());
    }
    // Filled before the texture is made, so the caller has the file's details even when creation
    // fails.
    if (info != nullptr) {
        *info = source.info();
    }
    return make(call, device, source, out);
}

// The twin of fromFile for data already in memory. The caller's bytes are used where they lie,
// without a copy, so they have to stay valid and unchanged until this returns.
template <typename Out, typename Make>
HRESULT fromMemory(const char* call, const void* data, UINT size, IDirect3DDevice9* device, D3DXIMAGE_INFO* info,
                   Out** out, Make make) {
    if (out != nullptr) {
        *out = nullptr;
    }
    if (device == nullptr || data == nullptr || size == 0 || out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    ImageSource source;
    // Without a name, TGA data has to be recognised with no hint, and later messages name no file.
    HRESULT result = source.read(static_cast<const uint8_t*>(data), size, nullptr);
    if (FAILED(result)) {
        return reportFailure(call, result, source.error());
    }
    if (info != nullptr) {
        *info = source.info();
    }
    return make(call, device, source, out);
}

// This and the two below fit a maker to the call that fromFile and fromMemory make. The lambda
// holds a copy of the request, as it is returned and may outlive what r refers to.
auto texture2D(const Request& r) {
    return [r](const char* call, IDirect3DDevice9* d, const ImageSource& s, IDirect3DTexture9** out) {
        return makeTexture(call, d, s, r, out);
    };
}
auto cube(const Request& r) {
    return [r](const char* call, IDirect3DDevice9* d, const ImageSource& s, IDirect3DCubeTexture9** out) {
        return makeCube(call, d, s, r, out);
    };
}
auto volume(const Request& r) {
    return [r](const char* call, IDirect3DDevice9* d, const ImageSource& s, IDirect3DVolumeTexture9** out) {
        return makeVolume(call, d, s, r, out);
    };
}

// What the calls without Ex ask for: the file's size and format, the whole chain of levels, no
// skip, no key, the managed pool. One constant serves the three kinds, as a maker reads just the
// fields it needs.
constexpr Request kDefaults{D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_UNKNOWN,
                            D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0};

// Reads the data just as a load does. For a PNG or JPEG whose header can be read alone, damage
// further on in the pixels goes unnoticed here. *info is written on success and otherwise left as
// it was.
HRESULT imageInfo(const char* call, const uint8_t* data, size_t size, const char* name, D3DXIMAGE_INFO* info) {
    ImageSource source;
    HRESULT result = source.read(data, size, name);
    if (FAILED(result)) {
        return reportFailure(call, result, (name ? std::string(name) + ": " : std::string()) + source.error());
    }
    *info = source.info();
    return D3D_OK;
}

HRESULT imageInfoFromFile(const char* call, const char* name, D3DXIMAGE_INFO* info) {
    if (name == nullptr || info == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<uint8_t> bytes;
    if (!readFileBytes(name, bytes)) {
        // A file that cannot be read gives the result alone, without the failure line that
        // fromFile writes.
        return D3DERR_NOTFOUND;
    }
    return imageInfo(call, bytes.data(), bytes.size(), name, info);
}

// Writes the source's first image into a surface that exists already. The order matters: the
// budget is asked from shapes alone, and view() decodes waiting pixels after it has agreed.
HRESULT surfaceFromSource(const char* call, IDirect3DSurface9* dest, const RECT* destRect, const ImageSource& source,
                          const RECT* srcRect, DWORD filter, D3DCOLOR colorKey) {
    D3DSURFACE_DESC desc{};
    if (FAILED(dest->GetDesc(&desc))) {
        return D3DERR_INVALIDCALL;
    }
    const RECT to = destRect != nullptr ? *destRect : RECT{0, 0, LONG(desc.Width), LONG(desc.Height)};
    // Faces 0 leaves the surface's own memory out of the sum, and 1 level means that no chain is
    // counted. The source counts whole even when srcRect picks a part of it. A rectangle turned
    // inside out counts as 0: left 40 and right 10 give -30, which as an unsigned number would be
    // over four billion.
    const std::string refusal =
        overBudget(source, 0, LoadShape{desc.Format, uint32_t(std::max<LONG>(0, to.right - to.left)),
                                        uint32_t(std::max<LONG>(0, to.bottom - to.top)), 1, 1, 0},
                   colorKey);
    if (!refusal.empty()) {
        return reportFailure(call, E_OUTOFMEMORY, refusal);
    }
    // view() gives null bits for damaged pixels; source.error() then holds the reason, which
    // levelsFailed puts first.
    HRESULT result = loadSurface(dest, destRect, source.view(0, 0), srcRect, filter, colorKey);
    return FAILED(result) ? reportFailure(call, result, levelsFailed("the image could not be written to the surface", source))
                          : result;
}

}  // namespace

}  // namespace platform::d3dx9

using namespace platform::d3dx9;

namespace {

// A 2D texture made from a file is told to whoever watches the files read.
HRESULT reported(LPCSTR file, IDirect3DTexture9** texture, HRESULT result) {
    // The load is an argument of this call, so it is over and *texture is final by now. After a
    // failure there is no texture to tell of.
    if (SUCCEEDED(result) && texture != nullptr && *texture != nullptr) {
        TarvineFileRead(file, *texture);
    }
    return result;
}

}  // namespace

// ---- Image information ----

TARVINE_PLATFORM_API HRESULT D3DXGetImageInfoFromFileA(LPCSTR srcFile, D3DXIMAGE_INFO* srcInfo) {
    return imageInfoFromFile("D3DXGetImageInfoFromFileA", srcFile, srcInfo);
}

TARVINE_PLATFORM_API HRESULT D3DXGetImageInfoFromFileW(LPCWSTR srcFile, D3DXIMAGE_INFO* srcInfo) {
    // The temporary string behind c_str() lives until the whole return expression is evaluated, so
    // the name holds through the call.
    return srcFile == nullptr ? D3DERR_INVALIDCALL
                              : imageInfoFromFile("D3DXGetImageInfoFromFileW", narrowName(srcFile).c_str(), srcInfo);
}

TARVINE_PLATFORM_API HRESULT D3DXGetImageInfoFromFileInMemory(LPCVOID srcData, UINT srcDataSize,
                                                              D3DXIMAGE_INFO* srcInfo) {
    if (srcData == nullptr || srcDataSize == 0 || srcInfo == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The null name leaves the message without a file in front and gives TGA detection no hint.
    return imageInfo("D3DXGetImageInfoFromFileInMemory", static_cast<const uint8_t*>(srcData), srcDataSize, nullptr,
                     srcInfo);
}

// ---- 2D textures ----

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT width,
                                                         UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                         D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                         IDirect3DTexture9** texture) {
    // The fields go in by position and several share a type, so their order has to match
    // Request's: width, height, depth, levels. The depth of 1 is a filler that makeTexture does
    // not read. The palette argument has no name and no effect.
    const Request r{width, height, 1, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    return reported(srcFile, texture,
                    fromFile("D3DXCreateTextureFromFileExA", srcFile, device, srcInfo, texture, texture2D(r)));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT width,
                                                         UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                         D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*,
                                                         IDirect3DTexture9** texture) {
    const Request r{width, height, 1, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    // Kept in a local so that the pointer from c_str() holds until fromFile returns.
    const std::string name = narrowName(srcFile);
    // A null srcFile is passed on as null, which fromFile answers with D3DERR_INVALIDCALL.
    return fromFile("D3DXCreateTextureFromFileExW", srcFile ? name.c_str() : nullptr, device, srcInfo, texture,
                    texture2D(r));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                       IDirect3DTexture9** texture) {
    return reported(srcFile, texture,
                    fromFile("D3DXCreateTextureFromFileA", srcFile, device, nullptr, texture, texture2D(kDefaults)));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile,
                                                       IDirect3DTexture9** texture) {
    const std::string name = narrowName(srcFile);
    return fromFile("D3DXCreateTextureFromFileW", srcFile ? name.c_str() : nullptr, device, nullptr, texture,
                    texture2D(kDefaults));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, LPCVOID srcData,
                                                                UINT srcDataSize, UINT width, UINT height,
                                                                UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                                D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                                D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                                PALETTEENTRY*, IDirect3DTexture9** texture) {
    // mipFilter is passed whole; skippedLevels takes the level skip out of it for .dds data in
    // memory just as for a file.
    const Request r{width, height, 1, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    return fromMemory("D3DXCreateTextureFromFileInMemoryEx", srcData, srcDataSize, device, srcInfo, texture,
                      texture2D(r));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID srcData,
                                                              UINT srcDataSize, IDirect3DTexture9** texture) {
    return fromMemory("D3DXCreateTextureFromFileInMemory", srcData, srcDataSize, device, nullptr, texture,
                      texture2D(kDefaults));
}

// ---- Cube textures ----

TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice9* device, LPCSTR srcFile, UINT size,
                                                             UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                             D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                             D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                             PALETTEENTRY*, IDirect3DCubeTexture9** cubeTexture) {
    // size fills both width and height, though makeCube reads width alone. 0 or D3DX_DEFAULT means
    // the longer side of the first level kept.
    const Request r{size, size, 1, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    return fromFile("D3DXCreateCubeTextureFromFileExA", srcFile, device, srcInfo, cubeTexture, cube(r));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileExW(IDirect3DDevice9* device, LPCWSTR srcFile, UINT size,
                                                             UINT mipLevels, DWORD usage, D3DFORMAT format,
                                                             D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                                             D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                                             PALETTEENTRY*, IDirect3DCubeTexture9** cubeTexture) {
    const Request r{size, size, 1, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    const std::string name = narrowName(srcFile);
    return fromFile("D3DXCreateCubeTextureFromFileExW", srcFile ? name.c_str() : nullptr, device, srcInfo,
                    cubeTexture, cube(r));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                           IDirect3DCubeTexture9** cubeTexture) {
    // With the defaults a 256 x 256 image gives six like faces of 256 x 256 with 9 levels each.
    return fromFile("D3DXCreateCubeTextureFromFileA", srcFile, device, nullptr, cubeTexture, cube(kDefaults));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile,
                                                           IDirect3DCubeTexture9** cubeTexture) {
    const std::string name = narrowName(srcFile);
    return fromFile("D3DXCreateCubeTextureFromFileW", srcFile ? name.c_str() : nullptr, device, nullptr,
                    cubeTexture, cube(kDefaults));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(
    IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize, UINT size, UINT mipLevels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
    PALETTEENTRY*, IDirect3DCubeTexture9** cubeTexture) {
    // A level count of 0 asks for the whole chain, D3DX_FROM_FILE for the levels the data hold,
    // less those skipped.
    const Request r{size, size, 1, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    return fromMemory("D3DXCreateCubeTextureFromFileInMemoryEx", srcData, srcDataSize, device, srcInfo, cubeTexture,
                      cube(r));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID srcData,
                                                                  UINT srcDataSize,
                                                                  IDirect3DCubeTexture9** cubeTexture) {
    return fromMemory("D3DXCreateCubeTextureFromFileInMemory", srcData, srcDataSize, device, nullptr, cubeTexture,
                      cube(kDefaults));
}

// ---- Volume textures ----

TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileExA(
    IDirect3DDevice9* device, LPCSTR srcFile, UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
    PALETTEENTRY*, IDirect3DVolumeTexture9** volumeTexture) {
    // Here depth is the caller's, and sizeFrom treats it like the other sides: 0 or D3DX_DEFAULT
    // takes the slices of the first level kept.
    const Request r{width, height, depth, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    return fromFile("D3DXCreateVolumeTextureFromFileExA", srcFile, device, srcInfo, volumeTexture, volume(r));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileExW(
    IDirect3DDevice9* device, LPCWSTR srcFile, UINT width, UINT height, UINT depth, UINT mipLevels, DWORD usage,
    D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
    PALETTEENTRY*, IDirect3DVolumeTexture9** volumeTexture) {
    const Request r{width, height, depth, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    const std::string name = narrowName(srcFile);
    return fromFile("D3DXCreateVolumeTextureFromFileExW", srcFile ? name.c_str() : nullptr, device, srcInfo,
                    volumeTexture, volume(r));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileA(IDirect3DDevice9* device, LPCSTR srcFile,
                                                             IDirect3DVolumeTexture9** volumeTexture) {
    // A .dds volume keeps its depth under kDefaults, whose depth is D3DX_DEFAULT; an image file
    // gives a single slice.
    return fromFile("D3DXCreateVolumeTextureFromFileA", srcFile, device, nullptr, volumeTexture, volume(kDefaults));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileW(IDirect3DDevice9* device, LPCWSTR srcFile,
                                                             IDirect3DVolumeTexture9** volumeTexture) {
    const std::string name = narrowName(srcFile);
    return fromFile("D3DXCreateVolumeTextureFromFileW", srcFile ? name.c_str() : nullptr, device, nullptr,
                    volumeTexture, volume(kDefaults));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileInMemoryEx(
    IDirect3DDevice9* device, LPCVOID srcData, UINT srcDataSize, UINT width, UINT height, UINT depth,
    UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
    D3DXIMAGE_INFO* srcInfo, PALETTEENTRY*, IDirect3DVolumeTexture9** volumeTexture) {
    // The three sides are settled separately: 64, 64 and D3DX_DEFAULT over a volume of 32 x 32 x 8
    // make one of 64 x 64 x 8.
    const Request r{width, height, depth, mipLevels, usage, format, pool, filter, mipFilter, colorKey};
    return fromMemory("D3DXCreateVolumeTextureFromFileInMemoryEx", srcData, srcDataSize, device, srcInfo,
                      volumeTexture, volume(r));
}

TARVINE_PLATFORM_API HRESULT D3DXCreateVolumeTextureFromFileInMemory(IDirect3DDevice9* device, LPCVOID srcData,
                                                                    UINT srcDataSize,
                                                                    IDirect3DVolumeTexture9** volumeTexture) {
    return fromMemory("D3DXCreateVolumeTextureFromFileInMemory", srcData, srcDataSize, device, nullptr,
                      volumeTexture, volume(kDefaults));
}

// ---- Surfaces ----

TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY*,
                                                      const RECT* destRect, LPCVOID srcMemory, D3DFORMAT srcFormat,
                                                      UINT srcPitch, const PALETTEENTRY*, const RECT* srcRect,
                                                      DWORD filter, D3DCOLOR colorKey) {
    if (destSurface == nullptr || srcMemory == nullptr || srcRect == nullptr) {
        return D3DERR_INVALIDCALL;  // the source's size is its rectangle: it cannot be left out
    }
    // A format that is known but not convertible passes this test and is left to loadSurface.
    if (layoutOf(srcFormat).bytes == 0) {
        return reportFailure("D3DXLoadSurfaceFromMemory", D3DERR_INVALIDCALL,
                             "source format " + std::to_string(uint32_t(srcFormat)) + " unknown");
    }
    // The rectangle is where the data lie: the memory starts at its top-left corner's row.
    PixelView view;
    view.format = srcFormat;
    // The view reaches from srcMemory to the rectangle's right and bottom edges, not just across
    // its size, since loadSurface gets srcRect as well: (8, 8, 24, 24) gives a view of 24 x 24, of
    // which the rectangle covers 16 x 16. A negative edge becomes 0 and not a huge unsigned
    // number.
    view.width = uint32_t(std::max<LONG>(0, srcRect->right));
    view.height = uint32_t(std::max<LONG>(0, srcRect->bottom));
    // For DXT formats this is the distance between rows of 4 x 4 blocks, as PixelView reads it.
    view.pitch = srcPitch;
    view.bits = static_cast<const uint8_t*>(srcMemory);
    HRESULT result = loadSurface(destSurface, destRect, view, srcRect, filter, colorKey);
    return FAILED(result) ? reportFailure("D3DXLoadSurfaceFromMemory", result, "conversion failed") : result;
}

TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* destSurface, const PALETTEENTRY*,
                                                       const RECT* destRect, IDirect3DSurface9* srcSurface,
                                                       const PALETTEENTRY*, const RECT* srcRect, DWORD filter,
                                                       D3DCOLOR colorKey) {
    if (destSurface == nullptr || srcSurface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Holds the bytes as well as the view of them, so it has to outlive loadSurface.
    SurfacePixels pixels;
    // The whole surface is read even when srcRect names a part of it; the part is picked out by
    // loadSurface.
    HRESULT result = readSurface(srcSurface, pixels);
    if (SUCCEEDED(result)) {
        result = loadSurface(destSurface, destRect, pixels.view, srcRect, filter, colorKey);
    }
    return FAILED(result) ? reportFailure("D3DXLoadSurfaceFromSurface", result, "conversion failed") : result;
}

TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromFileInMemory(IDirect3DSurface9* destSurface, const PALETTEENTRY*,
                                                            const RECT* destRect, LPCVOID srcData, UINT srcDataSize,
                                                            const RECT* srcRect, DWORD filter, D3DCOLOR colorKey,
                                                            D3DXIMAGE_INFO* srcInfo) {
    if (destSurface == nullptr || srcData == nullptr || srcDataSize == 0) {
        return D3DERR_INVALIDCALL;
    }
    ImageSource source;
    HRESULT result = source.read(static_cast<const uint8_t*>(srcData), srcDataSize, nullptr);
    if (FAILED(result)) {
        return reportFailure("D3DXLoadSurfaceFromFileInMemory", result, source.error());
    }
    // Set as soon as read() succeeds, so it stays filled when the surface cannot be written.
    if (srcInfo != nullptr) {
        *srcInfo = source.info();
    }
    return surfaceFromSource("D3DXLoadSurfaceFromFileInMemory", destSurface, destRect, source, srcRect, filter,
                             colorKey);
}

TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromFileA(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                                     const RECT* destRect, LPCSTR srcFile, const RECT* srcRect,
                                                     DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
    std::vector<uint8_t> bytes;
    if (destSurface == nullptr || srcFile == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (!readFileBytes(srcFile, bytes)) {
        return reportFailure("D3DXLoadSurfaceFromFileA", D3DERR_NOTFOUND, std::string(srcFile) + ": no such file");
    }
    // The rest is the in-memory call's work, so later failures are reported under its name. bytes
    // outlives the call, and the cast to UINT loses nothing because readFileBytes stops at 512
    // MiB.
    return D3DXLoadSurfaceFromFileInMemory(destSurface, destPalette, destRect, bytes.data(), UINT(bytes.size()),
                                           srcRect, filter, colorKey, srcInfo);
}

TARVINE_PLATFORM_API HRESULT D3DXLoadSurfaceFromFileW(IDirect3DSurface9* destSurface, const PALETTEENTRY* destPalette,
                                                     const RECT* destRect, LPCWSTR srcFile, const RECT* srcRect,
                                                     DWORD filter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo) {
    // Tested here because the name is converted before the next call could check it.
    if (srcFile == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    return D3DXLoadSurfaceFromFileA(destSurface, destPalette, destRect, narrowName(srcFile).c_str(), srcRect, filter,
                                    colorKey, srcInfo);
}

// ---- Left out ----

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromResourceA(IDirect3DDevice9*, HMODULE, LPCSTR,
                                                           IDirect3DTexture9** texture) {
    // The output is cleared though nothing is made, so a caller that tests the pointer instead of
    // the result sees null.
    if (texture != nullptr) {
        *texture = nullptr;
    }
    return notOffered("D3DXCreateTextureFromResourceA");
}

TARVINE_PLATFORM_API HRESULT D3DXCreateTextureFromResourceW(IDirect3DDevice9* device, HMODULE module, LPCWSTR,
                                                           IDirect3DTexture9** texture) {
    // The resource name is dropped, as the A call takes no notice of it; the call told as not
    // offered is therefore the A one.
    return D3DXCreateTextureFromResourceA(device, module, nullptr, texture);
}

TARVINE_PLATFORM_API HRESULT D3DXComputeNormalMap(IDirect3DTexture9*, IDirect3DTexture9*, const PALETTEENTRY*, DWORD,
                                                 DWORD, FLOAT) {
    return notOffered("D3DXComputeNormalMap");
}
