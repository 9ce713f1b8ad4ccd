/*
 * Presents one image of a TextureStorage, picked by face and level, as a Direct3D surface; locks,
 * descriptions and attachments are answered from that storage. References take one of three paths.
 * An image of a texture passes them to the texture, an implicit surface counts them itself and
 * holds the device while its count is above 0, and a surface of its own uses ReferenceCounts.
 */
#include "d3d9/resources/Surface.h"

#include <utility>

#include "d3d9/device/ComRef.h"
#include "d3d9/device/Device.h"
#include "d3d9/device/NotImplemented.h"

namespace platform::d3d9 {

bool rectToBox(const RECT* rect, UINT width, UINT height, Box* box) {
    if (rect == nullptr) {
        *box = Box{0, 0, width, height, 0, 1};
        return true;
    }
    // Tested before the casts, where -1 would turn into 4294967295. An empty rectangle passes, and
    // the image's edges are not tested here: TextureStorage::lock puts the box through boxFits.
    if (rect->left < 0 || rect->top < 0 || rect->right < rect->left || rect->bottom < rect->top) {
        return false;
    }
    *box = Box{UINT(rect->left), UINT(rect->top), UINT(rect->right), UINT(rect->bottom), 0, 1};
    return true;
}

Surface::Surface(IDirect3DBaseTexture9* texture, TextureStorage& storage, UINT face, UINT level)
    : container(texture), store(&storage), faceIndex(face), levelIndex(level) {}

Surface::Surface(Device* device, std::unique_ptr<TextureStorage> storage, bool implicit)
    : implicitOwner(implicit ? device : nullptr), owned(std::move(storage)), store(owned.get()) {}

Surface::~Surface() = default;

void Surface::swapPixels(Surface& a, Surface& b) {
    // Both surfaces must own their storage. store is a plain pointer into owned, so it has to be
    // set again after the swap; counts, private data and priority stay with their surface.
    std::swap(a.owned, b.owned);
    a.store = a.owned.get();
    b.store = b.owned.get();
}

Surface* Surface::create(Device* device, const FormatInfo& format, UINT width, UINT height, DWORD usage, D3DPOOL pool,
                         bool implicit, HRESULT* result) {
    TextureStorage::Shape shape{GL_TEXTURE_2D, width, height, 1, 1};
    std::unique_ptr<TextureStorage> storage = TextureStorage::create(device, format, shape, usage, pool, result);
    if (storage == nullptr) {
        return nullptr;
    }
    if (implicit) {
        storage->markImplicit();
    }
    // A surface of its own starts with one application reference, the caller's. An implicit one
    // starts with implicitReferences at 0 and takes nothing from the device until its first
    // AddRef.
    return new Surface(device, std::move(storage), implicit);
}

HRESULT Surface::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == IID_IDirect3DSurface9) {
        AddRef();
        *object = static_cast<IDirect3DSurface9*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Surface::AddRef() {
    if (container != nullptr) {
        return container->AddRef();
    }
    if (implicitOwner != nullptr) {
        // Only the step from 0 to 1 takes a reference on the device; Release gives it back on the
        // step from 1 to 0.
        if (implicitReferences++ == 0) {
            implicitOwner->AddRef();
        }
        return implicitReferences;
    }
    return addReference();
}

ULONG Surface::Release() {
    if (container != nullptr) {
        return container->Release();
    }
    if (implicitOwner != nullptr) {
        // A release too many answers 0 rather than wrapping the unsigned count and releasing the
        // device again.
        if (implicitReferences == 0) {
            return 0;
        }
        // Kept in a local so that no member is read after the device's release.
        const ULONG left = --implicitReferences;
        if (left == 0) {
            implicitOwner->Release();  // may destroy the device, and this surface with it
        }
        return left;
    }
    return releaseReference();
}

// An image of a texture holds the whole texture, which owns its level surfaces. An implicit
// surface takes neither branch, as its life ends with destroyImplicit and not with a count.
void Surface::hold() {
    if (container != nullptr) {
        countsOf(container).holdInternally();
    } else if (implicitOwner == nullptr) {
        holdInternally();
    }
}

void Surface::letGo() {
    if (container != nullptr) {
        countsOf(container).releaseInternally();
    } else if (implicitOwner == nullptr) {
        releaseInternally();
    }
}

HRESULT Surface::GetDevice(IDirect3DDevice9** out) {
    // The owner is null once the storage has been orphaned.
    if (out == nullptr || owner() == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    owner()->AddRef();
    *out = owner();
    return D3D_OK;
}

HRESULT Surface::SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) {
    return privateData.set(guid, data, size, flags);
}
HRESULT Surface::GetPrivateData(REFGUID guid, void* data, DWORD* size) { return privateData.get(guid, data, size); }
HRESULT Surface::FreePrivateData(REFGUID guid) { return privateData.free(guid); }

DWORD Surface::SetPriority(DWORD value) {
    DWORD previous = priority;
    priority = value;
    return previous;
}
DWORD Surface::GetPriority() { return priority; }

HRESULT Surface::GetContainer(REFIID riid, void** out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = nullptr;
    if (container != nullptr) {
        return container->QueryInterface(riid, out);
    }
    // A surface of its own belongs to the device.
    return owner() != nullptr ? owner()->QueryInterface(riid, out) : D3DERR_INVALIDCALL;
}

HRESULT Surface::GetDesc(D3DSURFACE_DESC* desc) {
    if (desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Only these four usage flags are reported; others the storage was made with are left out.
    DWORD usage =
        store->usage() & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL | D3DUSAGE_DYNAMIC | D3DUSAGE_AUTOGENMIPMAP);
    *desc = D3DSURFACE_DESC{format().format, D3DRTYPE_SURFACE, usage, store->pool(), D3DMULTISAMPLE_NONE, 0,
                            width(),         height()};
    return D3D_OK;
}

HRESULT Surface::LockRect(D3DLOCKED_RECT* lockedRect, const RECT* rect, DWORD flags) {
    Box box;
    if (lockedRect == nullptr || !rectToBox(rect, width(), height(), &box)) {
        return D3DERR_INVALIDCALL;
    }
    BYTE* bits = nullptr;
    HRESULT result = store->lock(faceIndex, levelIndex, &box, flags, &bits);
    if (SUCCEEDED(result)) {
        // The pitch is the whole level's even when a part is locked, so adding it to pBits reaches
        // the same column one row further down.
        lockedRect->Pitch = INT(store->layout(levelIndex).rowPitch);
        lockedRect->pBits = bits;
    }
    return result;
}

HRESULT Surface::UnlockRect() { return store->unlock(faceIndex, levelIndex); }

HRESULT Surface::GetDC(HDC*) { return notImplemented("IDirect3DSurface9::GetDC"); }
HRESULT Surface::ReleaseDC(HDC) { return notImplemented("IDirect3DSurface9::ReleaseDC"); }

FramebufferCache::Attachment Surface::attachment() const {
    // Face 3 of a cube's level 2 gives level 2 and layer 3; other kinds give layer -1. The texture
    // name is read from the storage at each call, so it follows swapPixels.
    const bool cube = store->shape().kind == GL_TEXTURE_CUBE_MAP;
    return FramebufferCache::Attachment{store->glTexture(), GLint(levelIndex), cube ? GLint(faceIndex) : -1};
}

}  // namespace platform::d3d9
