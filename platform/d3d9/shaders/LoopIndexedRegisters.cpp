/*
 * Lets model 3 shaders index inputs and vertex outputs by aL, in two steps around the translation
 * to GLSL. rewrite swaps each such operand for a fresh temp and records a site for it; apply then
 * finds the temp's assignment in the GLSL of the rewritten stream and adds a chain of tests over
 * the declared registers. The prefix, register lists and sites carry over from the first step to
 * the second, so both must run on the same object, rewrite first.
 */
#include "d3d9/shaders/LoopIndexedRegisters.h"

#include <algorithm>
#include <regex>

#include "d3d9/shaders/CompiledContainer.h"

namespace platform::d3d9::shaders {

namespace {

constexpr uint32_t kRelative = 1u << 13;
constexpr uint32_t kOutput = 6, kLoop = 15;
constexpr uint32_t kLengthShift = 24, kLengthMask = 0x0F000000u;

bool isLiteralInstruction(uint32_t opcode) {
    return opcode == op::kDef || opcode == op::kDefI || opcode == op::kDefB;
}

// Whether parameters[p] is a register of the type indexed by aL (its address token follows).
bool loopIndexed(const uint32_t* parameters, size_t p, size_t count, uint32_t type) {
    // The bounds test comes first because the address token is read from the next parameter, which
    // must belong to the same instruction.
    return p + 1 < count && registerType(parameters[p]) == type && (parameters[p] & kRelative) != 0 &&
           registerType(parameters[p + 1]) == kLoop;
}

// The operand with its modifiers, swizzle or mask kept, naming temp instead.
uint32_t asTemp(uint32_t parameter, uint32_t temp) { return 0x80000000u | (parameter & 0x0FFF0000u) | temp; }

std::string maskText(uint32_t mask) {
    // A full mask needs no suffix; 0x5 gives ".xz".
    if (mask == 0xF) {
        return "";
    }
    std::string text = ".";
    for (int c = 0; c < 4; ++c) {
        if (mask & (1u << c)) {
            text += "xyzw"[c];
        }
    }
    return text;
}

}  // namespace

// Works in two passes: the first collects declarations, the next free temp and whether anything is
// indexed by aL, the second writes the new stream. On false, out and rewritten have not been
// touched.
bool LoopIndexedRegisters::rewrite(const uint32_t* tokens, const MeasuredStream& measured, std::vector<uint32_t>& out,
                                   MeasuredStream& rewritten) {
    if (measured.version.major != 3) {
        return false;
    }
    prefix = measured.version.vertex ? "vs_" : "ps_";
    uint32_t nextTemp = 0;
    bool any = false;
    forEachInstruction(tokens, measured, [&](uint32_t token, const uint32_t* parameters, size_t count) {
        const uint32_t opcode = token & 0xFFFF;
        if (opcode == op::kDcl && count == 2) {
            const uint32_t type = registerType(parameters[1]);
            if (type == reg::kInput || type == kOutput) {
                (type == reg::kInput ? inputs : outputs).push_back(registerNumber(parameters[1]));
            }
            return;
        }
        // Literal values are raw numbers whose bits could pass for register tokens.
        if (isLiteralInstruction(opcode)) {
            return;
        }
        for (size_t p = 0; p < count; ++p) {
            if (registerType(parameters[p]) == reg::kTemp && (parameters[p] & 0x80000000u) != 0) {
                nextTemp = std::max(nextTemp, registerNumber(parameters[p]) + 1);
            }
            any = any || (p == 0 && loopIndexed(parameters, p, count, kOutput) && measured.version.vertex) ||
                  (p > 0 && loopIndexed(parameters, p, count, reg::kInput));
        }
    });
    if (!any) {
        return false;
    }
    out.assign(tokens, tokens + 1);
    const size_t end = measured.dwords - 1;
    for (size_t at = 1; at < end;) {
        const uint32_t token = tokens[at];
        const bool comment = (token & 0xFFFF) == kCommentOpcode;
        const size_t count = comment ? (token >> 16) & kMaxCommentDwords : parameterCount(tokens, at, end, 3);
        const uint32_t* parameters = tokens + at + 1;
        if (comment || isLiteralInstruction(token & 0xFFFF) || (token & 0xFFFF) == op::kDcl) {
            out.insert(out.end(), tokens + at, tokens + at + 1 + count);
            at += 1 + count;
            continue;
        }
        std::vector<uint32_t> kept;
        for (size_t p = 0; p < count; ++p) {
            const bool output = p == 0 && measured.version.vertex && loopIndexed(parameters, p, count, kOutput);
            // The mov below needs a declared input to name, so with none declared the operand is
            // kept as it is.
            const bool input = p > 0 && !inputs.empty() && loopIndexed(parameters, p, count, reg::kInput);
            if (!output && !input) {
                kept.push_back(parameters[p]);
                continue;
            }
            // Each use gets its own temp, even for a repeated register, so that apply can tell the
            // assignments apart. The mask only matters for outputs; for an input those bits belong
            // to the swizzle.
            const Site site{nextTemp++, registerNumber(parameters[p]), (parameters[p] >> 16) & 0xF, output};
            // An input must be loaded before the instruction that reads it. An output needs no
            // extra instruction here: its temp is written in place and apply adds the copy after
            // it.
            if (input) {
                // mov rT, v(first declared): the GLSL makes it the pick.
                out.insert(out.end(), {op::kMov | 2u << kLengthShift, 0x800F0000u | site.temp,
                                       0x90E40000u | inputs.front()});
            }
            kept.push_back(asTemp(parameters[p], site.temp));
            sites.push_back(site);
            ++p;  // the address token
        }
        // Each replaced operand loses its address token, so the length shrinks: a mad of 5
        // parameters with one indexed source becomes 4.
        out.push_back((token & ~kLengthMask) | uint32_t(kept.size()) << kLengthShift);
        out.insert(out.end(), kept.begin(), kept.end());
        at += 1 + count;
    }
    out.push_back(kEndToken);
    rewritten.version = measured.version;
    rewritten.dwords = out.size();
    return true;
}

void LoopIndexedRegisters::apply(std::string& glsl) const {
    for (const Site& site : sites) {
        const std::string temp = prefix + "r" + std::to_string(site.temp);
        const std::string index = "aL + " + std::to_string(site.base);
        std::smatch match;
        // An input's temp is written whole by the inserted mov, while an output's temp may carry
        // the instruction's write mask.
        const std::regex statement("\\b" + temp + (site.output ? "(\\.[xyzw]+)?" : "") + " = [^;]*;");
        if (!std::regex_search(glsl, match, statement)) {
            continue;
        }
        const size_t at = size_t(match.position(0)), length = size_t(match.length(0));
        if (site.output) {
            const std::string mask = maskText(site.mask);
            std::string picks;
            // For base 1 and outputs o1 and o2 this adds tests of aL + 1 against 1, then 2, and
            // copies the temp to the register that matches. An index that meets no declared output
            // writes nothing.
            for (uint32_t reg : outputs) {
                picks += (picks.empty() ? " if (" : " else if (") + index + " == " + std::to_string(reg) + ") " +
                         prefix + "o" + std::to_string(reg) + mask + " = " + temp + mask + ";";
            }
            glsl.insert(at + length, picks);
        } else {
            std::string pick = "vec4(0.0)";
            // Built from the innermost choice outwards, hence the reverse walk: with v0 and v1
            // declared, v0 is tested first, then v1, and any other index reads vec4(0.0).
            for (auto reg = inputs.rbegin(); reg != inputs.rend(); ++reg) {
                pick = "(" + index + " == " + std::to_string(*reg) + " ? vec4(" + prefix + "v" + std::to_string(*reg) +
                       ") : " + pick + ")";
            }
            glsl.replace(at, length, temp + " = " + pick + ";");
        }
    }
}

}  // namespace platform::d3d9::shaders
