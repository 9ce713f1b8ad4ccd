// Little-endian reads from a buffer that never go past its end (platform-internal).
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform::d3d9 {

// Hands out bytes from a buffer it does not own, which must outlive both the cursor and the
// pointers take returns. The position never exceeds the size, and the bounds checks rely on that.
// A call that fails leaves the position where it was.
class ByteCursor {
public:
    ByteCursor(const uint8_t* data, size_t size) : data(data), size(size) {}

    // Compares with what is left instead of adding to the position, a sum that could wrap for a
    // huge count.
    bool has(size_t count) const { return count <= size - at; }
    size_t position() const { return at; }
    size_t remaining() const { return size - at; }
    bool seek(size_t offset) {
        if (offset > size) {
            return false;
        }
        at = offset;
        return true;
    }
    bool skip(size_t count) { return has(count) && seek(at + count); }
    // The next count bytes, or null when there are fewer.
    const uint8_t* take(size_t count) {
        if (!has(count)) {
            return nullptr;
        }
        const uint8_t* start = data + at;
        at += count;
        return start;
    }
    bool u8(uint32_t& value) { return read(value, 1); }
    bool u16(uint32_t& value) { return read(value, 2); }
    bool u32(uint32_t& value) { return read(value, 4); }

private:
    bool read(uint32_t& value, size_t bytes) {
        const uint8_t* p = take(bytes);
        if (p == nullptr) {
            return false;
        }
        value = 0;
        for (size_t i = 0; i < bytes; ++i) {
            // The first byte is the lowest: 0x42, 0x4d reads as 0x4d42.
            value |= uint32_t(p[i]) << (8 * i);
        }
        return true;
    }

    const uint8_t* data;
    size_t size;
    size_t at = 0;
};

}  // namespace platform::d3d9
