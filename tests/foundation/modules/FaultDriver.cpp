// The driver of the faulty-module runs: loads fx/faulty.dll (and a probe
// module after it), opens a small window, makes the effects "bad" and
// "good" and banks them, loads a resource, and runs frames with a key, a
// mouse move, a resize and a frame drawn by the render delegate, saying on
// probe.txt what it got back.
#include "KernelInterface.h"
#include "ProbeLog.h"
#include "windows.h"

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    kernel->loadLibrary("fx/faulty.dll");
    kernel->loadLibrary("fx/probe_alpha.dll");
    probe("modules %u", kernel->getModuleCount());
    DisplaySettings settings{};
    settings.width = 64;
    settings.height = 48;
    KernelOptions options{};
    options.fixedFrameRate = 50;
    kernel->initialise(&settings, &options);
    Effect* bad = kernel->createEffect("faulty", "bad");
    Effect* good = kernel->createEffect("faulty", "good");
    probe("effects %s %s", bad ? "bad" : "-", good ? "good" : "-");
    kernel->addToBank(bad, 0);
    kernel->addToBank(good, 0);
    Resource* resource = kernel->loadResource("thing.fty");
    probe("resource %s", resource ? "loaded" : "none");
    delete resource;
    kernel->loadEffects();
    HWND window = GetFocus();
    for (int frame = 0; frame < 6; ++frame) {
        if (frame == 1) kernel->keyEvent('A', 1);
        if (frame == 2 && window) PostMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        if (frame == 3 && window) SetWindowPos(window, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
        kernel->setDelegateItem(frame == 4 ? 1 : 0);
        if (kernel->frame() != 0) break;
    }
    probe("driver done at %.2f", static_cast<double>(kernel->getTime()));
}
