/*
 * Finds a stored compile result by replaying its recorded includes through the caller's resolver,
 * and stores new results within a byte budget. The map owns the entries. The list gives their age
 * by pointing at the map's own keys, and each entry remembers its place in the list, so map, list
 * and byte total must change together under the mutex.
 */
#include "d3dx9/shader/CompileCache.h"

namespace platform::d3dx9 {

worker::IncludeAnswer answerInclude(IncludeResolver& includes, const worker::IncludeQuestion& question) {
    worker::IncludeAnswer answer;
    std::optional<IncludeResolver::Opened> opened =
        includes.open(question.requested, question.includer, question.system, answer.error);
    if (opened) {
        answer.found = true;
        answer.name = opened->name;
        // Null data becomes an empty text, since assign must not be given a null pointer.
        answer.text.assign(opened->data ? opened->data : "", opened->data ? opened->bytes : 0);
        // Cleared because the resolver may have written to it before succeeding, and sameAnswer
        // compares errors too.
        answer.error.clear();
    }
    return answer;
}

namespace {

bool sameAnswer(const worker::IncludeAnswer& a, const worker::IncludeAnswer& b) {
    return a.found == b.found && a.name == b.name && a.text == b.text && a.error == b.error;
}

size_t bytesOf(const std::string& key, const std::vector<IncludeRecord>& includes, const worker::CompileResult& result) {
    // What the strings hold, and a share for the nodes and blocks that hold them.
    constexpr size_t kEntryOverhead = 256;
    size_t bytes = kEntryOverhead + key.size() + result.tokens.size() * 4 + result.text.size() + result.errors.size();
    for (const IncludeRecord& record : includes) {
        bytes += record.question.requested.size() + record.question.includer.size() + record.answer.name.size() +
                 record.answer.text.size() + record.answer.error.size();
    }
    return bytes;
}

}  // namespace

std::optional<worker::CompileResult> CompileCache::find(const std::string& key, IncludeResolver& includes) {
    std::vector<IncludeRecord> recorded;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto found = entries_.find(key);
        if (found == entries_.end()) {
            return std::nullopt;
        }
        // Copied, since the entry may be evicted once the lock is released.
        recorded = found->second.includes;
    }
    // The includes are opened without the lock: a module's include handler may take its time.
    for (const IncludeRecord& record : recorded) {
        if (!sameAnswer(answerInclude(includes, record.question), record.answer)) {
            return std::nullopt;
        }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Looked up afresh: while the lock was free another thread may have removed or replaced the
    // entry, which leaves the earlier iterator unusable.
    auto found = entries_.find(key);
    if (found == entries_.end()) {
        return std::nullopt;
    }
    return found->second.result;
}

void CompileCache::keep(const std::string& key, std::vector<IncludeRecord> includes, worker::CompileResult result) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t bytes = bytesOf(key, includes, result);
    // Tested before evicting, or the loop below would empty the cache and still lack room.
    if (bytes > kMaxCacheBytes) {
        return;
    }
    auto old = entries_.find(key);
    if (old != entries_.end()) {
        forget(old);
    }
    while (bytes_ + bytes > kMaxCacheBytes && !order_.empty()) {
        forget(entries_.find(*order_.front()));
    }
    auto made = entries_.emplace(key, Entry{std::move(includes), std::move(result), bytes, {}}).first;
    // Map nodes keep their address through a rehash, so this key pointer holds until forget erases
    // the entry.
    made->second.place = order_.insert(order_.end(), &made->first);
    bytes_ += bytes;
}

// The caller holds mutex_. The list node goes first, because its iterator is stored in the map
// entry.
void CompileCache::forget(std::unordered_map<std::string, Entry>::iterator entry) {
    bytes_ -= entry->second.bytes;
    order_.erase(entry->second.place);
    entries_.erase(entry);
}

void CompileCache::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.clear();
    order_.clear();
    bytes_ = 0;
}

}  // namespace platform::d3dx9
