// Work that follows a producer of rows on a thread of its own (platform-
// internal): each time enough more rows from the top are final, work runs
// over them there while the producer goes on writing the next ones. Where
// no thread can be started, work runs on the producer's thread instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace platform::d3dx9 {

class RowsAlongside {
public:
    // work(rows) is told how many rows from the top are final; it is called
    // with a growing count, never twice at once, never on the same count. batch is how many new rows
    // wake the thread, so that it does not wake for every few. Without
    // ownThread, work runs at each ready() on the producer's thread. first,
    // when given, runs on the thread before it follows the rows (and not at
    // all without one): work the producer need not wait for, in steps, each
    // call one step, true while there are more; it stops early when the
    // producer is done, so that finish waits for one step at most.
    RowsAlongside(std::function<void(uint32_t rows)> work, uint32_t batch, bool ownThread = true,
                  std::function<bool()> first = nullptr);
    // Stops without running work further (as abandon) if finish was not called.
    ~RowsAlongside();
    RowsAlongside(const RowsAlongside&) = delete;
    RowsAlongside& operator=(const RowsAlongside&) = delete;

    // Rows from the top that are final now.
    void ready(uint32_t rows);
    // The last count; returns once work has run over it (the thread's
    // share stops, and what it had not reached runs on the caller's thread).
    void finish(uint32_t rows);
    // Returns once the thread has stopped, leaving rows it had not reached.
    void abandon();

private:
    void run(uint32_t rows);
    void follow();
    void stop();

    std::function<void(uint32_t)> work;
    uint32_t batch;
    uint32_t done = 0;  // the rows work has run over: the thread's while it runs
    // The rows published, or kDone once the producer is done.
    std::atomic<uint32_t> state{0};
    // The count that wakes the thread while it waits.
    std::atomic<uint32_t> wanted{0};
    std::thread thread;
};

}  // namespace platform::d3dx9
