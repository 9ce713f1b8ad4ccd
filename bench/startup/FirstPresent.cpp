// Preloaded into the program under measure: the first SDL_GL_SwapWindow
// presents as usual, then writes the monotonic time in nanoseconds to the
// file named by TARVINE_FIRST_PRESENT and ends the process at once.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Window;

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static Swap real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real != nullptr) {
        real(window);
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (const char* path = std::getenv("TARVINE_FIRST_PRESENT")) {
        if (FILE* file = std::fopen(path, "w")) {
            std::fprintf(file, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
            std::fclose(file);
        }
    }
    _exit(0);
}
