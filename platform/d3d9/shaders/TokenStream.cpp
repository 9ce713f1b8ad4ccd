/*
 * Walks shader token streams whose length is not known in advance. measureTokenStream checks the
 * version token, then steps from instruction to instruction until the end token and records the
 * length. findComment relies on that length as its bound, so it needs a stream that was measured
 * successfully. parameterCount decides the step size for both, and a wrong count would put the
 * walk out of line with the instructions.
 */
#include "d3d9/shaders/TokenStream.h"

#include <cstdio>

#include "d3d9/shaders/CompiledContainer.h"

namespace platform::d3d9::shaders {

namespace {

// Parameter tokens carry bit 31; only the literals of def, defi and defb may
// not. Checking it stops the walk at an end token inside an instruction cut
// short, instead of stepping over it into what follows the caller's buffer.
bool parametersIntact(const uint32_t* tokens, size_t at, size_t count) {
    const uint32_t opcode = tokens[at] & 0xFFFF;
    const bool literals = opcode == op::kDef || opcode == op::kDefI || opcode == op::kDefB;
    for (size_t p = 0; p < count; ++p) {
        // Only the destination register is checked here, since a literal such as 1.0 (0x3F800000)
        // has bit 31 clear.
        if (literals && p >= 1) {
            break;
        }
        if ((tokens[at + 1 + p] & 0x80000000u) == 0) {
            return false;
        }
    }
    return true;
}

bool readVersion(uint32_t token, StreamVersion& version) {
    // The high half gives the kind and the low bytes the model: 0xFFFF0104 is ps_1_4 and
    // 0xFFFE0101 is vs_1_1.
    const uint32_t kind = token >> 16;
    if (kind != 0xFFFE && kind != 0xFFFF) {
        return false;
    }
    version.vertex = kind == 0xFFFE;
    version.major = int((token >> 8) & 0xFF);
    version.minor = int(token & 0xFF);
    if (version.vertex) {
        return (version.major == 1 && version.minor == 1) || ((version.major == 2 || version.major == 3) && version.minor <= 1);
    }
    return (version.major == 1 && version.minor >= 1 && version.minor <= 4) ||
           ((version.major == 2 || version.major == 3) && version.minor <= 1);
}

}  // namespace

size_t parameterCount(const uint32_t* tokens, size_t at, size_t end, int major) {
    const uint32_t token = tokens[at];
    if (major >= 2) {
        return (token >> 24) & 0x0F;
    }
    if ((token & 0xFFFF) == op::kDef) {
        return 5;  // the register, then four floats with any bits
    }
    size_t count = 0;
    // Instruction tokens and the end token have bit 31 clear, which ends the run of parameters. A
    // def cannot be counted this way, because its floats may have the bit either way.
    while (at + 1 + count < end && (tokens[at + 1 + count] & 0x80000000u) != 0) {
        ++count;
    }
    return count;
}

bool measureTokenStream(const uint32_t* tokens, MeasuredStream& measured, std::string& error) {
    if (tokens == nullptr) {
        error = "no shader function";
        return false;
    }
    if (!readVersion(tokens[0], measured.version)) {
        char text[64];
        std::snprintf(text, sizeof text, "version token 0x%08X is no shader model 1.1 to 3.0", tokens[0]);
        error = text;
        return false;
    }
    size_t at = 1;
    while (at < kMaxTokenStreamDwords) {
        const uint32_t token = tokens[at];
        if (token == kEndToken) {
            measured.dwords = at + 1;
            return true;
        }
        if ((token & 0xFFFF) == kCommentOpcode) {
            // The payload is stepped over unread, so a dword in it that looks like an end token
            // does not end the stream.
            at += 1 + ((token >> 16) & kMaxCommentDwords);
        } else {
            const size_t count = parameterCount(tokens, at, kMaxTokenStreamDwords, measured.version.major);
            if (!parametersIntact(tokens, at, count)) {
                error = "the instruction at dword " + std::to_string(at) + " is cut short";
                return false;
            }
            at += 1 + count;
        }
    }
    error = "no end token within " + std::to_string(kMaxTokenStreamDwords) + " dwords";
    return false;
}

const uint32_t* findComment(const uint32_t* tokens, const MeasuredStream& measured, uint32_t fourcc, size_t& dwords) {
    const size_t end = measured.dwords - 1;
    for (size_t at = 1; at < end;) {
        const uint32_t token = tokens[at];
        if ((token & 0xFFFF) != kCommentOpcode) {
            at += 1 + parameterCount(tokens, at, end, measured.version.major);
            continue;
        }
        const size_t length = (token >> 16) & kMaxCommentDwords;
        // The length test comes first because an empty comment has no payload dword to compare. On
        // a match, dwords counts the fourcc too, and the returned pointer starts at it.
        if (length >= 1 && at + 1 + length <= end && tokens[at + 1] == fourcc) {
            dwords = length;
            return tokens + at + 1;
        }
        at += 1 + length;
    }
    return nullptr;
}

}  // namespace platform::d3d9::shaders
