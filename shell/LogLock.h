// LogLock: the run folder's claim on its log. A host holds an advisory lock
// (flock) on "log.txt" for its whole run, so that a second host started in
// the same folder can tell and leave the first one's log and key log alone.
#pragma once

class LogLock {
public:
    enum class Result {
        held,        // the lock is this host's
        busy,        // another host holds it: this one must not run here
        symlink,     // log.txt is a symbolic link: refused, no file log this run
        unavailable  // no log file can be opened or made here (a read-only folder)
    };

    LogLock() = default;
    ~LogLock();
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;

    // Opens (or makes, empty) the file without following a link, and locks it
    // without waiting. Neither the file's contents nor its times change.
    Result acquire(const char* path);

private:
    int descriptor = -1;
};
