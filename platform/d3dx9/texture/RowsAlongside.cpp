#include "d3dx9/texture/RowsAlongside.h"

#include <algorithm>
#include <system_error>

namespace platform::d3dx9 {

namespace {
constexpr uint32_t kDone = 1u << 31;  // the producer has finished or given up
}  // namespace

RowsAlongside::RowsAlongside(std::function<void(uint32_t)> work, uint32_t batch, bool ownThread,
                             std::function<bool()> first)
    : work(std::move(work)), batch(batch > 0 ? batch : 1) {
    if (!ownThread) {
        return;
    }
    try {
        thread = std::thread([this, first = std::move(first)] {
            while (first && (state.load() & kDone) == 0 && first()) {
            }
            follow();
        });
    } catch (const std::system_error&) {
        // No thread to be had: ready() runs the work itself.
    }
}

RowsAlongside::~RowsAlongside() { abandon(); }

void RowsAlongside::run(uint32_t rows) {
    if (rows > done) {
        work(rows);
        done = rows;
    }
}

void RowsAlongside::follow() {
    for (;;) {
        const uint32_t now = state.load();
        if ((now & kDone) != 0) {
            return;  // what is left, finish does on the producer's thread
        }
        if (now > done) {
            // A batch at a time, so that a producer that has finished waits
            // for one batch at most before it takes over.
            run(std::min(now, done + batch));
            continue;
        }
        // Sleep until a batch more is ready or the producer is done. The
        // producer stores the rows before it reads wanted, and this thread
        // stores wanted before it reads the rows again (all sequentially
        // consistent), so one of the two sees the other's store.
        wanted.store(now + batch);
        if (state.load() == now) {
            state.wait(now);
        }
    }
}

void RowsAlongside::ready(uint32_t rows) {
    if (!thread.joinable()) {
        run(rows);
        return;
    }
    state.store(rows & ~kDone);
    if (rows >= wanted.load()) {
        state.notify_one();
    }
}

void RowsAlongside::stop() {
    if (thread.joinable()) {
        state.store(kDone);
        state.notify_one();
        thread.join();
    }
}

void RowsAlongside::finish(uint32_t rows) {
    // The thread stops after its batch and the rest is done here: a thread
    // that was kept from running by other work on the machine then holds up
    // the producer by no more than that batch.
    stop();
    run(rows);
}

void RowsAlongside::abandon() { stop(); }

}  // namespace platform::d3dx9
