// Control: the kernel's control interface beside the table of sixty
// operations (declared in the SDK as KernelControl): demo time, speed, pause,
// the key log switch, the command line after the script name, releasing one
// effect, taking back registrations, key watchers and the exit status. The host exports the function that
// hands it out (TARVINE_KERNEL_CONTROL_ENTRY).
#pragma once

#include "KernelInterface.h"

class Kernel;

class Control final : public KernelControl {
public:
    static constexpr uint32_t version = 2;

    explicit Control(Kernel& kernel) : kernel(kernel) {}

    uint32_t getVersion() override { return version; }
    void setTime(float seconds) override;
    float getSpeed() override;
    void setSpeed(float speed) override;
    void setPaused(bool paused) override;
    bool isPaused() override;
    void setKeyLog(bool on) override;
    bool getKeyLog() override;
    uint32_t getArgumentCount() override;
    const char* getArgument(uint32_t index) override;
    float getFrameTime() override;
    int32_t releaseEffect(Effect* effect) override;
    ResourceLoader* getLoader(uint32_t index) override;
    uint32_t getKeyListenerCount() override;
    KeyListener* getKeyListener(uint32_t index) override;
    int32_t unregister(const void* registration) override;
    int32_t addKeyWatcher(KeyWatcher* watcher) override;
    int32_t setExitStatus(int32_t status) override;

private:
    Kernel& kernel;
};
