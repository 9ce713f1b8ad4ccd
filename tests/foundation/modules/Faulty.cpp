// A faulty module: throws from the one place that the FAULT environment
// variable names, as "PLACE:int" (an int) or "PLACE:std" (a
// std::runtime_error). Places: loadModule, unloadModule, the effect slots
// init, deinit, update, render, resize, mouseChanged (only the effect named
// "bad" throws), the class slots getName, create, release, onTrigger, the
// loader's getExtension, canLoad, createResource, the resource's load, and
// the render delegate's render. Every call it gets goes to probe.txt.
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "KernelInterface.h"
#include "ProbeLog.h"

namespace {

void maybeThrow(const char* place, const char* effect = nullptr) {
    const char* fault = std::getenv("FAULT");
    if (fault == nullptr || (effect != nullptr && std::strcmp(effect, "bad") != 0)) return;
    std::string wanted = fault;
    size_t colon = wanted.find(':');
    if (wanted.substr(0, colon) != place) return;
    if (colon != std::string::npos && wanted.substr(colon + 1) == "std") {
        throw std::runtime_error(std::string("faulty ") + place);
    }
    throw 7;
}

class FaultyEffect : public Effect {
public:
    void init() override { maybeThrow("init", instanceName); }
    void deinit() override { maybeThrow("deinit", instanceName); }
    void update(float) override { maybeThrow("update", instanceName); }
    void render() override {
        probe("render %s", instanceName);
        maybeThrow("render", instanceName);
    }
    void resize(int32_t, int32_t) override { maybeThrow("resize", instanceName); }
    void mouseChanged(uint32_t, uint32_t, MouseState*, MouseState*) override {
        maybeThrow("mouseChanged", instanceName);
    }
};

class FaultyClass : public EffectClass {
public:
    const char* getName() override {
        maybeThrow("getName");
        return "faulty";
    }
    Effect* create() override {
        maybeThrow("create");
        return new FaultyEffect();
    }
    void release(Effect* effect) override {
        maybeThrow("release");
        delete effect;
    }
};

class FaultyListener : public KeyListener {
public:
    int32_t onTrigger(int32_t character, int32_t) override {
        probe("trigger %c", static_cast<char>(character));
        maybeThrow("onTrigger");
        return 0;
    }
};

class FaultyResource : public Resource {
public:
    int32_t load(Stream*) override {
        maybeThrow("load");
        return 0;
    }
};

class FaultyLoader : public ResourceLoader {
public:
    const char* getExtension() override {
        maybeThrow("getExtension");
        return "fty";
    }
    int32_t canLoad(Stream*) override {
        maybeThrow("canLoad");
        return 1;
    }
    Resource* createResource() override {
        maybeThrow("createResource");
        return new FaultyResource();
    }
};

class FaultyDelegate : public RenderDelegate {
public:
    int32_t render(uintptr_t) override {
        probe("delegate");
        maybeThrow("delegate");
        return 0;
    }
};

FaultyClass faultyClass;
FaultyListener listener;
FaultyLoader loader;
FaultyDelegate delegate;

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    kernel->addEffectClass(&faultyClass);
    kernel->addKeyListener(&listener);
    kernel->registerLoader(&loader);
    kernel->setRenderDelegate(&delegate);
    maybeThrow("loadModule");
    probe("faulty loaded");
}

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface*) {
    probe("faulty unload");
    maybeThrow("unloadModule");
}
