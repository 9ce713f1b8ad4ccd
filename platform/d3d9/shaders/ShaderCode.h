// One shader's bytecode as the device runs it: the tokens, the translated
// stage and the stage's pixel-operation variants. Every shader object made
// from the same bytecode while one of them lives shares it, so a second
// create of that bytecode translates, compiles and links nothing, and its
// first draw finds the program (and the driver's code for it) made
// (platform-internal).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "d3d9/shaders/TranslatedStage.h"

namespace platform::d3d9::shaders {

class ShaderCode {
public:
    ShaderCode(const uint32_t* tokens, size_t dwords, std::unique_ptr<TranslatedStage> stage);
    ShaderCode(const ShaderCode&) = delete;
    ShaderCode& operator=(const ShaderCode&) = delete;

    const std::vector<uint32_t>& tokens() const { return function; }
    const TranslatedStage& stage() const { return *translated; }
    // The compiled variant for what the state asks of the pixel (alpha test,
    // fog, sRGB write), made on first use; the plain stage when it cannot be.
    const TranslatedStage& stageFor(const RecordedState& state);
    // The ids of the stage and of its variants, for the programs made of them.
    std::vector<uint64_t> stageIds() const;
    // The device is going: its context frees the GL shaders.
    void orphan();

private:
    std::vector<uint32_t> function;
    std::unique_ptr<TranslatedStage> translated;
    std::map<uint32_t, std::unique_ptr<TranslatedStage>> variants;  // by PixelOperations::packed
};

// The device's shader codes by their bytecode, held weakly: an entry lives
// as long as a shader object holds its code.
class ShaderCodeCache {
public:
    // The live code of exactly these tokens, or null.
    std::shared_ptr<ShaderCode> find(const uint32_t* tokens, size_t dwords) const;
    void add(const std::shared_ptr<ShaderCode>& code);

private:
    static uint64_t hashOf(const uint32_t* tokens, size_t dwords);

    std::unordered_multimap<uint64_t, std::weak_ptr<ShaderCode>> codes;
    size_t sweepAt = 64;  // entries before the next sweep of expired ones
};

}  // namespace platform::d3d9::shaders
