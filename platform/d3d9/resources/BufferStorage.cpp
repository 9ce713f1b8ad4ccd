/*
 * Keeps a buffer's bytes twice, in system memory for the application and in a GL buffer for draws.
 * lock() hands out a pointer into the copy and merges nested locks into one range with combined
 * flags; the last unlock(), or sendPending() before a draw, passes that range to upload().
 * upload() picks the GL path from the flags. The device is reached through the shared link, whose
 * device pointer may be null once the device has gone.
 */
#include "d3d9/resources/BufferStorage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "d3d9/device/Device.h"

namespace platform::d3d9 {

BufferStorage::BufferStorage(SharedDeviceLink deviceLink, UINT length, DWORD usage, D3DPOOL pool)
    : link(std::move(deviceLink)), size(length), usageFlags(usage), memoryPool(pool),
      bytes(new (std::nothrow) BYTE[length]()) {
    // Counted before anything can fail, because the destructor takes the count back even for a
    // buffer that never became valid.
    if (memoryPool == D3DPOOL_DEFAULT) {
        ++link->defaultPoolBuffers;
    }
    if (bytes == nullptr) {
        return;
    }
    // Clears errors left by earlier calls, so the check after glBufferData reports this allocation
    // alone.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &glName);
    glBindBuffer(GL_COPY_WRITE_BUFFER, glName);
    glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size), nullptr,
                 (usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &glName);
        glName = 0;
    }
}

BufferStorage::~BufferStorage() {
    if (memoryPool == D3DPOOL_DEFAULT) {
        --link->defaultPoolBuffers;
    }
    // Without the device its context has gone, and the GL name with it.
    if (glName != 0 && link->device != nullptr && link->device->makeCurrent()) {
        // GL may give the name to the next buffer: what the device bound goes with it.
        link->device->forgetVertexAttributes();
        glDeleteBuffers(1, &glName);
    }
}

HRESULT BufferStorage::lock(UINT offset, UINT lockSize, void** data, DWORD flags) {
    if (data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *data = nullptr;
    // Size 0 locks from the offset to the end.
    const uint64_t end = lockSize == 0 ? uint64_t(size) : uint64_t(offset) + lockSize;
    if (offset > size || end > size) {
        return D3DERR_INVALIDCALL;
    }
    if (lockCount == 0) {
        lockStart = offset;
        lockEnd = UINT(end);
        writes = discard = overwrites = false;
    } else {
        // Nested locks grow one covering range: 16..48 and then 64..80 gives 16..80. The gap is
        // sent too, from the copy, which holds its current bytes.
        lockStart = std::min(lockStart, offset);
        lockEnd = std::max(lockEnd, UINT(end));
    }
    ++lockCount;
    if ((flags & D3DLOCK_READONLY) == 0) {
        writes = true;
        // DISCARD counts only on dynamic buffers; elsewhere the lock is treated as an ordinary
        // write.
        discard = discard || ((flags & D3DLOCK_DISCARD) != 0 && (usageFlags & D3DUSAGE_DYNAMIC) != 0);
        // One writing lock without NOOVERWRITE is enough to rule out the unsynchronised path for
        // the whole range.
        overwrites = overwrites || (flags & D3DLOCK_NOOVERWRITE) == 0;
    }
    *data = bytes.get() + offset;
    return D3D_OK;
}

HRESULT BufferStorage::unlock() {
    if (lockCount == 0) {
        return D3DERR_INVALIDCALL;
    }
    if (--lockCount == 0 && writes) {
        upload();
    }
    return D3D_OK;
}

void BufferStorage::sendPending() {
    // Flags and range are left as they are, so the final unlock sends the range again with
    // whatever was written after this draw.
    if (lockCount > 0 && writes) {
        upload();
    }
}

void BufferStorage::upload() {
    ++version;
    if (lockEnd <= lockStart || link->device == nullptr || !link->device->makeCurrent()) {
        return;
    }
    const GLintptr start = GLintptr(lockStart);
    const GLsizeiptr count = GLsizeiptr(lockEnd - lockStart);
    glBindBuffer(GL_COPY_WRITE_BUFFER, glName);
    if (discard) {
        // Fresh storage: draws still reading the old contents keep theirs.
        const bool whole = count == GLsizeiptr(size);
        glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(size), whole ? bytes.get() : nullptr, GL_STREAM_DRAW);
        if (!whole) {
            glBufferSubData(GL_COPY_WRITE_BUFFER, start, count, bytes.get() + lockStart);
        }
        // The stream hint is right here because discard is set only for dynamic buffers.
        return;
    }
    if (!overwrites) {
        // The caller promised not to touch what queued draws read.
        void* mapped = glMapBufferRange(GL_COPY_WRITE_BUFFER, start, count,
                                        GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
        if (mapped != nullptr) {
            std::memcpy(mapped, bytes.get() + lockStart, size_t(count));
            glUnmapBuffer(GL_COPY_WRITE_BUFFER);
            return;
        }
    }
    // Reached for ordinary locks, and also when mapping fails. GL orders this write after the
    // draws already issued.
    glBufferSubData(GL_COPY_WRITE_BUFFER, start, count, bytes.get() + lockStart);
}

}  // namespace platform::d3d9
