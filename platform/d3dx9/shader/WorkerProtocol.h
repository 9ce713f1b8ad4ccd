// What the host and its shader compiler worker (platform/shader-worker) say
// to each other over one socket: frames of a type, a length and the bytes.
//
//   worker -> host   Hello (the protocol version), once at start
//   host -> worker   Request
//   worker -> host   IncludeQuestion, answered by host -> worker IncludeAnswer,
//                    as often as the source has #include lines
//   worker -> host   Result
//
// Shared by both sides (platform-internal).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::d3dx9::worker {

constexpr uint32_t kProtocolVersion = 1;
// The descriptor the worker finds its end of the socket on.
constexpr int kChannelDescriptor = 3;
// No frame is larger: four sources of the largest size a source may have.
constexpr uint32_t kMaxFrameBytes = 16u << 20;
// The executable's file name, beside the platform library.
constexpr const char* kWorkerFileName = "tarvine-shader-worker";

enum class CompileKind : uint32_t { Hlsl = 1, HlslPreprocess = 2, Assembly = 3 };

// Everything a result depends on apart from the included files' contents.
struct CompileRequest {
    CompileKind kind = CompileKind::Hlsl;
    std::string name;  // shown in messages
    std::string text;
    std::vector<std::pair<std::string, std::string>> defines;  // (name, definition)
    std::string entryPoint;                                    // HLSL only
    std::string profile;                                       // HLSL only
    bool rowMajorMatrices = false;                             // HLSL only
};

struct CompileResult {
    std::vector<uint32_t> tokens;  // the shader; empty on failure and for a preprocess
    std::string text;              // the preprocessed source
    std::string errors;            // "ERROR file:line:column: message" lines
};

struct IncludeQuestion {
    std::string requested;
    std::string includer;
    bool system = false;
};

struct IncludeAnswer {
    bool found = false;
    std::string name;   // resolved name, when found
    std::string text;   // the file, when found
    std::string error;  // why not, when not found
};

enum class FrameType : uint32_t { Hello = 1, Request, IncludeQuestion, IncludeAnswer, Result };

// One message's fields in order: numbers as 32-bit words, texts and word
// arrays with their length first.
class MessageWriter {
public:
    MessageWriter& word(uint32_t value);
    MessageWriter& text(const std::string& value);
    MessageWriter& words(const std::vector<uint32_t>& values);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reads what MessageWriter wrote; every read is false once the bytes run out.
class MessageReader {
public:
    explicit MessageReader(const std::string& bytes) : bytes_(bytes) {}
    bool word(uint32_t& value);
    bool text(std::string& value);
    bool words(std::vector<uint32_t>& values);
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    const std::string& bytes_;
    size_t at_ = 0;
};

std::string encode(const CompileRequest& request);
std::string encode(const CompileResult& result);
std::string encode(const IncludeQuestion& question);
std::string encode(const IncludeAnswer& answer);
bool decode(const std::string& bytes, CompileRequest& request);
bool decode(const std::string& bytes, CompileResult& result);
bool decode(const std::string& bytes, IncludeQuestion& question);
bool decode(const std::string& bytes, IncludeAnswer& answer);

enum class Transfer { Done, Closed, TimedOut, Malformed };

// The host waits on the worker within a budget: every wait takes from it,
// nothing else does (the time spent answering an include is the host's).
class WaitBudget {
public:
    explicit WaitBudget(std::chrono::milliseconds limit) : left_(limit) {}
    // Waits until fd is ready for reading (or writing); false once the budget is spent.
    bool waitFor(int fd, bool forWriting);

private:
    std::chrono::milliseconds left_;
};

// Without a budget the calls block (the worker's side).
Transfer writeFrame(int fd, FrameType type, const std::string& payload, WaitBudget* budget = nullptr);
Transfer readFrame(int fd, FrameType& type, std::string& payload, WaitBudget* budget = nullptr);

}  // namespace platform::d3dx9::worker
