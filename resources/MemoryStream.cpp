#include "resources/MemoryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resources/DataPath.h"
#include "resources/FileStream.h"
#include "shell/Run.h"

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
    handle = std::malloc(count);
    if (handle == nullptr) {
        return;
    }
    std::memcpy(handle, bytes, count);
    dataSize = count;
}

MemoryStream::~MemoryStream() { std::free(handle); }

// One read of the whole file into one allocation of exactly its size. The
// buffer starts zeroed, so a file that shrinks under us reads as zeros.
void MemoryStream::readFile(const char* path) {
    FileStream file(path, FileStream::modeRead);
    uint32_t length = file.size();
    if (length == 0) {
        return;
    }
    handle = std::calloc(length, 1);
    if (handle == nullptr) {
        std::printf("Error: out of memory %s\n", path);
        return;
    }
    dataSize = length;
    uint32_t kept = file.tell();
    file.seek(0, 0);
    file.read(handle, length);
    file.seek(static_cast<int32_t>(kept), 0);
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
