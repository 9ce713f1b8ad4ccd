#include "resources/MemoryStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FileCalls.h"
#include "PageMemory.h"
#include "resources/DataPath.h"
#include "resources/FileStream.h"
#include "shell/Run.h"

namespace {

// Buffers of this size and more come straight from the system's pages
// (platform/portable/PageMemory.h), handed out already zeroed as the read
// lands in them, so filling one costs a single copy. Smaller buffers come
// from the heap. The size alone says which, so the destructor needs nothing
// more than the buffer's size.
constexpr uint32_t mappedFrom = 2u << 20;

void* allocateBuffer(uint32_t count) {
    return count < mappedFrom ? std::malloc(count) : tarvine::portable::allocatePages(count);
}

void releaseBuffer(void* bytes, uint32_t count) {
    if (bytes == nullptr) {
        return;
    }
    if (count < mappedFrom) {
        std::free(bytes);
    } else {
        tarvine::portable::releasePages(bytes, count);
    }
}

// Reads up to `count` bytes from the start of the file; answers how many came.
uint32_t readFrom(int descriptor, uint8_t* destination, uint32_t count) {
    uint32_t done = 0;
    while (done < count) {
        long long got = tarvine::portable::readAt(descriptor, destination + done, count - done, done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        done += static_cast<uint32_t>(got);
    }
    return done;
}

}  // namespace

MemoryStream::MemoryStream(const char* name) {
    std::string path = dataPathOf(name);
    if (path.size() > maximumDataPathLength) {
        std::printf("Error: file not found %s\n", path.c_str());
        return;
    }
    if (kernelInterface != nullptr) {
        kernelInterface->log("load[%s]", path.c_str());
    }
    readFile(path.c_str());
}

MemoryStream::MemoryStream(const void* bytes, uint32_t count) {
    if (bytes == nullptr || count == 0) {
        return;
    }
    handle = allocateBuffer(count);
    if (handle == nullptr) {
        return;
    }
    std::memcpy(handle, bytes, count);
    dataSize = count;
}

MemoryStream::~MemoryStream() { releaseBuffer(handle, dataSize); }

// The whole file read straight into one buffer of exactly the size it had
// when opened. Bytes a file that shrinks under us no longer has read as
// zeros (a mapping's pages start zeroed; a heap buffer's tail is cleared).
void MemoryStream::readFile(const char* path) {
    FileStream file(path, FileStream::modeRead);
    uint32_t length = file.size();
    if (length == 0) {
        return;
    }
    handle = allocateBuffer(length);
    if (handle == nullptr) {
        std::printf("Error: out of memory %s\n", path);
        return;
    }
    dataSize = length;
    uint32_t got = readFrom(fileno(static_cast<FILE*>(file.handle)), buffer(), length);
    if (got < length) {
        std::memset(buffer() + got, 0, length - got);
    }
}

int32_t MemoryStream::read(void* destination, uint32_t count) {
    if (destination != nullptr) {
        uint32_t copied = std::min(count, remaining());
        if (copied > 0) {
            std::memcpy(destination, buffer() + position, copied);
        }
        std::memset(static_cast<uint8_t*>(destination) + copied, 0, count - copied);
    }
    position += count;
    return 0;
}

int32_t MemoryStream::write(const void* source, uint32_t count) {
    uint32_t copied = std::min(count, remaining());
    if (source != nullptr && copied > 0) {
        std::memcpy(buffer() + position, source, copied);
    }
    position += count;
    return 0;
}

int32_t MemoryStream::seek(int32_t offset, int32_t origin) {
    switch (origin) {
        case 0:
            position = static_cast<uint32_t>(offset);
            break;
        case 1:
            position += static_cast<uint32_t>(offset);
            break;
        case 2:
            position = dataSize - static_cast<uint32_t>(offset);
            break;
        default:
            break;
    }
    return 0;
}

uint32_t MemoryStream::tell() { return position; }

uint32_t MemoryStream::size() { return dataSize; }

const uint8_t* MemoryStream::current() const {
    if (handle == nullptr || position > dataSize) {
        return nullptr;
    }
    return buffer() + position;
}
