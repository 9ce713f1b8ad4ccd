/*
 * Creates output files and folders under names not yet taken, and has a temporary file deleted
 * when a hang-up or quit signal arrives. TemporaryFile::create stores the path and installs the
 * handlers through watchSignals, and remove undoes both. That state is shared by the whole
 * process, so it covers one temporary file at a time.
 */
#include "OutputFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace tarvine::fx {
namespace {

// The temporary file that exists now, for the signal handler (one capture
// runs at a time): a fixed buffer, since a handler may not allocate.
char pendingTemporary[4096];
// The actions found by watchSignals, put back by unwatchSignals or by the handler itself.
struct sigaction previousHangUp;
struct sigaction previousQuit;

// Keeps to unlink, sigaction and raise, which POSIX allows inside a signal handler.
void removeAndEnd(int signal) {
    if (pendingTemporary[0] != '\0') unlink(pendingTemporary);
    // The signal's own action, as if this handler had never been there.
    sigaction(signal, signal == SIGHUP ? &previousHangUp : &previousQuit, nullptr);
    // The signal is blocked while its handler runs, so this one is delivered on return, to the
    // restored action.
    raise(signal);
}

void watchSignals(const std::string& path) {
    // A path too long for the buffer goes unwatched: the buffer stays empty, and unwatchSignals
    // then has nothing to restore.
    if (path.size() >= sizeof pendingTemporary) return;
    // The name is in place before the handlers are, so a signal finds it complete.
    std::memcpy(pendingTemporary, path.c_str(), path.size() + 1);
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    sigemptyset(&action.sa_mask);
    sigaction(SIGHUP, &action, &previousHangUp);
    sigaction(SIGQUIT, &action, &previousQuit);
}

void unwatchSignals() {
    if (pendingTemporary[0] == '\0') return;
    sigaction(SIGHUP, &previousHangUp, nullptr);
    sigaction(SIGQUIT, &previousQuit, nullptr);
    pendingTemporary[0] = '\0';
}

// Keeps the slash, so that a name can be appended directly: "out/a.mp4" gives "out/", "a.mp4"
// gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int TemporaryFile::create(const std::string& beside, const std::string& suffix, std::string& error) {
    remove();
    // For "out/a.mp4" and ".wav" this is "out/.a.mp4.XXXXXX.wav"; mkstemps replaces the X's in
    // place, and needs the suffix length to find them.
    std::string pattern = folderOf(beside) + "." + fileNameOf(beside) + ".XXXXXX" + suffix;
    int descriptor = mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (descriptor < 0) {
        error = "cannot make a temporary file beside " + beside + ": " + std::strerror(errno);
        return -1;
    }
    // Keeps the descriptor from programs this process executes later.
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    name = pattern;
    watchSignals(name);
    return descriptor;
}

void TemporaryFile::remove() {
    if (name.empty()) return;
    unwatchSignals();
    unlink(name.c_str());
    name.clear();
}

int createNewFile(const std::string& stem, const std::string& suffix, std::string& path, std::string& error) {
    for (int n = 1; n < 1000; ++n) {
        path = stem + (n == 1 ? "" : "-" + std::to_string(n)) + suffix;
        // O_EXCL makes the check and the creation one step, so an existing file is not
        // overwritten: after STEM.wav comes STEM-2.wav.
        int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0) return descriptor;
        // Only a taken name is worth another number; other errors end the search.
        if (errno != EEXIST) break;
    }
    error = "cannot make " + path + ": " + std::strerror(errno);
    path.clear();
    return -1;
}

std::string createNewFolder(const std::string& stem, std::string& error) {
    for (int n = 1; n < 1000; ++n) {
        std::string path = stem + (n == 1 ? "" : "-" + std::to_string(n));
        // mkdir fails on an existing name, so a returned folder is always a new one.
        if (mkdir(path.c_str(), 0755) == 0) return path;
        if (errno != EEXIST) {
            error = "cannot make the folder " + path + ": " + std::strerror(errno);
            return "";
        }
    }
    error = "cannot make a new folder " + stem + ": too many of that name";
    return "";
}

}  // namespace tarvine::fx
