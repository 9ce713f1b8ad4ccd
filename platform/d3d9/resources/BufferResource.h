// What vertex and index buffers share: the reference count, the resource
// calls (private data, priority) and Lock/Unlock over one BufferStorage
// (platform-internal).
#pragma once

#include <utility>

#include "d3d9.h"
#include "d3d9/device/Device.h"
#include "d3d9/resources/BufferStorage.h"
#include "d3d9/resources/PrivateData.h"
#include "d3d9/resources/ReferenceCounts.h"

namespace platform::d3d9 {

// Base for the concrete buffer interfaces: Interface is the COM interface to implement and
// kInterfaceId the one extra IID that QueryInterface accepts. Resource calls are answered from the
// members here, while locking goes straight to the BufferStorage.
template <typename Interface, const GUID& kInterfaceId>
class BufferResource : public Interface, public ReferenceCounts {
public:
    BufferResource(const BufferResource&) = delete;
    BufferResource& operator=(const BufferResource&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        if (riid == IID_IUnknown || riid == IID_IDirect3DResource9 || riid == kInterfaceId) {
            // The returned pointer carries its own reference, which the caller has to release.
            AddRef();
            *object = static_cast<Interface*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return addReference(); }
    ULONG Release() override { return releaseReference(); }

    HRESULT GetDevice(IDirect3DDevice9** out) override {
        // The owner becomes null once the device has gone, and a buffer can outlive it, so this is
        // checked before the device is touched.
        if (out == nullptr || store.owner() == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // The device is handed out with a reference added for the caller.
        store.owner()->AddRef();
        *out = store.owner();
        return D3D_OK;
    }
    HRESULT SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD flags) override {
        return privateData.set(guid, data, size, flags);
    }
    HRESULT GetPrivateData(REFGUID guid, void* data, DWORD* size) override { return privateData.get(guid, data, size); }
    HRESULT FreePrivateData(REFGUID guid) override { return privateData.free(guid); }
    // Returns the previous priority, as Direct3D specifies. The value is only stored and has no
    // effect on the buffer's memory.
    DWORD SetPriority(DWORD value) override { return std::exchange(priority, value); }
    DWORD GetPriority() override { return priority; }
    void PreLoad() override {}

    // Range checks, nesting and flags are handled by the storage; its result is passed on
    // unchanged.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) override {
        return store.lock(offset, size, data, flags);
    }
    HRESULT Unlock() override { return store.unlock(); }

    const BufferStorage& storage() const { return store; }
    // A draw while the buffer is locked reads what was written so far.
    void sendPendingWrites() { store.sendPending(); }

protected:
    // Construction can leave the storage without memory or without a GL buffer and reports nothing
    // itself, so the creator must check storage().valid() before handing the buffer out.
    BufferResource(SharedDeviceLink link, UINT length, DWORD usage, D3DPOOL pool)
        : store(std::move(link), length, usage, pool) {}
    // Protected, so a buffer cannot be deleted through this base from outside; its life is
    // governed by the reference count.
    ~BufferResource() override = default;

    BufferStorage store;

private:
    DWORD priority = 0;
    PrivateData privateData;
};

}  // namespace platform::d3d9
