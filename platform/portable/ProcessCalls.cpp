/*
 * Gives process, environment, folder and signal calls one shape on both platforms. They are
 * independent of each other, except that the signal guard's constructor and destructor share the
 * saved disposition.
 */
#include "ProcessCalls.h"

#include <errno.h>

#if defined(_WIN32)
#include <direct.h>
#include <stdlib.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvine::portable {

#if defined(_WIN32)

long currentProcess() { return static_cast<long>(GetCurrentProcessId()); }

bool processEnded(long process) {
    HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(process));
    if (!handle) {
        // Other errors, such as access denied, mean the process may still be there, so it is not
        // reported as ended.
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    // A process object outlives its process while handles to it are open, so a zero wait checks
    // whether it has really exited.
    bool ended = WaitForSingleObject(handle, 0) == WAIT_OBJECT_0;
    CloseHandle(handle);
    return ended;
}

int setEnvironment(const char* name, const char* value) { return _putenv_s(name, value); }

int makePrivateFolder(const std::string& path) { return _mkdir(path.c_str()); }

void makeBlocking(int) {}

FileSizeLimitFailsWrites::FileSizeLimitFailsWrites() : before_(nullptr) {}

FileSizeLimitFailsWrites::~FileSizeLimitFailsWrites() = default;

#else

long currentProcess() { return static_cast<long>(getpid()); }

// EPERM also fails the call, but shows that the process exists.
bool processEnded(long process) { return kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH; }

int setEnvironment(const char* name, const char* value) { return ::setenv(name, value, 1); }

int makePrivateFolder(const std::string& path) { return ::mkdir(path.c_str(), 0700); }

// Only O_NONBLOCK is cleared; the other status flags are written back as read.
void makeBlocking(int descriptor) { ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK); }

using SignalAction = struct sigaction;

FileSizeLimitFailsWrites::FileSizeLimitFailsWrites() : before_(new SignalAction{}) {
    SignalAction ignore{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, static_cast<SignalAction*>(before_));
}

// The disposition belongs to the whole process, so nested guards must end in reverse order.
FileSizeLimitFailsWrites::~FileSizeLimitFailsWrites() {
    sigaction(SIGXFSZ, static_cast<SignalAction*>(before_), nullptr);
    delete static_cast<SignalAction*>(before_);
}

#endif

}  // namespace tarvine::portable
