// Tarvine: the process entry. The optional first argument names the script
// that the driver module reads; --help and --version answer without a run.
// The exit status tells how the run went: 0 the show ran as asked, 1
// something failed while it ran, 2 the command line or the script is wrong.
#include <cstdio>
#include <cstring>

#include "BinaryFiles.h"
#include "KernelInterface.h"
#include "shell/Run.h"
#include "shell/Usage.h"

int main(int argc, char** argv) {
    tarvine::portable::writeFilesAsBytes();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage();
            return TARVINE_EXIT_SUCCESS;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            printVersion();
            return TARVINE_EXIT_SUCCESS;
        }
    }
    if (!setScriptName(argc > 1 ? argv[1] : nullptr)) {
        // Running script.txt in its place would play a demo the user did not ask for.
        std::fprintf(stderr, "tarvine: the script name is longer than %u characters; give a shorter path\n",
                     scriptNameCapacity - 1);
        return TARVINE_EXIT_USAGE_ERROR;
    }
    if (argc > 2) {
        scriptArgumentCount = argc - 2;
        scriptArguments = argv + 2;
    }
    return run();
}
