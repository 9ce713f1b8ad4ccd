// The results of compiles, kept by everything that determines them: the
// request (kind, name, source, defines, entry point, profile, flags) and the
// contents of every file its #include lines opened. A result is found again
// when the request is the same and each of those includes, opened again,
// gives the same text. Keeps at most kMaxCacheBytes, the oldest go first.
// Thread-safe (platform-internal).
#pragma once

#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "d3dx9/shader/SourceFiles.h"
#include "d3dx9/shader/WorkerProtocol.h"

namespace platform::d3dx9 {

constexpr size_t kMaxCacheBytes = 64u << 20;

// One #include a compile asked for and what it was given.
struct IncludeRecord {
    worker::IncludeQuestion question;
    worker::IncludeAnswer answer;
};

// What an include resolver gives for a question, as the worker is told it.
worker::IncludeAnswer answerInclude(IncludeResolver& includes, const worker::IncludeQuestion& question);

class CompileCache {
public:
    // key: the encoded request. Opens the recorded includes through includes.
    std::optional<worker::CompileResult> find(const std::string& key, IncludeResolver& includes);
    void keep(const std::string& key, std::vector<IncludeRecord> includes, worker::CompileResult result);
    void clear();

private:
    struct Entry {
        std::vector<IncludeRecord> includes;
        worker::CompileResult result;
        size_t bytes = 0;
        std::list<const std::string*>::iterator place;  // in order_
    };
    void forget(std::unordered_map<std::string, Entry>::iterator entry);

    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<const std::string*> order_;  // the entries' keys, oldest first
    size_t bytes_ = 0;
};

}  // namespace platform::d3dx9
