// A small driver for the effect tests, installed as fx/demoxml.dll: it reads
// "effects.txt" from the run folder, one command a line,
//   size W H              client size (default 160 x 120)
//   rate N                fixed frame rate (default 25)
//   module PATH           loadLibrary
//   effect CLASS NAME BANK create an effect and bank it (later params apply to it)
//   param NAME VALUE...   set a parameter through the class's descriptors
//   key FRAME CHARACTER   press that key before the frame
//   off FRAME NAME        switch the effect of that name off before the frame
//   set FRAME NAME PARAM VALUE  set a parameter of the effect of that name before the frame
//   seek FRAME SECONDS    set the demo time before the frame (the kernel's control interface)
//   release FRAME         release every effect before the frame (releaseEffects)
//   reset FRAME           before the frame, unbind the textures and Reset the device, which Direct3D
//                         refuses while a default-pool texture lives (a texture nobody gave back)
//   frames N              how many frames to run
//   dump FRAME            write frame FRAME's finished picture to frameFRAME.raw
// and reports what went wrong to "driver.txt". The pictures are read back by
// a probe effect banked after every other effect, before the frame is presented.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "KernelInterface.h"

namespace {

KernelInterface* kernel = nullptr;
std::set<uint32_t> dumps;
uint32_t frameNumber = 0;
std::ofstream report;

class Probe : public Effect {
public:
    void render() override {
        if (dumps.count(frameNumber) == 0) return;
        IDirect3DSurface9* back = nullptr;
        if (FAILED(kernel->getDevice()->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
            report << "no back buffer\n";
            return;
        }
        D3DSURFACE_DESC desc;
        D3DLOCKED_RECT locked;
        back->GetDesc(&desc);
        if (SUCCEEDED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            std::ofstream out("frame" + std::to_string(frameNumber) + ".raw", std::ios::binary);
            uint32_t size[2] = {desc.Width, desc.Height};
            out.write(reinterpret_cast<const char*>(size), sizeof size);
            for (uint32_t y = 0; y < desc.Height; ++y) {
                out.write(static_cast<const char*>(locked.pBits) + static_cast<size_t>(y) * locked.Pitch,
                          static_cast<std::streamsize>(desc.Width) * 4);
            }
            back->UnlockRect();
        } else {
            report << "back buffer does not lock\n";
        }
        back->Release();
    }
};

class ProbeClass : public EffectClass {
public:
    const char* getName() override { return "probe"; }
    Effect* create() override { return new Probe; }
    void release(Effect* effect) override { delete effect; }
};
ProbeClass probeClass;

int32_t findParameter(EffectClass* c, const std::string& name) {
    for (uint32_t i = 0; i < c->getParameterCount(); ++i) {
        if (name == c->getParameter(i)->getName()) return static_cast<int32_t>(i);
    }
    return -1;
}

EffectClass* findClass(const std::string& name) {
    for (uint32_t i = 0; i < kernel->getEffectClassCount(); ++i) {
        if (name == kernel->getEffectClass(i)->getName()) return kernel->getEffectClass(i);
    }
    return nullptr;
}

void setParameter(Effect* effect, EffectClass* c, const std::string& name, const std::string& value) {
    int32_t index = findParameter(c, name);
    if (index < 0) {
        report << "no parameter " << name << "\n";
        return;
    }
    std::string type = c->getParameter(static_cast<uint32_t>(index))->getTypeName();
    int32_t result = -1;
    if (type == "float") {
        float v = std::strtof(value.c_str(), nullptr);
        result = effect->setParameter(static_cast<uint32_t>(index), &v);
    } else if (type == "switch") {
        uint32_t v = static_cast<uint32_t>(std::strtoul(value.c_str(), nullptr, 10));
        result = effect->setParameter(static_cast<uint32_t>(index), &v);
    } else {
        result = effect->setParameter(static_cast<uint32_t>(index), value.c_str());
    }
    if (result != 0) report << "refused " << name << "=" << value << "\n";
}

void resetDevice() {
    IDirect3DDevice9* device = kernel->getDevice();
    IDirect3DSurface9* back = nullptr;
    if (SUCCEEDED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back))) {
        device->SetRenderTarget(0, back);
        back->Release();
    }
    for (DWORD stage = 0; stage < 8; ++stage) device->SetTexture(stage, nullptr);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    if (FAILED(device->Reset(&parameters))) report << "reset refused\n";
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* k) {
    kernel = k;
    report.open("driver.txt");
    std::ifstream config("effects.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(config, line);) lines.push_back(line);

    DisplaySettings display{};
    std::strcpy(display.title, "effect test");
    display.width = 160;
    display.height = 120;
    KernelOptions options{};
    options.fixedFrameRate = 25;
    uint32_t frames = 1;
    std::vector<std::pair<uint32_t, char>> keys;
    std::vector<std::pair<uint32_t, std::string>> offs;
    struct Setting {
        uint32_t frame;
        std::string effect, name, value;
    };
    std::vector<Setting> settings;
    std::vector<std::pair<uint32_t, float>> seeks;
    std::set<uint32_t> releases;
    std::set<uint32_t> resets;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "size") words >> display.width >> display.height;
        if (command == "rate") words >> options.fixedFrameRate;
        if (command == "frames") words >> frames;
        if (command == "dump") {
            uint32_t n;
            words >> n;
            dumps.insert(n);
        }
        if (command == "off") {
            uint32_t n;
            std::string name;
            words >> n >> name;
            offs.push_back({n, name});
        }
        if (command == "set") {
            Setting setting;
            words >> setting.frame >> setting.effect >> setting.name;
            std::getline(words >> std::ws, setting.value);
            settings.push_back(setting);
        }
        if (command == "seek") {
            uint32_t n;
            float seconds;
            words >> n >> seconds;
            seeks.push_back({n, seconds});
        }
        if (command == "release") {
            uint32_t n;
            words >> n;
            releases.insert(n);
        }
        if (command == "reset") {
            uint32_t n;
            words >> n;
            resets.insert(n);
        }
        if (command == "key") {
            uint32_t n;
            char c;
            words >> n >> c;
            keys.push_back({n, c});
        }
    }
    kernel->initialise(&display, &options);
    kernel->addEffectClass(&probeClass);

    Effect* current = nullptr;
    EffectClass* currentClass = nullptr;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        if (command == "module") {
            std::string path;
            words >> path;
            kernel->loadLibrary(path.c_str());
        } else if (command == "effect") {
            std::string className, name;
            uint32_t bank = 0;
            words >> className >> name >> bank;
            currentClass = findClass(className);
            current = currentClass != nullptr ? kernel->createEffect(className.c_str(), name.c_str()) : nullptr;
            if (current == nullptr) report << "no effect of class " << className << "\n";
            if (current != nullptr) kernel->addToBank(current, bank);
        } else if (command == "param" && current != nullptr) {
            std::string name, value;
            words >> name;
            std::getline(words >> std::ws, value);
            setParameter(current, currentClass, name, value);
        }
    }
    kernel->addToBank(kernel->createEffect("probe", "probe"), 3);
    kernel->loadEffects();
    for (frameNumber = 0; frameNumber < frames; ++frameNumber) {
        for (const auto& [at, name] : offs) {
            Effect* effect = kernel->findEffect(name.c_str());
            if (at == frameNumber && effect != nullptr) effect->active = 0;
        }
        for (const auto& [at, c] : keys) {
            if (at == frameNumber) kernel->keyEvent(std::toupper(static_cast<unsigned char>(c)), 1);
        }
        for (const Setting& setting : settings) {
            Effect* effect = kernel->findEffect(setting.effect.c_str());
            EffectClass* effectClass = effect != nullptr ? findClass(effect->className) : nullptr;
            if (setting.frame == frameNumber && effectClass != nullptr) {
                setParameter(effect, effectClass, setting.name, setting.value);
            }
        }
        for (const auto& [at, seconds] : seeks) {
            if (at != frameNumber) continue;
            if (KernelControl* control = findKernelControl(kernel)) {
                control->setTime(seconds);
            } else {
                report << "no control interface\n";
            }
        }
        if (releases.count(frameNumber) != 0) kernel->releaseEffects();
        if (resets.count(frameNumber) != 0) resetDevice();
        if (kernel->frame() != 0) break;
    }
    kernel->close();
    kernel->frame();
    report.close();
}
