#include "d3d9/shaders/BytecodePrepass.h"

#include <algorithm>
#include <cstring>

#include "d3d9/device/RecordedState.h"
#include "d3d9/shaders/CompiledContainer.h"

namespace platform::d3d9::shaders {

namespace {

constexpr uint32_t kRelative = 1u << 13;
constexpr uint32_t kPredicated = 1u << 28;
constexpr uint32_t kUsagePosition = 0;

bool isFloatConstant(uint32_t type) {
    return type == reg::kConst || type == reg::kConst2 || type == reg::kConst3 || type == reg::kConst4;
}

bool hasLiterals(uint32_t opcode) { return opcode == op::kDef || opcode == op::kDefI || opcode == op::kDefB; }

// The pieces of one instruction of the source stream.
struct Instruction {
    uint32_t token;
    const uint32_t* parameters;
    size_t count;
    uint32_t opcode() const { return token & 0xFFFF; }
};

bool readsConstantsRelatively(const Instruction& in) {
    if (hasLiterals(in.opcode()) || in.opcode() == op::kDcl) {
        return false;
    }
    return std::any_of(in.parameters, in.parameters + in.count, [](uint32_t p) {
        return (p & 0x80000000u) != 0 && (p & kRelative) != 0 && isFloatConstant(registerType(p));
    });
}

// A constant table with one float4 array over registers 0..count-1, in the
// layout D3DX writes (offsets count bytes from the start of the header).
std::vector<uint32_t> wholeFileTable(uint32_t versionToken, uint32_t count) {
    constexpr uint32_t kHeader = 28, kInfo = 28, kType = 48, kStrings = 64;
    std::vector<uint32_t> table(kStrings / 4 + 2, 0);
    const uint32_t name = kStrings, creator = kStrings + 4;
    const uint32_t header[] = {kHeader, creator, versionToken, 1, kInfo, 0, creator};
    std::copy(std::begin(header), std::end(header), table.begin());
    // Name, register set FLOAT4 (2) and index 0, count and reserved, type info, no default.
    const uint32_t info[] = {name, 2u, count, kType, 0};
    std::copy(std::begin(info), std::end(info), table.begin() + kInfo / 4);
    // Class vector (1), type float (3), one row of four columns, count elements, no members.
    const uint32_t type[] = {1u | 3u << 16, 1u | 4u << 16, count, 0};
    std::copy(std::begin(type), std::end(type), table.begin() + kType / 4);
    std::memcpy(&table[name / 4], "tvc", 4);
    std::memcpy(&table[creator / 4], "tv", 3);
    table.insert(table.begin(), kConstantTableFourCC);
    table.insert(table.begin(), kCommentOpcode | uint32_t(table.size()) << 16);
    return table;
}

// A temp register no instruction of the stream names.
uint32_t unusedTemp(const std::vector<Instruction>& instructions) {
    uint32_t next = 0;
    for (const Instruction& in : instructions) {
        if (hasLiterals(in.opcode())) {
            continue;
        }
        for (size_t p = 0; p < in.count; ++p) {
            if (registerType(in.parameters[p]) == reg::kTemp && (in.parameters[p] & 0x80000000u) != 0) {
                next = std::max(next, registerNumber(in.parameters[p]) + 1);
            }
        }
    }
    return next;
}

uint32_t instructionToken(uint32_t opcode, size_t parameters) { return opcode | uint32_t(parameters) << 24; }

// nrm dst, src as dp3 s.x, src, src / rsq s.x, s.x / mul dst, src, s.x.
void expandNormalise(const Instruction& in, uint32_t scratch, std::vector<uint32_t>& out) {
    const uint32_t* source = in.parameters + 1;
    const size_t sourceCount = in.count - 1;
    const uint32_t scratchX = 0x80010000u | scratch, readScratchX = 0x80000000u | scratch;
    out.push_back(instructionToken(op::kDp3, 1 + 2 * sourceCount));
    out.push_back(scratchX);
    out.insert(out.end(), source, source + sourceCount);
    out.insert(out.end(), source, source + sourceCount);
    out.insert(out.end(), {instructionToken(op::kRsq, 2), scratchX, readScratchX});
    out.push_back(instructionToken(op::kMul, 2 + sourceCount));
    out.push_back(in.parameters[0]);
    out.insert(out.end(), source, source + sourceCount);
    out.push_back(readScratchX);
}

// sgn's last two operands are scratch registers Direct3D may overwrite: here
// they name the source, which is always initialised.
void copyWithSourceAsScratch(const Instruction& in, std::vector<uint32_t>& out) {
    out.push_back(in.token);
    out.insert(out.end(), in.parameters, in.parameters + in.count);
    const uint32_t source = in.parameters[1] & ~(kRelative | 0x0F000000u);  // no relative address, no modifier
    out[out.size() - 1] = source;
    out[out.size() - 2] = source;
}

// ---- Co-issued pairs (model 1 pixel shaders) ----

constexpr uint32_t kCoissue = 1u << 30;

bool sameRegister(uint32_t a, uint32_t b) {
    return registerType(a) == registerType(b) && registerNumber(a) == registerNumber(b);
}

// The components of a source register an instruction reads: the swizzle's
// picks for the components it writes, or for all it takes in (dp3, dp4 and
// whatever else does not work component by component).
uint32_t componentsRead(const Instruction& in, uint32_t source) {
    uint32_t positions = 0xF;
    switch (in.opcode()) {
        case op::kDp3: positions = 0x7; break;
        case op::kMov: case op::kAdd: case op::kSub: case op::kMad: case op::kMul: case op::kMin: case op::kMax:
        case op::kLrp: case op::kCnd: case op::kCmp: positions = (in.parameters[0] >> 16) & 0xF; break;
        default: break;
    }
    uint32_t read = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        if (positions & (1u << i)) {
            read |= 1u << ((source >> (16 + 2 * i)) & 3);
        }
    }
    return read;
}

// Whether `reader` reads a component `writer` writes.
bool readsWhatItWrites(const Instruction& reader, const Instruction& writer) {
    const uint32_t written = writer.parameters[0];
    for (size_t p = 1; p < reader.count; ++p) {
        if (sameRegister(reader.parameters[p], written) &&
            (componentsRead(reader, reader.parameters[p]) & (written >> 16) & 0xF) != 0) {
            return true;
        }
    }
    return false;
}

void copyWithoutCoissue(const Instruction& in, std::vector<uint32_t>& out) {
    out.push_back(in.token & ~kCoissue);
    out.insert(out.end(), in.parameters, in.parameters + in.count);
}

// A co-issued pair reads the registers as they were before it; MojoShader
// runs it in order. So the pair goes in an order where neither reads what
// the other has written, or, when each reads the other's result, the second
// reads a copy of the first's destination made before the pair.
void orderCoissuedPair(const Instruction& first, const Instruction& second, uint32_t scratch,
                       std::vector<uint32_t>& out) {
    if (!readsWhatItWrites(second, first)) {
        copyWithoutCoissue(first, out);
        copyWithoutCoissue(second, out);
    } else if (!readsWhatItWrites(first, second)) {
        copyWithoutCoissue(second, out);
        copyWithoutCoissue(first, out);
    } else {
        const uint32_t written = first.parameters[0];
        out.insert(out.end(), {op::kMov, 0x800F0000u | scratch, 0x80E40000u | (written & 0x70001FFFu)});
        copyWithoutCoissue(first, out);
        out.push_back(second.token & ~kCoissue);
        out.push_back(second.parameters[0]);
        for (size_t p = 1; p < second.count; ++p) {
            const uint32_t source = second.parameters[p];
            // The same swizzle and modifier, on the copy.
            out.push_back(sameRegister(source, written) ? 0x80000000u | (source & 0x0FFF0000u) | scratch : source);
        }
    }
}

bool pairs(const std::vector<Instruction>& instructions, size_t first, const StreamVersion& version) {
    return !version.vertex && version.major == 1 && first + 1 < instructions.size() &&
           (instructions[first + 1].token & kCoissue) != 0 && instructions[first].count >= 2 &&
           instructions[first + 1].count >= 2 && instructions[first].parameters + instructions[first].count + 1 ==
                                                      instructions[first + 1].parameters;
}

bool declaresPixelPosition(const Instruction& in, const StreamVersion& version) {
    if (version.vertex || version.major < 3 || in.opcode() != op::kDcl || in.count < 2) {
        return false;
    }
    const uint32_t usage = in.parameters[0] & 0x1F, index = (in.parameters[0] >> 16) & 0x0F;
    return usage == kUsagePosition && index == 0 && registerType(in.parameters[1]) == reg::kInput;
}

}  // namespace

bool prepareForTranslation(const uint32_t* tokens, const MeasuredStream& measured, std::vector<uint32_t>& out,
                           MeasuredStream& prepared, std::string& error) {
    std::vector<Instruction> instructions;
    bool relative = false;
    forEachInstruction(tokens, measured, [&](uint32_t token, const uint32_t* parameters, size_t count) {
        instructions.push_back({token, parameters, count});
        relative = relative || readsConstantsRelatively(instructions.back());
    });
    for (const Instruction& in : instructions) {
        if (declaresPixelPosition(in, measured.version)) {
            error = "a ps_3_0 input is declared POSITION0 (the pixel's position is vPos)";
            return false;
        }
    }
    const uint32_t scratch = unusedTemp(instructions);
    out.clear();
    out.push_back(tokens[0]);
    if (relative) {
        const uint32_t registers = measured.version.vertex ? RecordedState::kVertexFloatConstants
                                                           : RecordedState::kPixelFloatConstants;
        const std::vector<uint32_t> table = wholeFileTable(tokens[0], registers);
        out.insert(out.end(), table.begin(), table.end());
    }
    const size_t end = measured.dwords - 1;
    size_t next = 0;
    for (size_t at = 1; at < end;) {
        const uint32_t token = tokens[at];
        if ((token & 0xFFFF) == kCommentOpcode) {
            const size_t length = (token >> 16) & kMaxCommentDwords;
            // The stream's own constant table gives way to the one above.
            if (!(relative && length >= 1 && tokens[at + 1] == kConstantTableFourCC)) {
                out.insert(out.end(), tokens + at, tokens + at + 1 + length);
            }
            at += 1 + length;
            continue;
        }
        const Instruction& in = instructions[next++];
        const bool plain = (in.token & kPredicated) == 0 && measured.version.major >= 2;
        // A source is one token, or two with a relative address.
        if (in.opcode() == op::kNrm && (in.count == 2 || in.count == 3) && plain && scratch < 0x800) {
            expandNormalise(in, scratch, out);
        } else if (in.opcode() == op::kSgn && (in.count == 4 || in.count == 5) && plain) {
            copyWithSourceAsScratch(in, out);
        } else if (pairs(instructions, next - 1, measured.version)) {
            const Instruction& second = instructions[next++];
            orderCoissuedPair(in, second, scratch, out);
            at += 1 + second.count;
        } else {
            out.insert(out.end(), tokens + at, tokens + at + 1 + in.count);
        }
        at += 1 + in.count;
    }
    out.push_back(kEndToken);
    prepared.version = measured.version;
    prepared.dwords = out.size();
    return true;
}

}  // namespace platform::d3d9::shaders
