// The frames of the worker's protocol over its socket (WorkerProtocol.h):
// the host's waits within a budget, the worker's blocking reads and writes.
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "d3dx9/shader/WorkerProtocol.h"

namespace platform::d3dx9::worker {

bool WaitBudget::waitFor(int fd, bool forWriting) {
    using namespace std::chrono;
    pollfd watched{fd, short(forWriting ? POLLOUT : POLLIN), 0};
    while (left_.count() > 0) {
        auto start = steady_clock::now();
        int ready = ::poll(&watched, 1, int(left_.count()));
        left_ -= std::max(duration_cast<milliseconds>(steady_clock::now() - start), milliseconds(ready == 0 ? 1 : 0));
        if (ready > 0) {
            return true;  // readable, writable, or the other end gone: the transfer tells which
        }
        if (ready < 0 && errno != EINTR) {
            return true;
        }
    }
    return false;
}

namespace {

// All of size bytes sent (or received). MSG_NOSIGNAL: a peer that has gone
// is an error here, never a SIGPIPE.
Transfer transferAll(int fd, char* data, size_t size, bool sending, WaitBudget* budget) {
    while (size > 0) {
        if (budget && !budget->waitFor(fd, sending)) {
            return Transfer::TimedOut;
        }
        ssize_t done = sending ? ::send(fd, data, size, MSG_NOSIGNAL) : ::recv(fd, data, size, 0);
        if (done < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (done <= 0) {
            return Transfer::Closed;
        }
        data += done;
        size -= size_t(done);
    }
    return Transfer::Done;
}

}  // namespace

Transfer writeFrame(int fd, FrameType type, const std::string& payload, WaitBudget* budget) {
    if (payload.size() > kMaxFrameBytes) {
        return Transfer::Malformed;
    }
    uint32_t header[2] = {uint32_t(type), uint32_t(payload.size())};
    std::string frame(reinterpret_cast<const char*>(header), sizeof header);
    frame += payload;
    return transferAll(fd, frame.data(), frame.size(), true, budget);
}

Transfer readFrame(int fd, FrameType& type, std::string& payload, WaitBudget* budget) {
    uint32_t header[2] = {0, 0};
    Transfer got = transferAll(fd, reinterpret_cast<char*>(header), sizeof header, false, budget);
    if (got != Transfer::Done) {
        return got;
    }
    if (header[1] > kMaxFrameBytes) {
        return Transfer::Malformed;
    }
    type = FrameType(header[0]);
    payload.resize(header[1]);
    return transferAll(fd, payload.data(), payload.size(), false, budget);
}

}  // namespace platform::d3dx9::worker
