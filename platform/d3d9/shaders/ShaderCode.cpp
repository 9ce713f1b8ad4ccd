/*
 * Holds one bytecode's compiled stage with its variants, and finds codes again by hash. stageFor
 * picks the plain stage or a variant keyed by the packed pixel operations, compiling it on the
 * first request. The cache stores weak pointers and add does not look for duplicates, so callers
 * try find first and add only what it did not return.
 */
#include "d3d9/shaders/ShaderCode.h"

#include <algorithm>
#include <cstdio>

#include "d3d9/shaders/PixelOperations.h"

namespace platform::d3d9::shaders {

ShaderCode::ShaderCode(const uint32_t* tokens, size_t dwords, std::unique_ptr<TranslatedStage> stage)
    : function(tokens, tokens + dwords), translated(std::move(stage)) {}

const TranslatedStage& ShaderCode::stageFor(const RecordedState& state) {
    if (translated->vertex()) {
        return *translated;
    }
    const PixelOperations operations = pixelOperationsOf(state, translated->source().version);
    if (operations.none()) {
        return *translated;
    }
    auto found = variants.find(operations.packed());
    if (found == variants.end()) {
        std::string error;
        auto variant = TranslatedStage::compile(translated->source(), operations, error);
        if (variant == nullptr) {
            std::fprintf(stderr, "d3d9: a pixel shader with alpha test, fog or sRGB write does not compile: %s\n",
                         error.c_str());
        }
        // A failed compile is stored as null too, so it is tried and logged once per key, and
        // later calls fall through to the plain stage.
        found = variants.emplace(operations.packed(), std::move(variant)).first;
    }
    return found->second != nullptr ? *found->second : *translated;
}

std::vector<uint64_t> ShaderCode::stageIds() const {
    std::vector<uint64_t> ids = {translated->id()};
    for (const auto& [key, variant] : variants) {
        if (variant != nullptr) {
            ids.push_back(variant->id());
        }
    }
    return ids;
}

void ShaderCode::orphan() {
    translated->orphan();
    for (auto& [key, variant] : variants) {
        if (variant != nullptr) {
            variant->orphan();
        }
    }
}

uint64_t ShaderCodeCache::hashOf(const uint32_t* tokens, size_t dwords) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a over the tokens
    for (size_t i = 0; i < dwords; ++i) {
        hash = (hash ^ tokens[i]) * 1099511628211ull;
    }
    return hash;
}

std::shared_ptr<ShaderCode> ShaderCodeCache::find(const uint32_t* tokens, size_t dwords) const {
    auto [first, last] = codes.equal_range(hashOf(tokens, dwords));
    for (auto it = first; it != last; ++it) {
        std::shared_ptr<ShaderCode> code = it->second.lock();
        // Different tokens may share a hash, so the length and then the tokens themselves are
        // compared. The locked pointer keeps the code alive while this happens.
        if (code != nullptr && code->tokens().size() == dwords && std::equal(tokens, tokens + dwords, code->tokens().data())) {
            return code;
        }
    }
    return nullptr;
}

void ShaderCodeCache::add(const std::shared_ptr<ShaderCode>& code) {
    if (codes.size() >= sweepAt) {
        std::erase_if(codes, [](const auto& entry) { return entry.second.expired(); });
        // The threshold grows with the survivors, so sweeps stay rare as the map fills: 50 live
        // entries put the next sweep at 100, while 20 leave it at 64.
        sweepAt = std::max<size_t>(64, codes.size() * 2);
    }
    codes.emplace(hashOf(code->tokens().data(), code->tokens().size()), code);
}

}  // namespace platform::d3d9::shaders
