// A read position over a file's bytes, for decoders that read through
// callbacks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "bass/Decoder.h"

namespace bass {

struct MemoryReader {
    const Bytes* data = nullptr;
    size_t position = 0;

    size_t read(void* out, size_t bytes) {
        size_t count = std::min(bytes, data->size() - position);
        std::memcpy(out, data->data() + position, count);
        position += count;
        return count;
    }

    // fseek's rules; -1 for a position outside the data.
    int64_t seek(int64_t offset, int whence) {
        int64_t base = whence == SEEK_CUR ? int64_t(position) : whence == SEEK_END ? int64_t(data->size()) : 0;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) {
            return -1;
        }
        int64_t target = base + offset;
        if (offset > int64_t(data->size()) || target < 0 || target > int64_t(data->size())) {
            return -1;
        }
        position = size_t(target);
        return target;
    }
};

}  // namespace bass
