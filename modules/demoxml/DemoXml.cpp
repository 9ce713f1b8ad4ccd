// The driver module: loadModule runs the demo that the script describes.
#include <exception>

#include "Demo.h"
#include "KernelInterface.h"

namespace {
// Set while the demo runs: a script that lists the driver among its modules
// must not start a second demo inside the first.
bool demoRunning = false;
}  // namespace

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    if (kernel == nullptr) {
        return;
    }
    if (demoRunning) {
        kernel->log("ERROR demoxml: the driver is already running the demo; it is not loaded as a module");
        return;
    }
    demoRunning = true;
    int32_t status = TARVINE_EXIT_RUN_FAILURE;
    try {
        demoxml::Demo demo(*kernel);
        demo.run();
        status = demo.outcome();
    } catch (const std::exception& problem) {
        // Nothing may cross the module boundary; the host goes on to its teardown.
        kernel->log("ERROR demoxml: %s", problem.what());
    }
    if (KernelControl* control = findKernelControl(kernel)) {
        control->setExitStatus(status);
    }
    demoRunning = false;
}

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface*) {}
