// A driver for the Windows tests: from loadModule it reports the kernel's
// version and module count in the log, asks for a module that is missing
// and one that is no DLL, and answers the control interface's version, so
// the log shows the host's loader and log at work on Windows.
#include "KernelInterface.h"
#include "TarvineExport.h"

TARVINE_EXPORT void loadModule(KernelInterface* kernel) {
    kernel->log("wine driver: modules %u", kernel->getModuleCount());
    int32_t missing = kernel->loadLibrary("fx/missing.dll");
    int32_t broken = kernel->loadLibrary("fx/broken.dll");
    kernel->log("wine driver: results %d %d, modules %u", missing, broken, kernel->getModuleCount());
    KernelControl* control = findKernelControl(kernel, TARVINE_KERNEL_CONTROL_VERSION);
    kernel->log("wine driver: control %u", control != nullptr ? control->getVersion() : 0u);
    kernel->log("wine driver: %zu-bit pointers", sizeof(void*) * 8);
}
