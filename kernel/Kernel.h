// Kernel: the one central object. It is the application window, the device
// window and the module host at once, and implements KernelInterface for
// the modules. Its operations live in one file per concern:
//   Kernel.cpp              construction and teardown
//   InterfaceOperations.cpp object list, reserved operations, render delegate, log, sizes
//   ModuleLoader.cpp        loadLibrary and unloading
//   EffectOperations.cpp    effect classes, effects and banks
//   FrameLoop.cpp           frame, drawing step, runEffect, getTime
//   InputRouting.cpp        keys, key listeners, mouse, resize
//   Initialise.cpp          initialise and sound
//   ResourceOperations.cpp  textures, loaders, cameras, scenes
#pragma once

#include <cstdint>
#include <vector>

#include "KernelInterface.h"
#include "kernel/FrameTimer.h"
#include "kernel/ModuleCopies.h"
#include "kernel/ModuleGuard.h"
#include "window/DeviceWindow.h"

class Control;
class Module;
class ResourceStore;

class Kernel : public DeviceWindow, public KernelInterface {
public:
    static constexpr uint32_t maximumEffects = 128;
    static constexpr uint32_t bankCount = 4;
    static constexpr uint32_t maximumBankEntries = 128;
    static constexpr uint32_t maximumModules = 32;

    Kernel();
    ~Kernel() override;

    // Event table overrides.
    bool onFrame() override;
    void onResize(int32_t width, int32_t height) override;
    void onKey(int32_t virtualKey, int32_t keyDown) override;
    void onMouseMove(int32_t screenX, int32_t screenY) override;
    void onButtonUp(int32_t button) override;
    void onButtonDown(int32_t button) override;
    void onWheel(int32_t delta) override;

    // KernelInterface.
    int32_t callRenderDelegate(uintptr_t item) override;
    bool getFrameFlag() override;
    float getTime() override;
    float getWidth() override;
    float getHeight() override;
    uint32_t getModuleCount() override;
    uint32_t getEffectCount() override;
    Effect* findEffect(const char* name) override;
    Effect* getEffect(uint32_t index) override;
    Resource* loadResource(const char* fileName) override;
    Texture* loadTexture(const char* name) override;
    Texture* createTexture(int32_t width, int32_t height, int32_t unused, bool renderTarget,
                           const char* name) override;
    Camera* createCamera(const char* name) override;
    void* getObject(uint32_t index) override;
    Camera* getCamera(const char* name) override;
    void keyEvent(int32_t virtualKey, int32_t keyDown) override;
    Effect* createEffect(const char* className, const char* name) override;
    void releaseEffects() override;
    void clearBank(uint32_t bank) override;
    int32_t addToBank(Effect* effect, uint32_t bank) override;
    int32_t setDelegateItem(uintptr_t item) override;
    int32_t setLoadingEffect(Effect* effect) override;
    void runEffect(Effect* effect) override;
    int32_t setCurrentBank(int32_t bank) override;
    int32_t getCurrentBank() override;
    int32_t loadLibrary(const char* path) override;
    const char* getTempName() override;
    void reserved27(uintptr_t) override;
    int32_t initialise(DisplaySettings* settings, KernelOptions* options) override;
    void loadEffects() override;
    int32_t frame() override;
    void reserved31() override;
    void close() override;
    void log(const char* format, ...) override TARVINE_PRINTF_FORMAT(2, 3);
    uint32_t getLoaderCount() override;
    uint32_t getEffectClassCount() override;
    EffectClass* getEffectClass(uint32_t index) override;
    int32_t addObject(void* object) override;
    int32_t reserved38(uintptr_t) override;
    uint32_t getObjectCount() override;
    int32_t loadScene(const char* name, uintptr_t unused, Scene** out) override;
    int32_t registerLoader(ResourceLoader* loader) override;
    int32_t addEffectClass(EffectClass* effectClass) override;
    int32_t releaseScene(Scene* scene) override;
    int32_t reserved44(uintptr_t) override;
    int32_t reserved45(uintptr_t) override;
    int32_t addKeyListener(KeyListener* listener) override;
    int32_t setRenderDelegate(RenderDelegate* delegate) override;
    void reserved48(uintptr_t, uintptr_t, uintptr_t, uintptr_t) override;
    IDirect3DDevice9* getDevice() override;
    int32_t reserved50(uintptr_t) override;
    int32_t reserved51(uintptr_t) override;
    int32_t reserved52(uintptr_t) override;
    int32_t reserved53(uintptr_t) override;
    int32_t reserved54(uintptr_t) override;
    int32_t reserved55(uintptr_t) override;
    int32_t reserved56(uintptr_t) override;
    int32_t reserved57(uintptr_t) override;
    int32_t reserved58(uintptr_t) override;
    char* getScriptName() override;

    // Kernel state, in declaration order (see the table in Kernel.cpp's constructor).
    float frameStartTime;
    int32_t currentBank;
    bool frameFlag;
    uint32_t effectCount;
    Effect** effects;
    Effect* banks[bankCount][maximumBankEntries];
    uint32_t bankCounts[bankCount];
    ResourceStore* resourceStore;
    Effect* loadingEffect;
    uint32_t moduleCount;
    Module* modules[maximumModules];
    std::vector<ResourceLoader*> loaders;
    std::vector<EffectClass*> effectClasses;
    std::vector<KeyListener*> keyListeners;
    std::vector<Scene*> scenes;
    std::vector<void*> objects;
    RenderDelegate* renderDelegate;
    uintptr_t delegateItem;
    FrameTimer* frameTimer;
    float speed;
    float time;
    MouseState mouse;
    MouseState previousMouse;
    uint32_t buttons;
    bool mouseSeek;
    bool showFps;
    bool cursorVisible;
    bool keyLog;
    uint8_t reservedOption;
    int32_t fixedFrameRate;

    // Modules whose loadModule is still running: they will need a table entry too.
    uint32_t modulesLoading;

    // The control interface beside the table (Control.cpp), made when first asked for.
    KernelControl* getControl();
    int32_t releaseEffect(Effect* effect);   // one effect, as releaseEffects releases each
    bool paused = false;                     // frames draw with a step of 0
    std::vector<KeyWatcher*> keyWatchers;    // told of every key event (the control interface's)
    int32_t exitStatus = 0;                  // as the driver reported it
    bool lastLoadEntered = false;            // whether the latest loadLibrary entered its module in the table

private:
    // Calls into module code (ModuleGuard). An effect that throws is switched
    // off and never called again but to be released.
    template <typename Body>
    bool callEffect(Effect* effect, const char* operation, Body&& body) {
        if (moduleGuard.guardEffect(effect, operation, "the effect is switched off", body)) {
            return true;
        }
        effect->active = 0;
        moduleGuard.markFaulty(effect);
        return false;
    }
    bool isFaulty(const void* object) const { return moduleGuard.isFaulty(object); }
    // Runs a module's entry point of that name, if it exports one; false when it threw.
    bool runEntry(Module& module, const char* name, const char* consequence);
    // An effect class's name; null when it has none or its getName threw.
    const char* nameOf(EffectClass* effectClass);
    EffectClass* classOf(const Effect* effect);
    void deinitEffect(Effect* effect);
    void releaseTo(EffectClass* effectClass, const char* name, Effect* effect);
    Resource* loadWith(ResourceLoader* loader, const char* extension, const char* fileName);

    // Effects, banks and released effects (EffectOperations.cpp).
    bool wasReleased(const Effect* effect) const;
    void rememberReleased(Effect* effect);
    // Where a new effect goes: after the last position in use while the table
    // has room, then the first position a released effect left; maximumEffects when none is free.
    uint32_t freePlace() const;
    void forgetReleased(const Effect* effect);
    void removeFromBanks(const Effect* effect);
    void closeUpBanks();   // drops the places released effects left empty
    // Frame loop (FrameLoop.cpp).
    bool pumpMessages();
    void drawFrame(float step);
    void drawBanks(float scaled);
    inline void updateAndRender(Effect* effect, float step);   // defined in FrameLoop.cpp, its only user
    void waitForFrameEnd();
    // Input (InputRouting.cpp).
    void tellEffectsOfMouse(uint32_t changed);
    void writeKeyLog(char trigger);
    void tellKeyWatchers(int32_t virtualKey, int32_t keyDown);

    // Addresses of the latest effects released (oldest first), so that
    // runEffect and the bank loop never touch one again; an address leaves
    // the list when createEffect, addToBank or setLoadingEffect is handed it
    // anew, or when it is the oldest and a newer one needs the room.
    Effect* releasedEffects[maximumEffects] = {};
    uint32_t releasedEffectCount = 0;
    uint32_t releaseRounds = 0;   // counts releaseEffects calls
    uint32_t bankWalks = 0;       // frames walking the banks now (a resize nests one)

    void releaseAt(uint32_t index);
    Control* control = nullptr;
    ModuleCopies moduleCopies;   // outlives the modules: their libraries release their copies
    ModuleGuard moduleGuard{time, moduleCopies};
    // Modules whose loadModule threw: not in the table, freed at the teardown.
    std::vector<Module*> failedModules;

    void releaseEffectTable();
    void unloadModules();
    void destroyScenes();
    void stopSound();
};
