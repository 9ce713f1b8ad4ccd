/*
 * Loads a plain file's bytes and offers the images in them as PixelViews. read() sorts the data
 * first: views of a .dds file point straight into the caller's bytes, while another image is
 * either decoded at once or, where its header can be read alone, left until pixels are asked for.
 * Then view() decodes into a buffer of the source, or decodeInto() into rows of the caller's.
 * headerOnly records that the pixels are still owed; it, decoded and message change inside const
 * calls, so one source must not be used from two threads at once.
 */
#include "d3dx9/texture/ImageSource.h"

#include <sys/stat.h>

#include <cstdio>
#include <memory>

#include "d3dx9/texture/PixelFormat.h"

namespace platform::d3dx9 {

namespace {
// 512 x 1048576 = 536870912 bytes, which still fits a 32-bit long.
constexpr long kMaxFileBytes = 512L << 20;
}

bool readFileBytes(const char* name, std::vector<uint8_t>& bytes) {
    // Only a plain file: opening a pipe would hold the caller until a writer comes.
    struct stat status {};
    if (name == nullptr || stat(name, &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name, "rb"), std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return false;
    }
    // ftell gives -1 on failure, so the size <= 0 test below turns away that case along with an
    // empty file.
    long size = std::ftell(file.get());
    if (size <= 0 || size > kMaxFileBytes || std::fseek(file.get(), 0, SEEK_SET) != 0) {
        return false;
    }
    bytes.resize(size_t(size));
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

namespace {

constexpr const char* kDamaged = "not an image file of a format D3DX reads, or a damaged one";

std::string faultText(platform::d3d9::ImageFault fault) {
    const std::string text = platform::d3d9::describeFault(fault);
    return text.empty() ? kDamaged : text;
}

HRESULT faultResult(platform::d3d9::ImageFault fault) {
    return fault == platform::d3d9::ImageFault::TooLarge ? E_OUTOFMEMORY : D3DXERR_INVALIDDATA;
}

}  // namespace

HRESULT ImageSource::read(const uint8_t* bytes, size_t size, const char* name) {
    data = bytes;
    length = size;
    fileName = name != nullptr ? name : "";
    fromDds = isDds(bytes, size);
    if (fromDds) {
        if (!readDds(bytes, size, dds, message)) {
            return D3DXERR_INVALIDDATA;
        }
        const D3DRESOURCETYPE type = dds.kind == DdsKind::Cube     ? D3DRTYPE_CUBETEXTURE
                                     : dds.kind == DdsKind::Volume ? D3DRTYPE_VOLUMETEXTURE
                                                                   : D3DRTYPE_TEXTURE;
        description = D3DXIMAGE_INFO{dds.width, dds.height, dds.depth, dds.levelCount, dds.format, type, D3DXIFF_DDS};
        return D3D_OK;
    }
    headerOnly = platform::d3d9::readImageHeader(bytes, size, decoded);
    if (!headerOnly && !platform::d3d9::decodeImage(bytes, size, name, decoded)) {
        message = faultText(decoded.fault);
        return faultResult(decoded.fault);
    }
    // The format told here is the file's own, while the pixels are handed out in decodedFormat().
    description = D3DXIMAGE_INFO{decoded.width, decoded.height, 1,           1, decoded.sourceFormat,
                                 D3DRTYPE_TEXTURE, decoded.fileFormat};
    return D3D_OK;
}

bool ImageSource::hasAlpha() const { return fromDds ? layoutOf(dds.format).hasAlpha : decoded.hasAlpha; }

PixelView ImageSource::shape(uint32_t face, uint32_t level) const {
    PixelView v;
    if (fromDds) {
        const DdsLevel& l = dds.level(face, level);
        v.format = dds.format;
        v.width = l.width, v.height = l.height, v.depth = l.depth;
        v.pitch = l.pitch, v.slicePitch = l.slicePitch;
        return v;
    }
    v.format = decodedFormat();
    v.width = decoded.width, v.height = decoded.height;
    // Four bytes a pixel without padding: 300 x 200 gives a pitch of 1200 and a slicePitch of
    // 240000.
    v.pitch = size_t(decoded.width) * 4;
    v.slicePitch = v.pitch * decoded.height;
    return v;
}

PixelView ImageSource::view(uint32_t face, uint32_t level) const {
    PixelView v = shape(face, level);
    if (fromDds) {
        v.bits = data + dds.level(face, level).offset;
        return v;
    }
    if (headerOnly) {
        // Cleared before decoding, so that a failure is not tried again: later calls find bgra
        // empty and return null bits.
        headerOnly = false;
        const platform::d3d9::ImageFault fault =
            !decoded.allocate(decoded.width, decoded.height)
                ? decoded.fault
                : platform::d3d9::decodeImageInto(data, length, decoded, decoded.bgra.data(), size_t(decoded.width) * 4);
        if (fault != platform::d3d9::ImageFault::None) {
            // A partly filled buffer would pass for a good image, since emptiness is what marks
            // missing pixels below.
            decoded.bgra.clear();
            pixelsFailed(fault);
        }
    }
    v.bits = decoded.bgra.empty() ? nullptr : decoded.bgra.data();
    return v;
}

std::string ImageSource::named(const std::string& text) const {
    return fileName.empty() ? text : fileName + ": " + text;
}

// The message names the file itself, as the calls that made the texture from
// it know no name.
void ImageSource::pixelsFailed(platform::d3d9::ImageFault fault) const { message = named(faultText(fault)); }

// Success leaves headerOnly set, as decoded still has no pixels of its own: a view() afterwards
// decodes the data again. Without a header waiting it returns false and sets no message.
bool ImageSource::decodeInto(uint8_t* rows, size_t pitch, const platform::d3d9::RowsDone& rowsDone) const {
    if (!headerOnly) {
        return false;
    }
    const platform::d3d9::ImageFault fault = platform::d3d9::decodeImageInto(data, length, decoded, rows, pitch, rowsDone);
    if (fault != platform::d3d9::ImageFault::None) {
        headerOnly = false;  // a later view() finds the pixels missing
        pixelsFailed(fault);
        return false;
    }
    return true;
}

}  // namespace platform::d3dx9
