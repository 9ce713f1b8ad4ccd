/*
 * Each lookup is one blocking exchange on the channel, a question frame out and an answer frame
 * back, so nothing else may read or write frames there meanwhile.
 */
#include "shader-worker/PipedIncludes.h"

#include "d3dx9/shader/WorkerProtocol.h"

namespace platform::shaderworker {

using namespace d3dx9::worker;

std::optional<d3dx9::IncludeResolver::Opened> PipedIncludes::open(const std::string& requested,
                                                                  const std::string& includerName, bool system,
                                                                  std::string& error) {
    FrameType type{};
    std::string payload;
    IncludeAnswer answer;
    const std::string question = encode(IncludeQuestion{requested, includerName, system});
    // The first failing step ends the chain and leaves connected_ false for good, so later calls
    // fail without touching the channel. A file not found leaves it true.
    connected_ = connected_ && writeFrame(channel_, FrameType::IncludeQuestion, question) == Transfer::Done &&
                 readFrame(channel_, type, payload) == Transfer::Done && type == FrameType::IncludeAnswer &&
                 decode(payload, answer);
    if (!connected_) {
        error = "the host did not answer for '" + requested + "'";
        return std::nullopt;
    }
    if (!answer.found) {
        error = answer.error;
        return std::nullopt;
    }
    // A list never moves its elements, so pointers returned earlier stay valid as texts_ grows.
    const std::string& text = texts_.emplace_back(std::move(answer.text));
    return Opened{answer.name, text.data(), text.size()};
}

}  // namespace platform::shaderworker
