// FileStream: a Stream over a file of the standard I/O library.
#pragma once

#include <cstdio>

#include "KernelInterface.h"

class FileStream : public Stream {
public:
    static constexpr int32_t modeRead = 1;        // an existing file, from its start
    static constexpr int32_t modeWrite = 2;       // created or truncated
    static constexpr int32_t modeReadWrite = 3;   // an existing file, kept as it is

    // Opens the file; prints the console error when none is open afterwards.
    FileStream(const char* path, int32_t mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Without a file these change nothing and answer 0. A null buffer skips
    // the count of bytes.
    int32_t read(void* destination, uint32_t count) override;
    int32_t write(const void* source, uint32_t count) override;
    int32_t seek(int32_t offset, int32_t origin) override;
    uint32_t tell() override;
    // The file's length, asked of the file each time; 0 without a file and
    // for a file too long for 32 bits.
    uint32_t size() override;

    bool isOpen() const { return handle != nullptr; }

private:
    FILE* file() const { return static_cast<FILE*>(handle); }
};
