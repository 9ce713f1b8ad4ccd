// The files the show read and the problems of those that no longer build
// (see include/AssetFiles.h): one listener, a short list of problems.
#include "AssetFiles.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <utility>

namespace {

constexpr size_t kMaxProblems = 256;

struct Registry {
    std::mutex lock;
    TarvineFileReadListener listener = nullptr;
    void* context = nullptr;
    std::deque<std::pair<std::string, std::string>> problems;   // path, problem
};

Registry& registry() {
    // Built on first use, so a call made during another file's static initialisation finds it
    // ready.
    static Registry r;
    return r;
}

}  // namespace

// Waits for a notification in progress: once this returns, the previous listener and context are
// no longer in use. A null listener ends the notifications.
TARVINE_PLATFORM_API void TarvineListenToFilesRead(TarvineFileReadListener listener, void* context) {
    std::lock_guard<std::mutex> hold(registry().lock);
    registry().listener = listener;
    registry().context = context;
}

TARVINE_PLATFORM_API void TarvineFileRead(const char* path, IUnknown* object) {
    if (path == nullptr || *path == '\0') {
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // The listener runs with the lock held, so it must not call any function of this file; the
    // mutex is not recursive.
    if (r.listener != nullptr) {
        r.listener(r.context, path, object);
    }
}

TARVINE_PLATFORM_API void TarvineSetFileProblem(const char* path, const char* problem) {
    if (path == nullptr) {
        return;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    // The old entry goes first, so a path has at most one problem, a repeated report counts as the
    // newest, and a null or empty problem just clears it.
    for (auto at = r.problems.begin(); at != r.problems.end(); ++at) {
        if (at->first == path) {
            r.problems.erase(at);
            break;
        }
    }
    if (problem != nullptr && *problem != '\0') {
        // At the limit the oldest report makes room.
        if (r.problems.size() >= kMaxProblems) {
            r.problems.pop_front();
        }
        r.problems.emplace_back(path, problem);
    }
}

TARVINE_PLATFORM_API bool TarvineGetFileProblem(const char* path, char* problem, unsigned size) {
    if (path == nullptr) {
        return false;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> hold(r.lock);
    for (const auto& [file, text] : r.problems) {
        if (file == path) {
            if (problem != nullptr && size > 0) {
                // Cut to fit with its terminator: with size 8, "no such file" arrives as "no
                // such".
                size_t n = std::min<size_t>(text.size(), size - 1);
                std::memcpy(problem, text.data(), n);
                problem[n] = '\0';
            }
            return true;
        }
    }
    return false;
}
