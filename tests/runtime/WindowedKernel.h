// A kernel with a real window and device (offscreen), sound on the no-sound
// device, the virtual clock, and a private working folder for keylog.txt.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "kernel/Kernel.h"
#include "runtime/RuntimeFixtures.h"
#include "windows.h"

namespace runtime_test {

// Packs two values as a window message does, low word first. The masks keep a negative value
// inside its own half: (-1, 2) becomes 0x0002FFFF.
inline LPARAM pointParameter(int32_t low, int32_t high) {
    return static_cast<LPARAM>((static_cast<uint32_t>(high & 0xFFFF) << 16) | static_cast<uint32_t>(low & 0xFFFF));
}

inline KernelOptions fixedRate(int32_t rate) {
    KernelOptions options{};
    options.fixedFrameRate = rate;
    return options;
}

// Removes messages without dispatching them, so what one test leaves in the queue never reaches a
// window procedure in the next.
inline void drainMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

class WindowedKernel : public ::testing::Test {
protected:
    static constexpr int32_t clientWidth = 64;
    static constexpr int32_t clientHeight = 48;

    void SetUp() override {
        previousFolder = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "tarvine-runtime-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
        // call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        // The kernel writes keylog.txt relative to the working folder, so this keeps one test's
        // log away from another's.
        std::filesystem::current_path(folder);
        drainMessages();
        clock.follow(kernel->frameTimer);
    }

    void TearDown() override {
        // A test may already have destroyed the kernel itself.
        if (kernel) {
            kernel->close();
            kernel.reset();
        }
        drainMessages();
        // Step out of the folder before deleting it, or the process would be left in a working
        // folder that no longer exists.
        std::filesystem::current_path(previousFolder);
        std::filesystem::remove_all(folder);
    }

    // Window, device and sound, with these options; the fire class registered.
    void start(KernelOptions options = {}) {
        // Followed again here in case the test replaced the kernel after SetUp; the clock would
        // otherwise hold the old kernel's timer.
        clock.follow(kernel->frameTimer);
        static int windows = 0;
        DisplaySettings settings{};
        std::snprintf(settings.title, sizeof settings.title, "runtime test %d", ++windows);
        settings.width = clientWidth;
        settings.height = clientHeight;
        modules->initialise(&settings, &options);
        modules->addEffectClass(&fire);
        // A failed ASSERT returns from start() only; the calling test goes on.
        ASSERT_NE(modules->getDevice(), nullptr);
        ASSERT_NE(kernel->windowHandle, nullptr);
    }

    // A banked effect of the fire class.
    JournalEffect* banked(const char* name, uint32_t bank = 0) {
        // The cast holds because the fire class creates nothing but JournalEffects.
        auto* effect = static_cast<JournalEffect*>(modules->createEffect("fire", name));
        modules->addToBank(effect, bank);
        return effect;
    }

    void post(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
        ASSERT_TRUE(PostMessageA(kernel->windowHandle, message, wParam, lParam));
    }

    std::string readFile(const char* name) const {
        std::ifstream in(folder / name, std::ios::binary);
        std::stringstream contents;
        contents << in.rdbuf();
        return contents.str();
    }

    // Declared first so that the kernel is built under the virtual clock. Members are destroyed in
    // reverse, so the clock, the journal and the fire class all outlast the kernel that uses them.
    VirtualClock clock{1000};   // follows the kernel's frames: 14 ms each unless advanced
    Journal journal;
    JournalClass fire{"fire", &journal};
    std::unique_ptr<Kernel> kernel = std::make_unique<Kernel>();
    KernelInterface* modules = kernel.get();
    std::filesystem::path folder;
    std::filesystem::path previousFolder;
};

}  // namespace runtime_test
