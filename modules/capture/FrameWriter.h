// FrameWriter: writes captured frames on a thread of its own, so that the
// write (to the encoder's pipe, or as a PNG file) leaves the frame loop. A
// few frame buffers go round: the frame loop fills a free one and submits
// it, the thread writes the oldest submitted one and frees it again. When
// none is free the frame loop waits for one, so memory stays bounded, no
// frame is allocated after the start, and the order is kept. The first
// frame the sink refuses stops the writing; the frames after it are
// dropped, and the frame loop learns of it at its next call.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvine::fx {

class FrameWriter {
public:
    // Writes frame `index` (counted from 0); false when it could not.
    using Sink = std::function<bool(uint32_t index, const uint8_t* frame, size_t size)>;

    FrameWriter() = default;
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;
    ~FrameWriter() { finish(); }

    // `buffers` frames of `frameBytes` each, written by `sink` in order.
    void start(size_t frameBytes, size_t buffers, Sink sink);
    bool running() const { return worker.joinable(); }
    // The buffer of the next frame, waiting until one is free; null once
    // the writing has stopped.
    uint8_t* next();
    // The buffer next() gave is filled: it is written in its turn.
    void submit();
    // Writes what was submitted and ends the thread.
    void finish();

    bool failed();
    // The frame the sink refused (once failed).
    uint32_t refusedFrame();
    // Frames the sink took.
    uint32_t written();

private:
    void run();

    std::vector<std::vector<uint8_t>> ring;
    Sink sink;
    std::thread worker;
    std::mutex lock;
    std::condition_variable changed;
    size_t oldest = 0;     // the slot written next
    size_t queued = 0;     // submitted and not yet written, the one being written included
    uint32_t done = 0;
    uint32_t refused = 0;
    bool stopping = false;
    bool failure = false;
};

}  // namespace tarvine::fx
