/*
 * Wraps a C file handle in a stream that keeps its own 32-bit position beside the C library's.
 * Reads, writes and seeks advance both, tell answers from the stream's own, and size uses it to
 * find the way back. Without an open handle the operations do nothing and return 0, so a failed
 * open shows only in the printed message.
 */
#include "resources/FileStream.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace {

const char* modeText(int32_t mode) {
    switch (mode) {
        case FileStream::modeRead:
            return "rb";
        case FileStream::modeWrite:
            // Creates the file or empties an existing one, whereas "r+b" below keeps the contents
            // and fails when the file does not exist.
            return "wb";
        case FileStream::modeReadWrite:
            return "r+b";
        default:
            return nullptr;
    }
}

}  // namespace

FileStream::FileStream(const char* path, int32_t mode) {
    if (path == nullptr) {
        std::printf("Error: null filename\n");
        return;
    }
    // Only a plain file, or a new one: the C library would open a folder,
    // and a pipe would hold the run at its open.
    std::error_code ignored;
    const char* text = modeText(mode);
    // If the check itself fails, exists returns false and the decision is left to fopen.
    bool plain = !std::filesystem::exists(path, ignored) || std::filesystem::is_regular_file(path, ignored);
    if (text != nullptr && plain) {
        handle = std::fopen(path, text);
    }
    if (handle == nullptr) {
        std::printf("Error: file not found %s\n", path);
    }
}

FileStream::~FileStream() {
    if (handle != nullptr) {
        std::fclose(file());
    }
}

int32_t FileStream::read(void* destination, uint32_t count) {
    if (handle == nullptr) {
        return 0;
    }
    if (destination != nullptr) {
        (void)std::fread(destination, 1, count, file());
    } else {
        // With no destination the bytes are skipped instead of read.
        std::fseek(file(), static_cast<long>(count), SEEK_CUR);
    }
    position += count;   // the requested count, whatever came
    return 0;
}

int32_t FileStream::write(const void* source, uint32_t count) {
    if (handle == nullptr) {
        return 0;
    }
    if (source != nullptr) {
        (void)std::fwrite(source, 1, count, file());
    } else {
        std::fseek(file(), static_cast<long>(count), SEEK_CUR);
    }
    position += count;
    return 0;
}

int32_t FileStream::seek(int32_t offset, int32_t origin) {
    if (handle == nullptr) {
        return 0;
    }
    switch (origin) {
        case 0:
            position = static_cast<uint32_t>(offset);
            std::fseek(file(), offset, SEEK_SET);
            break;
        case 1:
            position += static_cast<uint32_t>(offset);
            std::fseek(file(), offset, SEEK_CUR);
            break;
        case 2:
            // Here the offset counts back from the end: in a file of 100 bytes, an offset of 10
            // leads to position 90. size() moves the file pointer, so the real seek comes after
            // it.
            position = size() - static_cast<uint32_t>(offset);
            std::fseek(file(), -static_cast<long>(offset), SEEK_END);
            break;
        default:
            break;
    }
    return 0;
}

uint32_t FileStream::tell() { return position; }

uint32_t FileStream::size() {
    if (handle == nullptr) {
        return 0;
    }
    std::fseek(file(), 0, SEEK_END);
    long length = std::ftell(file());
    // Measuring has left the file pointer at the end; this puts it back where the next read or
    // write expects it.
    std::fseek(file(), static_cast<long>(position), SEEK_SET);
    if (length < 0 || static_cast<unsigned long>(length) > UINT32_MAX) {
        return 0;
    }
    return static_cast<uint32_t>(length);
}
