// Tarvine: the process entry. The optional first argument names the script
// that the driver module reads; the exit status is always 0.
#include <cstdio>

#include "shell/Run.h"

int main(int argc, char** argv) {
    if (!setScriptName(argc > 1 ? argv[1] : nullptr)) {
        std::fprintf(stderr, "tarvine: the script name is longer than %u characters; using %s\n",
                     scriptNameCapacity - 1, scriptName);
    }
    run();
    return 0;
}
