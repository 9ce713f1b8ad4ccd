// The driver module: loadModule runs the demo that the script describes.
#include <exception>

#include "Demo.h"
#include "KernelInterface.h"

extern "C" __attribute__((visibility("default"))) void loadModule(KernelInterface* kernel) {
    if (kernel == nullptr) {
        return;
    }
    try {
        demoxml::Demo demo(*kernel);
        demo.run();
    } catch (const std::exception& problem) {
        // Nothing may cross the module boundary; the host goes on to its teardown.
        kernel->log("ERROR demoxml: %s", problem.what());
    }
}

extern "C" __attribute__((visibility("default"))) void unloadModule(KernelInterface*) {}
