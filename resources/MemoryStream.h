// MemoryStream: a whole data file in one buffer of exactly its size.
#pragma once

#include "KernelInterface.h"

class MemoryStream : public Stream {
public:
    // Reads the data file of `name` (see dataPathOf) whole, logging
    // "load[<path>]" first when a kernel exists. A missing, empty or
    // unreadable file, or a path too long to open, gives an empty stream.
    explicit MemoryStream(const char* name);
    // A stream over a copy of `count` bytes.
    MemoryStream(const void* bytes, uint32_t count);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Reads and writes touch only the bytes inside the buffer: a read past
    // the end zero-fills the rest of the destination, a write past the end
    // drops what does not fit. Either way the position moves by `count`.
    int32_t read(void* destination, uint32_t count) override;
    int32_t write(const void* source, uint32_t count) override;
    // Positions are not clamped; one outside the buffer reads as zeros.
    int32_t seek(int32_t offset, int32_t origin) override;
    uint32_t tell() override;
    uint32_t size() override;

    // The byte at the current position; null when the position lies past the end.
    const uint8_t* current() const;
    // Bytes between the position and the end (0 when at or past the end).
    uint32_t remaining() const { return position < dataSize ? dataSize - position : 0; }

private:
    uint8_t* buffer() const { return static_cast<uint8_t*>(handle); }
    void readFile(const char* path);
};
