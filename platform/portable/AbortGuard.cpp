#include "AbortGuard.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>
#include <mutex>

namespace tarvine::portable {

namespace {

#if defined(_WIN32)

// SIGABRT is raised on the aborting thread, so the handler can jump back
// into the guarded call's frame.
thread_local std::jmp_buf* guardedReturn = nullptr;
void (*previousHandler)(int) = SIG_DFL;

void onAbort(int signal) {
    if (guardedReturn != nullptr) {
        std::signal(SIGABRT, onAbort);   // the runtime resets it to the default before calling
        std::longjmp(*guardedReturn, 1);
    }
    std::signal(SIGABRT, previousHandler);
    std::raise(signal);
}

void installAbortHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        previousHandler = std::signal(SIGABRT, onAbort);
    });
}

}  // namespace

bool callCatchingAbort(void (*call)(void*), void* context) {
    installAbortHandler();
    std::jmp_buf here;
    std::jmp_buf* outer = guardedReturn;
    bool finished = false;
    if (setjmp(here) == 0) {
        guardedReturn = &here;
        call(context);
        finished = true;
    }
    guardedReturn = outer;
    return finished;
}

#else

// Where an abort inside a guarded call on this thread returns to.
thread_local sigjmp_buf* guardedReturn = nullptr;
struct sigaction previousAbortAction;

void onAbort(int signal) {
    if (guardedReturn != nullptr) {
        siglongjmp(*guardedReturn, 1);
    }
    // Not the guarded library's: whoever handled it before handles it now.
    sigaction(SIGABRT, &previousAbortAction, nullptr);
    raise(signal);
}

void installAbortHandler() {
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_handler = onAbort;
        sigemptyset(&action.sa_mask);
        sigaction(SIGABRT, &action, &previousAbortAction);
    });
}

}  // namespace

bool callCatchingAbort(void (*call)(void*), void* context) {
    installAbortHandler();
    sigjmp_buf here;
    sigjmp_buf* outer = guardedReturn;
    bool finished = false;
    if (sigsetjmp(here, 1) == 0) {
        guardedReturn = &here;
        call(context);
        finished = true;
    }
    guardedReturn = outer;
    return finished;
}

#endif

}  // namespace tarvine::portable
