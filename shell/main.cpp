// Tarvine: the process entry. The optional first argument names the script
// that the driver module reads. The exit status is 0 for every run; only a
// run that cannot start as asked (a script name too long to hand on, a run
// folder another host is using) ends at once with a non-zero status.
#include <cstdio>

#include "BinaryFiles.h"
#include "shell/Run.h"

int main(int argc, char** argv) {
    tarvine::portable::writeFilesAsBytes();
    if (!setScriptName(argc > 1 ? argv[1] : nullptr)) {
        // Running script.txt in its place would play a demo the user did not ask for.
        std::fprintf(stderr, "tarvine: the script name is longer than %u characters; give a shorter path\n",
                     scriptNameCapacity - 1);
        return 2;
    }
    if (argc > 2) {
        scriptArgumentCount = argc - 2;
        scriptArguments = argv + 2;
    }
    return run() ? 0 : 1;
}
