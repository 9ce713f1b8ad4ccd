/*
 * Passes frame buffers from the frame loop to a worker thread through a ring, with one mutex and
 * one condition variable for both directions. next and submit belong to the frame loop, run hands
 * the oldest buffer to the sink, and finish lets the queue drain before it joins.
 */
#include "FrameWriter.h"

namespace tarvine::fx {

void FrameWriter::start(size_t frameBytes, size_t buffers, Sink frameSink) {
    // The former thread must be joined first: it uses the ring, and assigning to a joinable
    // std::thread terminates the program.
    finish();
    ring.assign(buffers > 0 ? buffers : 1, std::vector<uint8_t>(frameBytes, 0));
    sink = std::move(frameSink);
    oldest = queued = 0;
    done = refused = 0;
    stopping = failure = false;
    worker = std::thread([this] { run(); });
}

uint8_t* FrameWriter::next() {
    std::unique_lock<std::mutex> held(lock);
    changed.wait(held, [this] { return failure || queued < ring.size(); });
    if (failure || !running()) return nullptr;
    return ring[(oldest + queued) % ring.size()].data();
}

void FrameWriter::submit() {
    {
        std::lock_guard<std::mutex> held(lock);
        if (failure || queued >= ring.size()) return;
        ++queued;
    }
    changed.notify_all();
}

void FrameWriter::run() {
    std::unique_lock<std::mutex> held(lock);
    for (;;) {
        // Stopping alone does not end the loop; queued frames are written first.
        changed.wait(held, [this] { return queued > 0 || stopping; });
        if (queued == 0) return;
        std::vector<uint8_t>& frame = ring[oldest];
        uint32_t index = done;
        // The sink runs unlocked so the frame loop can fill other slots meanwhile. This slot still
        // counts in queued, so next() cannot hand it out.
        held.unlock();
        bool ok = sink(index, frame.data(), frame.size());
        held.lock();
        oldest = (oldest + 1) % ring.size();
        --queued;
        if (ok) {
            ++done;
        } else {
            failure = true;
            refused = index;
            queued = 0;   // what was waiting behind it is dropped
        }
        changed.notify_all();
        if (failure) return;
    }
}

void FrameWriter::finish() {
    if (!running()) return;
    {
        std::lock_guard<std::mutex> held(lock);
        stopping = true;
    }
    changed.notify_all();
    worker.join();
}

bool FrameWriter::failed() {
    std::lock_guard<std::mutex> held(lock);
    return failure;
}

uint32_t FrameWriter::refusedFrame() {
    std::lock_guard<std::mutex> held(lock);
    return refused;
}

uint32_t FrameWriter::written() {
    std::lock_guard<std::mutex> held(lock);
    return done;
}

}  // namespace tarvine::fx
