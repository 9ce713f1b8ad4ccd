/*
 * Parses a binary scene into a Scene: a fixed header, then the texture entries, then the records.
 * MemoryStream reads past its end as zeros instead of failing, so each stage compares the sizes it
 * needs with the bytes left before it reads. A failure returns -1 and leaves any arrays already
 * allocated in the scene, where destroySceneArrays can release them.
 */
#include "resources/SceneFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <new>

#include "AssetFiles.h"
#include "resources/DataPath.h"
#include "resources/MemoryStream.h"

namespace {

// 12 skipped bytes plus six 4-byte words.
constexpr uint32_t headerSize = 36;
constexpr uint32_t textureHeaderSize = 8;
// Nine words: one skipped, then eight placed by recordWordOrder, so an entry's third word lands in
// words[5].
constexpr uint32_t recordEntrySize = 36;
// Where each word of a record entry (after its skipped word) goes in the record.
constexpr uint32_t recordWordOrder[8] = {0, 5, 6, 7, 1, 3, 2, 4};

// Little-endian on any host: bytes 10 02 00 00 (hex) give 0x210, or 528.
uint32_t readWord(MemoryStream& stream) {
    uint8_t bytes[4];
    stream.read(bytes, sizeof bytes);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The 64-bit product matters: 65536 × 65536 would wrap to 0 in 32 bits and pass.
bool fits(MemoryStream& stream, uint64_t count, uint64_t entrySize) {
    return count * entrySize <= stream.remaining();
}

int32_t readTextures(Scene& scene, MemoryStream& stream, KernelInterface& kernel) {
    if (scene.textureCount == 0) {
        return 0;
    }
    // Value-initialised, so entries not reached before an early return stay null.
    scene.textures = new (std::nothrow) Texture*[scene.textureCount]();
    if (scene.textures == nullptr) {
        return -1;
    }
    for (uint32_t i = 0; i < scene.textureCount; ++i) {
        // Checked again per entry, because pixel data uses up bytes too: with two textures and 16
        // bytes left, a 4×2 first one takes 8 + 8 and leaves no second header.
        if (!fits(stream, 1, textureHeaderSize)) {
            return -1;
        }
        uint32_t width = readWord(stream);
        uint32_t height = readWord(stream);
        if (!fits(stream, width, height)) {
            return -1;
        }
        scene.textures[i] =
            kernel.createTexture(static_cast<int32_t>(width), static_cast<int32_t>(height), 8, false, nullptr);
        // Steps over the pixel bytes unread. The check above keeps the product within 32 bits.
        stream.seek(static_cast<int32_t>(width * height), 1);
    }
    return 0;
}

int32_t readRecords(Scene& scene, MemoryStream& stream) {
    if (scene.recordCount == 0) {
        return 0;
    }
    scene.records = new (std::nothrow) SceneRecord[scene.recordCount]();
    if (scene.records == nullptr) {
        return -1;
    }
    for (uint32_t j = 0; j < scene.recordCount; ++j) {
        readWord(stream);
        for (uint32_t word : recordWordOrder) {
            scene.records[j].words[word] = readWord(stream);
        }
    }
    return 0;
}

}  // namespace

int32_t readScene(Scene& scene, MemoryStream& stream, KernelInterface& kernel) {
    if (!fits(stream, 1, headerSize)) {
        return -1;
    }
    stream.seek(12, 1);
    scene.value3 = readWord(stream);
    scene.textureCount = readWord(stream);
    scene.recordCount = readWord(stream);
    scene.value0 = readWord(stream);
    scene.value1 = readWord(stream);
    scene.value2 = readWord(stream);
    // Each texture entry takes at least its 8-byte header.
    if (!fits(stream, scene.textureCount, textureHeaderSize) || readTextures(scene, stream, kernel) != 0) {
        return -1;
    }
    // The only bounds check for the records; it also limits the allocation to what the stream can
    // back.
    if (!fits(stream, scene.recordCount, recordEntrySize)) {
        return -1;
    }
    return readRecords(scene, stream);
}

int32_t loadSceneFile(Scene& scene, const char* name, KernelInterface& kernel) {
    MemoryStream stream(name);
    // A file that is there (even empty) is watched; one that no longer reads
    // says why (log and overlay) until it reads again.
    const std::string path = dataPathOf(name);
    struct stat info {};
    // Without a file the stream is empty, so this returns -1 with no problem reported.
    if (::stat(path.c_str(), &info) != 0) {
        return readScene(scene, stream, kernel);
    }
    TarvineFileRead(path.c_str(), nullptr);
    if (readScene(scene, stream, kernel) != 0) {
        char problem[640];
        std::snprintf(problem, sizeof problem,
                      "%s:1:1: the scene file ends before its layout says (%u bytes); the scene is not loaded",
                      path.c_str(), stream.size());
        TarvineSetFileProblem(path.c_str(), problem);
        kernel.log("ERROR %s", problem);
        return -1;
    }
    TarvineSetFileProblem(path.c_str(), nullptr);
    return 0;
}

// Frees the pointer array but not the textures it points to. Nulling both pointers makes a second
// call harmless.
void destroySceneArrays(Scene& scene) {
    delete[] scene.textures;
    scene.textures = nullptr;
    delete[] scene.records;
    scene.records = nullptr;
}

// The scene must come from new.
void destroyScene(Scene* scene) {
    if (scene == nullptr) {
        return;
    }
    destroySceneArrays(*scene);
    delete scene;
}
