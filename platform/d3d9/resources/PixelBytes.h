// A byte buffer for pixels (or file bytes) that are all about to be written:
// making room does not clear the bytes first (platform-internal).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace platform::d3d9 {

class PixelBytes {
public:
    PixelBytes() = default;
    explicit PixelBytes(size_t size) { allocate(size); }

    // Room for size bytes; earlier contents are not kept.
    void allocate(size_t size) {
        if (size > capacity) {
            bytes.reset(new uint8_t[size]);
            capacity = size;
        }
        length = size;
    }
    void clear() {
        bytes.reset();
        length = capacity = 0;
    }
    void swap(PixelBytes& other) noexcept {
        std::swap(bytes, other.bytes);
        std::swap(length, other.length);
        std::swap(capacity, other.capacity);
    }

    uint8_t* data() { return bytes.get(); }
    const uint8_t* data() const { return bytes.get(); }
    size_t size() const { return length; }
    bool empty() const { return length == 0; }
    uint8_t& operator[](size_t i) { return bytes[i]; }
    const uint8_t& operator[](size_t i) const { return bytes[i]; }

private:
    std::unique_ptr<uint8_t[]> bytes;
    size_t length = 0;
    size_t capacity = 0;
};

}  // namespace platform::d3d9
