// The memory of a vertex or index buffer: a GL buffer object and a copy of
// its bytes that Lock hands out. Unlock sends what was locked to GL the way
// the lock flags allow without waiting for draws still reading the buffer:
// DISCARD (dynamic buffers) gives GL fresh storage, NOOVERWRITE writes
// unsynchronised where no draw reads, other locks write in order with the
// draws. READONLY locks send nothing. Writes beyond the locked range but
// within the buffer land in the copy and do no harm (platform-internal).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <memory>

#include "d3d9.h"
#include "d3d9/device/DeviceLink.h"

namespace platform::d3d9 {

class BufferStorage {
public:
    // The GL buffer is made at once (the device's context is current);
    // check valid() afterwards.
    BufferStorage(SharedDeviceLink link, UINT length, DWORD usage, D3DPOOL pool);
    BufferStorage(const BufferStorage&) = delete;
    BufferStorage& operator=(const BufferStorage&) = delete;
    ~BufferStorage();

    bool valid() const { return bytes != nullptr && glName != 0; }
    HRESULT lock(UINT offset, UINT size, void** data, DWORD flags);
    HRESULT unlock();
    // Sends what the pending locks have written so far to GL (the locks stay).
    void sendPending();

    UINT length() const { return size; }
    DWORD usage() const { return usageFlags; }
    D3DPOOL pool() const { return memoryPool; }
    GLuint glBuffer() const { return glName; }
    const BYTE* data() const { return bytes.get(); }
    // Goes up whenever GL receives new bytes.
    uint64_t contentVersion() const { return version; }
    Device* owner() const { return link->device; }

private:
    void upload();

    SharedDeviceLink link;
    UINT size;
    DWORD usageFlags;
    D3DPOOL memoryPool;
    std::unique_ptr<BYTE[]> bytes;
    GLuint glName = 0;
    uint64_t version = 1;

    // The pending locks: how many, the range they cover, and how they were asked.
    UINT lockCount = 0;
    UINT lockStart = 0;
    UINT lockEnd = 0;
    bool writes = false;      // some lock was not READONLY
    bool discard = false;     // some lock had DISCARD on a dynamic buffer
    bool overwrites = false;  // some writing lock had no NOOVERWRITE
};

}  // namespace platform::d3d9
