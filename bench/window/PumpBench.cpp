// The message pump as the frame loop runs it: take until none is left,
// translating and dispatching each message.
#include <benchmark/benchmark.h>

#include "win32/WindowBridge.h"

namespace {

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// The static initialiser runs once, on the first call, so the class is registered once and the
// benchmarks share one window.
HWND benchWindow() {
    static HWND window = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.lpszClassName = "pump bench";
        RegisterClassExA(&windowClass);
        HWND made = CreateWindowExA(0, "pump bench", "pump bench", WS_POPUP, 0, 0, 640, 480, nullptr, nullptr,
                                    nullptr, nullptr);
        ShowWindow(made, SW_SHOW);
        return made;
    }();
    return window;
}

// Drains the whole queue, so each timed iteration starts with nothing left over from the one
// before.
int pump() {
    int taken = 0;
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        ++taken;
    }
    return taken;
}

void EmptyPump(benchmark::State& state) {
    benchWindow();
    // Takes the messages left from creating and showing the window, which would otherwise fall
    // into the first timed iteration.
    pump();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pump());
    }
}
BENCHMARK(EmptyPump);

void PostedMessages(benchmark::State& state) {
    HWND window = benchWindow();
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            PostMessageA(window, WM_USER, static_cast<WPARAM>(i), 0);
        }
        benchmark::DoNotOptimize(pump());
    }
    // Makes the reported rate one per message: with Arg(100), each iteration counts as 100 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PostedMessages)->Arg(100);

void SdlKeyEvents(benchmark::State& state) {
    HWND window = benchWindow();
    SDL_Event event{};
    // An SDL event names its window by SDL's own id, so the id is looked up from the HWND.
    event.key.windowID = SDL_GetWindowID(platform::win32::sdlWindowOf(window));
    event.key.keysym.scancode = SDL_SCANCODE_B;
    event.key.keysym.sym = SDLK_b;
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            // Even turns press and odd turns release, so 100 events make 50 complete strokes and
            // no key stays down between iterations.
            event.type = (i & 1) ? SDL_KEYUP : SDL_KEYDOWN;
            SDL_PushEvent(&event);
        }
        benchmark::DoNotOptimize(pump());
    }
    // Counts the SDL events pushed, not the messages that pump() took for them.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SdlKeyEvents)->Arg(100);

}  // namespace

BENCHMARK_MAIN();
