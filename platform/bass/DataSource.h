// The bytes a decoder reads: a whole file (or a copy of the caller's
// memory) held in memory, or, for a long stream, the open file itself, read
// as the decoder asks. A cursor over either serves the decoders that read
// through callbacks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace bass {

using Bytes = std::vector<uint8_t>;

class DataSource {
public:
    DataSource() = default;
    DataSource(Bytes bytes) : memory_(std::move(bytes)), size_(memory_.size()) {}   // NOLINT: implicit on purpose
    // Takes over an open file's descriptor; its bytes from `offset` for `size`.
    static DataSource fromFile(int descriptor, uint64_t offset, uint64_t size);
    DataSource(DataSource&& other) noexcept;
    DataSource& operator=(DataSource&& other) noexcept;
    DataSource(const DataSource&) = delete;
    DataSource& operator=(const DataSource&) = delete;
    ~DataSource();

    uint64_t size() const { return size_; }
    bool inMemory() const { return descriptor_ < 0; }
    // The bytes themselves; only for a source held in memory.
    const Bytes& bytes() const { return memory_; }
    // Copies up to `count` bytes from `at` on; how many there were (fewer at
    // the end, or when the file cannot be read).
    size_t readAt(uint64_t at, void* out, size_t count) const;

private:
    Bytes memory_;
    int descriptor_ = -1;
    uint64_t offset_ = 0;
    uint64_t size_ = 0;
};

// A read position over a source, with fread's and fseek's rules.
struct SourceCursor {
    const DataSource* source = nullptr;
    uint64_t position = 0;

    size_t read(void* out, size_t bytes) {
        size_t count = source->readAt(position, out, bytes);
        position += count;
        return count;
    }

    // -1 for a position outside the data.
    int64_t seek(int64_t offset, int whence) {
        auto size = int64_t(source->size());
        int64_t base = whence == SEEK_CUR ? int64_t(position) : whence == SEEK_END ? size : 0;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
            return -1;
        }
        if (offset > size || offset < -size) {
            return -1;
        }
        int64_t target = base + offset;
        if (target < 0 || target > size) {
            return -1;
        }
        position = uint64_t(target);
        return target;
    }
};

}  // namespace bass
