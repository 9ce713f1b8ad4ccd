/*
 * Serves bytes from memory or an open descriptor through one bounded read, with a negative
 * descriptor marking the memory case. The object owns its descriptor and closes it on destruction
 * or when another source is moved in.
 */
#include "bass/DataSource.h"

#include <errno.h>
#include <unistd.h>

#include "FileCalls.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace bass {

DataSource DataSource::fromFile(int descriptor, uint64_t offset, uint64_t size) {
    DataSource source;
    source.descriptor_ = descriptor;
    source.offset_ = offset;
    source.size_ = size;
    return source;
}

// The source moved from is left with descriptor -1 and size 0, so it closes nothing and reads as
// empty.
DataSource::DataSource(DataSource&& other) noexcept
    : memory_(std::move(other.memory_)),
      descriptor_(std::exchange(other.descriptor_, -1)),
      offset_(other.offset_),
      size_(std::exchange(other.size_, 0)) {}

DataSource& DataSource::operator=(DataSource&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) close(descriptor_);
        memory_ = std::move(other.memory_);
        descriptor_ = std::exchange(other.descriptor_, -1);
        offset_ = other.offset_;
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

DataSource::~DataSource() {
    if (descriptor_ >= 0) close(descriptor_);
}

size_t DataSource::readAt(uint64_t at, void* out, size_t count) const {
    if (at >= size_) return 0;
    // Limits the read to this source's range, even where the file itself goes on beyond it.
    count = size_t(std::min<uint64_t>(count, size_ - at));
    if (descriptor_ < 0) {
        std::memcpy(out, memory_.data() + at, count);
        return count;
    }
    size_t done = 0;
    // A read may return less than asked, so it is repeated from where it stopped.
    while (done < count) {
        long long got = tarvine::portable::readAt(descriptor_, static_cast<uint8_t*>(out) + done, count - done,
                                                  offset_ + at + done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;   // the file shrank or cannot be read: the data ends here
        done += size_t(got);
    }
    return done;
}

}  // namespace bass
