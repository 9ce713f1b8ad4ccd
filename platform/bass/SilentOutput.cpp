// The no-sound device: a thread that runs the mixer at real-time rate and
// throws the result away, so positions, levels and spectra behave as they do
// with a sound card.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "bass/Mixer.h"
#include "bass/Output.h"

namespace bass {
namespace {

class SilentOutput final : public Output {
public:
    SilentOutput(Mixer& mixer, unsigned rate)
        : mixer_(mixer),
          block_(std::chrono::duration_cast<Clock::duration>(
              std::chrono::duration<double>(double(kOutputBlockFrames) / rate))),
          buffer_(kOutputBlockFrames * 2),
          thread_([this] { run(); }) {}

    ~SilentOutput() override {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void pause(bool paused) override {
        {
            std::lock_guard lock(mutex_);
            paused_ = paused;
        }
        wake_.notify_all();
    }

private:
    void run() {
        // Longer stalls than this (a suspended machine) are skipped, not caught up.
        const auto maxLag = std::chrono::seconds(1);
        auto deadline = Clock::now();
        std::unique_lock lock(mutex_);
        while (!quit_) {
            if (paused_) {
                wake_.wait(lock, [this] { return quit_ || !paused_; });
                deadline = Clock::now();
                continue;
            }
            if (wake_.wait_until(lock, deadline, [this] { return quit_ || paused_; })) {
                continue;
            }
            // Mixing with the lock held makes pause() wait for a block under way.
            // A late block counts from when it was due, so positions catch up.
            mixer_.mix(buffer_.data(), kOutputBlockFrames, deadline);
            deadline += block_;
            if (Clock::now() - deadline > maxLag) {
                deadline = Clock::now();
            }
        }
    }

    Mixer& mixer_;
    const Clock::duration block_;
    std::vector<float> buffer_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool paused_ = false;
    bool quit_ = false;
    std::thread thread_;  // last: starts once everything above is ready
};

}  // namespace

std::unique_ptr<Output> openSilentOutput(Mixer& mixer, unsigned rate) {
    return std::make_unique<SilentOutput>(mixer, rate);
}

}  // namespace bass
