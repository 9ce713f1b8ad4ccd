// ProcessCalls.h: the process calls of the module copies (kernel/ModuleCopies)
// that POSIX has and Windows names otherwise or lacks.
#pragma once

#include <string>

namespace tarvine::portable {

// This process's id (getpid; GetCurrentProcessId).
long currentProcess();

// True when no process of this id runs any more (kill(pid, 0) failing with
// ESRCH; OpenProcess failing with ERROR_INVALID_PARAMETER).
bool processEnded(long process);

// Sets an environment variable for this process and the ones it starts
// (setenv; _putenv_s); 0 when set.
int setEnvironment(const char* name, const char* value);

// Makes a folder only its owner may enter (mkdir 0700; on Windows a folder
// under the user's own temporary folder, which is private already); 0 when
// made, else -1 and errno.
int makePrivateFolder(const std::string& path);

// A descriptor opened with O_NONBLOCK made blocking again (nothing to do on
// Windows, where a file has no such mode).
void makeBlocking(int descriptor);

// While one lives, a file size limit (ulimit -f, SIGXFSZ) fails a write
// instead of ending the process; Windows has no such signal.
class FileSizeLimitFailsWrites {
public:
    FileSizeLimitFailsWrites();
    ~FileSizeLimitFailsWrites();
    FileSizeLimitFailsWrites(const FileSizeLimitFailsWrites&) = delete;
    FileSizeLimitFailsWrites& operator=(const FileSizeLimitFailsWrites&) = delete;

private:
    void* before_;  // the signal's disposition before, on Linux
};

}  // namespace tarvine::portable
