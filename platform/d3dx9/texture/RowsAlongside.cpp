#include "d3dx9/texture/RowsAlongside.h"

#include <system_error>

namespace platform::d3dx9 {

namespace {
constexpr uint32_t kLast = 1u << 31;
constexpr uint32_t kAbandon = 1u << 30;
constexpr uint32_t kRows = kAbandon - 1;
}  // namespace

RowsAlongside::RowsAlongside(std::function<void(uint32_t)> work, uint32_t batch, bool ownThread)
    : work(std::move(work)), batch(batch > 0 ? batch : 1) {
    if (!ownThread) {
        return;
    }
    try {
        thread = std::thread([this] { follow(); });
    } catch (const std::system_error&) {
        // No thread to be had: ready() runs the work itself.
    }
}

RowsAlongside::~RowsAlongside() { abandon(); }

void RowsAlongside::follow() {
    uint32_t done = 0;
    for (;;) {
        const uint32_t now = state.load();
        const uint32_t rows = now & kRows;
        if ((now & kAbandon) != 0) {
            return;
        }
        if (rows > done) {
            work(rows);
            done = rows;
            continue;
        }
        if ((now & kLast) != 0) {
            return;
        }
        // Sleep until a batch more is ready or the producer is done. The
        // producer stores the rows before it reads wanted, and this thread
        // stores wanted before it reads the rows again (all sequentially
        // consistent), so one of the two sees the other's store.
        wanted.store(rows + batch);
        if (state.load() == now) {
            state.wait(now);
        }
    }
}

void RowsAlongside::ready(uint32_t rows) {
    if (!thread.joinable()) {
        work(rows);
        return;
    }
    state.store(rows & kRows);
    if ((rows & kRows) >= wanted.load()) {
        state.notify_one();
    }
}

void RowsAlongside::stop(uint32_t last) {
    state.store(last);
    state.notify_one();
    thread.join();
}

void RowsAlongside::finish(uint32_t rows) {
    if (thread.joinable()) {
        stop((rows & kRows) | kLast);
    } else {
        work(rows);
    }
}

void RowsAlongside::abandon() {
    if (thread.joinable()) {
        stop(kAbandon);
    }
}

}  // namespace platform::d3dx9
