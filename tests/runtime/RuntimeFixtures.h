// Small fixtures for the runtime tests: effects and classes that write what
// happens to them into a journal, and a log sent to a file of its own.
#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "KernelInterface.h"
#include "common/testing.h"
#include "kernel/FrameTimer.h"
#include "shell/Log.h"

namespace runtime_test {

using Journal = std::vector<std::string>;

// Records every call as "<instance name>.<call>[ <argument>]".
class JournalEffect : public Effect {
public:
    explicit JournalEffect(Journal* journal, int* alive = nullptr) : journal(journal), alive(alive) {
        if (alive != nullptr) {
            ++*alive;
        }
    }
    ~JournalEffect() override {
        if (alive != nullptr) {
            --*alive;
        }
        note("destroyed");
    }
    void init() override { note("init"); }
    void deinit() override { note("deinit"); }
    void update(float step) override {
        steps.push_back(step);
        note("update", step);
        if (onUpdate) {
            onUpdate(this);
        }
    }
    void render() override {
        note("render");
        ++renders;
    }
    void resize(int32_t newWidth, int32_t newHeight) override {
        note("resize " + std::to_string(newWidth) + "x" + std::to_string(newHeight));
    }
    void mouseChanged(uint32_t buttons, uint32_t changed, MouseState* current, MouseState* previous) override {
        mouseCalls.push_back({buttons, changed, *current, *previous});
    }

    void note(const std::string& call, float argument) {
        char text[32];
        std::snprintf(text, sizeof text, " %g", static_cast<double>(argument));
        note(call + text);
    }
    void note(const std::string& call) {
        if (journal != nullptr) {
            journal->push_back(std::string(instanceName) + "." + call);
        }
    }

    struct MouseCall {
        uint32_t buttons;
        uint32_t changed;
        MouseState current;
        MouseState previous;
    };

    Journal* journal;
    int* alive;
    std::vector<float> steps;
    std::vector<MouseCall> mouseCalls;
    int renders = 0;
    std::function<void(JournalEffect*)> onUpdate;
};

class JournalClass : public EffectClass {
public:
    JournalClass(const char* name, Journal* journal, int* alive = nullptr) : name(name), journal(journal), alive(alive) {}
    const char* getName() override { return name; }
    Effect* create() override {
        ++created;
        return makesNothing ? nullptr : new JournalEffect(journal, alive);
    }
    void release(Effect* effect) override {
        if (journal != nullptr) {
            journal->push_back(std::string(name) + ".release " + effect->instanceName);
        }
        delete effect;
    }

    const char* name;
    Journal* journal;
    int* alive;
    bool makesNothing = false;
    int created = 0;
};

// GetTickCount under the test's control. Every call first advances the
// clock by `stride` milliseconds. Following a frame timer, the clock also
// never answers less than 14 ms after that timer's frame end, so a frame's
// busy wait ends at once, wherever else the tick count is read: a frame
// then lasts exactly max(14, what the test advanced) milliseconds.
class VirtualClock {
public:
    explicit VirtualClock(uint32_t start = 1000, uint32_t stride = 0) {
        now = start;
        VirtualClock::stride = stride;
        followed = nullptr;
        platform::testing::setTickSource(&read);
    }
    ~VirtualClock() {
        platform::testing::setTickSource(nullptr);
        followed = nullptr;
    }
    void set(uint32_t value) { now = value; }
    void advance(uint32_t milliseconds) { now += milliseconds; }
    void setStride(uint32_t value) { stride = value; }
    void follow(const FrameTimer* timer) { followed = timer; }
    uint32_t value() const { return now; }

private:
    static DWORD read() {
        now += stride;
        if (followed != nullptr && static_cast<uint32_t>(now - followed->frameEndMark()) < 14u) {
            now = followed->frameEndMark() + 14u;
        }
        return now;
    }
    static inline uint32_t now = 0;
    static inline uint32_t stride = 0;
    static inline const FrameTimer* followed = nullptr;
};

// Sends the one log to a file of the test's own and reads its lines back.
class LogCapture {
public:
    explicit LogCapture(const std::string& fileName) : fileName(fileName) {
        std::remove(fileName.c_str());
        getLog().setPrefixFlags(0);
        getLog().setFileName(fileName.c_str());
        getLog().setDestinations(Log::toFile);
        getLog().setEnabled(true);
    }
    ~LogCapture() {
        getLog().setEnabled(false);
        std::remove(fileName.c_str());
    }
    std::vector<std::string> lines() const {
        std::ifstream in(fileName, std::ios::binary);
        std::vector<std::string> result;
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            result.push_back(line);
        }
        return result;
    }

private:
    std::string fileName;
};

}  // namespace runtime_test
