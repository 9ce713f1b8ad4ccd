// The compiler worker on Windows, for now: the request runs in the host's own
// process, through the same dispatch the worker program uses (the system's
// d3dcompiler_47.dll for HLSL, MojoShader's assembler for assembly). The
// system's compiler is the platform's own; MojoShader's assembler is not
// isolated here yet (a crash in it is the host's), which a worker started
// through CreateProcess with pipes would mend.
#include <windows.h>

#include <list>

#include "d3dx9/shader/CompilerWorker.h"
#include "shader-worker/RunRequest.h"

namespace platform::d3dx9 {

namespace {

// Hands the compile's #include questions to the caller's resolver and keeps
// each question and answer for the result's cache entry.
class RecordedIncludes : public IncludeResolver {
public:
    RecordedIncludes(IncludeResolver& includes, std::vector<IncludeRecord>& records)
        : includes_(includes), records_(records) {}

    std::optional<Opened> open(const std::string& requested, const std::string& includerName, bool system,
                               std::string& error) override {
        IncludeRecord record{{requested, includerName, system}, {}};
        record.answer = answerInclude(includes_, record.question);
        records_.push_back(record);
        if (!record.answer.found) {
            error = record.answer.error;
            return std::nullopt;
        }
        const std::string& text = texts_.emplace_back(std::move(record.answer.text));
        return Opened{record.answer.name, text.data(), text.size()};
    }

private:
    IncludeResolver& includes_;
    std::vector<IncludeRecord>& records_;
    std::list<std::string> texts_;  // what the compile was given stays until it ends
};

}  // namespace

const std::string& CompilerWorker::besideLibrary() {
    static const std::string path = [] {
        HMODULE library = nullptr;
        char name[MAX_PATH] = {};
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<LPCSTR>(&CompilerWorker::besideLibrary), &library);
        std::string found(name, GetModuleFileNameA(library, name, MAX_PATH));
        size_t slash = found.find_last_of("\\/");
        return (slash == std::string::npos ? std::string() : found.substr(0, slash + 1)) + worker::kWorkerFileName;
    }();
    return path;
}

CompilerWorker::~CompilerWorker() = default;

void CompilerWorker::stop() {}

CompilerWorker::Outcome CompilerWorker::run(const std::string&, const worker::CompileRequest& request,
                                            IncludeResolver& includes, std::chrono::milliseconds) {
    Outcome outcome;
    RecordedIncludes recorded(includes, outcome.includes);
    outcome.result = shaderworker::runRequest(request, recorded);
    outcome.answered = true;
    return outcome;
}

}  // namespace platform::d3dx9
