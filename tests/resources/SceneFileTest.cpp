// Scene files written by the tests, loaded through the kernel's interface.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "DataFolder.h"
#include "resources/ResourceStore.h"
#include "resources/StoredTexture.h"

using tarvine::test::DataFolder;

namespace {

// Little-endian 32-bit words and raw bytes, as a scene file holds them.
class SceneBytes {
public:
    // Appends the low byte first whatever the machine's own order: 33 becomes 0x21, 0, 0, 0.
    // Returning the object lets calls be chained.
    SceneBytes& word(uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        }
        return *this;
    }
    SceneBytes& words(std::initializer_list<uint32_t> values) {
        for (uint32_t value : values) {
            word(value);
        }
        return *this;
    }
    // A pixel is one byte in the file, so a 2 × 2 texture needs pixels(4).
    SceneBytes& pixels(size_t count) {
        bytes.append(count, '\x7f');
        return *this;
    }
    // The 36-byte header: 12 skipped bytes, value3, T, R, value0..value2.
    static SceneBytes header(uint32_t textures, uint32_t records) {
        // The two counts are just written down; the caller appends the entries, or leaves them out
        // to make a file that is too short. The other values all differ, so fields read in the
        // wrong order would show.
        SceneBytes scene;
        scene.words({0xAAAAAAAA, 0xBBBBBBBB, 0xCCCCCCCC, 33, textures, records, 10, 11, 12});
        return scene;
    }
    std::string bytes;
};

}  // namespace

// Each test builds a file with SceneBytes, passes it to load and looks at the scene, the kernel's
// scene list and the store. The console output of the latest load is kept for comparison.
class ResourcesSceneFile : public DataFolder {
protected:
    // Writes the scene as data/scenes/<name> and loads it.
    int32_t load(const std::string& name, const std::string& bytes, Scene** out) {
        writeFile("data/scenes/" + name, bytes);
        beginConsole();
        int32_t result = kernel->loadScene(name.c_str(), 0, out);
        console = endConsole();
        return result;
    }
    // Counts the textures in the store, which can be more than a scene holds, since they stay
    // after a failed load or a release.
    size_t textureCount() const { return kernel->resourceStore->textureList().size(); }

    std::string console;
};

TEST_F(ResourcesSceneFile, EmptySceneLoadsWithItsValues) {
    // Starts as a non-null value that is never dereferenced, so the checks show that loadScene
    // wrote to it.
    Scene* scene = reinterpret_cast<Scene*>(1);
    ASSERT_EQ(load("empty.zen", SceneBytes::header(0, 0).bytes, &scene), 0);
    EXPECT_EQ(console, "load[data/scenes/empty.zen]\r\n");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->value0, 10u);
    EXPECT_EQ(scene->value1, 11u);
    EXPECT_EQ(scene->value2, 12u);
    EXPECT_EQ(scene->value3, 33u);
    // The reserved fields are zero although the file starts with 0xAAAAAAAA: the first 12 bytes
    // are skipped, not stored.
    EXPECT_EQ(scene->reserved[0], 0u);
    EXPECT_EQ(scene->reserved[1], 0u);
    EXPECT_EQ(scene->textureCount, 0u);
    EXPECT_EQ(scene->recordCount, 0u);
    // A count of zero leaves its array null, so the count must be checked before the array is
    // used.
    EXPECT_EQ(scene->textures, nullptr);
    EXPECT_EQ(scene->records, nullptr);
    ASSERT_EQ(kernel->scenes.size(), 1u);
    EXPECT_EQ(kernel->scenes[0], scene);
}

TEST_F(ResourcesSceneFile, TextureEntriesMakeBlankTextures) {
    SceneBytes file = SceneBytes::header(2, 0);
    file.words({2, 2}).pixels(4).words({4, 1}).pixels(4);
    // Each entry takes 8 bytes for width and height plus 4 pixels, 12 in all, after the 36-byte
    // header.
    ASSERT_EQ(file.bytes.size(), 36u + 12u + 12u);
    Scene* scene = nullptr;
    ASSERT_EQ(load("two.zen", file.bytes, &scene), 0);
    ASSERT_EQ(scene->textureCount, 2u);
    ASSERT_EQ(textureCount(), 2u);
    // The scene points at the store's own textures, in file order; it holds no copies.
    EXPECT_EQ(scene->textures[0], kernel->resourceStore->textureList()[0]);
    EXPECT_EQ(scene->textures[1], kernel->resourceStore->textureList()[1]);
    EXPECT_STREQ(scene->textures[0]->getName(), "");
    EXPECT_EQ(scene->textures[1]->bitsPerPixel, 0);
}

TEST_F(ResourcesSceneFile, RecordWordsMoveToTheirPlaces) {
    SceneBytes file = SceneBytes::header(0, 2);
    // The first of the nine words is dropped. Each other value equals the place it should end up
    // in: the third word, 5, goes to place 5, and the sixth, 1, to place 1. The second record adds
    // 10 to each, so a wrong step between records would show.
    file.words({100, 0, 5, 6, 7, 1, 3, 2, 4});
    file.words({0, 10, 15, 16, 17, 11, 13, 12, 14});
    Scene* scene = nullptr;
    ASSERT_EQ(load("records.f3d", file.bytes, &scene), 0);
    ASSERT_EQ(scene->recordCount, 2u);
    for (uint32_t word = 0; word < 8; ++word) {
        EXPECT_EQ(scene->records[0].words[word], word);
        EXPECT_EQ(scene->records[1].words[word], 10 + word);
    }
}

TEST_F(ResourcesSceneFile, FilesEndingBeforeTheirLayoutFail) {
    const uint32_t huge = 0x10000;   // 0x10000 × 0x10000 is 2^32: 0 in 32-bit arithmetic
    struct Case {
        const char* what;
        std::string bytes;
        // How many textures were already in the store when the load failed. It is 1 where the
        // first entry is whole and the second is cut: that texture stays though its scene is given
        // up.
        size_t texturesMade;
    };
    // In the first count that wraps, 0x20000000 entries with 8 bytes of width and height need 2^32
    // bytes, which is 0 in 32 bits. A size check done in 32 bits would pass it with no data left.
    const Case cases[] = {
        {"short header", SceneBytes::header(0, 0).bytes.substr(0, 35), 0},
        {"texture entry missing", SceneBytes::header(1, 0).bytes, 0},
        {"texture count wraps in 32 bits", SceneBytes::header(0x20000000, 0).bytes, 0},
        {"texture header cut", SceneBytes::header(1, 0).word(2).bytes, 0},
        {"pixels cut", SceneBytes::header(1, 0).words({2, 2}).pixels(3).bytes, 0},
        {"width × height wraps in 32 bits", SceneBytes::header(1, 0).words({huge, huge}).pixels(8).bytes, 0},
        {"second texture cut", SceneBytes::header(2, 0).words({1, 1}).pixels(1).words({1, 1}).bytes, 1},
        {"record cut", SceneBytes::header(0, 1).words({0, 1, 2, 3, 4, 5, 6, 7}).bytes, 0},
        // 0x071C71C8 × 36 is 2^32 + 32: 32 in 32-bit arithmetic, and 32 bytes follow.
        {"record count wraps in 32 bits", SceneBytes::header(0, 0x071C71C8).words({0, 0, 0, 0, 0, 0, 0, 0}).bytes, 0},
    };
    for (const Case& c : cases) {
        // The store is shared by all the cases, so the difference is compared and not the total.
        size_t before = textureCount();
        Scene* scene = reinterpret_cast<Scene*>(1);
        EXPECT_EQ(load("bad.zen", c.bytes, &scene), -1) << c.what;
        EXPECT_EQ(scene, nullptr) << c.what;
        EXPECT_EQ(textureCount() - before, c.texturesMade) << c.what;
    }
    // A scene enters the kernel's list only when its load succeeds; none of these leaves an entry,
    // not even a null one.
    EXPECT_TRUE(kernel->scenes.empty());
}

TEST_F(ResourcesSceneFile, MissingFileAndBadArgumentsFail) {
    Scene* scene = reinterpret_cast<Scene*>(1);
    beginConsole();
    EXPECT_EQ(kernel->loadScene("absent.zen", 0, &scene), -1);
    EXPECT_EQ(endConsole(),
              "load[data/scenes/absent.zen]\r\n"
              "Error: file not found data/scenes/absent.zen\n");
    EXPECT_EQ(scene, nullptr);
    // Set again because the call before cleared it; otherwise the null name's check would pass
    // without loadScene writing anything.
    scene = reinterpret_cast<Scene*>(1);
    EXPECT_EQ(kernel->loadScene(nullptr, 0, &scene), -1);
    EXPECT_EQ(scene, nullptr);
    writeFile("data/scenes/fine.zen", SceneBytes::header(0, 0).bytes);
    // The file exists and is valid, so the missing place for the result is the sole reason for -1.
    EXPECT_EQ(kernel->loadScene("fine.zen", 0, nullptr), -1);
    EXPECT_TRUE(kernel->scenes.empty());
}

TEST_F(ResourcesSceneFile, ReleaseTwiceFindsNothingTheSecondTime) {
    SceneBytes file = SceneBytes::header(1, 1);
    file.words({1, 1}).pixels(1).words({0, 1, 2, 3, 4, 5, 6, 7, 8});
    Scene* first = nullptr;
    Scene* second = nullptr;
    ASSERT_EQ(load("a.zen", file.bytes, &first), 0);
    ASSERT_EQ(load("b.zen", file.bytes, &second), 0);
    EXPECT_EQ(kernel->releaseScene(first), 0);
    ASSERT_EQ(kernel->scenes.size(), 2u);   // the entry stays, as null
    EXPECT_EQ(kernel->scenes[0], nullptr);
    // The address is no longer in the list, so nothing is released. The result is 0 here too, as
    // it is for null and for a scene the kernel didn't make, so it doesn't tell whether something
    // was freed.
    EXPECT_EQ(kernel->releaseScene(first), 0);
    EXPECT_EQ(kernel->releaseScene(nullptr), 0);
    // Lives on the stack, so releaseScene must find a scene in its list before it frees it.
    Scene stranger{};
    EXPECT_EQ(kernel->releaseScene(&stranger), 0);
    EXPECT_EQ(kernel->scenes[1], second);
    EXPECT_EQ(textureCount(), 2u);   // the textures outlive their scenes
}

// Checked by the leak checker of the sanitizer build: teardown frees the
// scene still held, its arrays and, with the store, its textures.
TEST_F(ResourcesSceneFile, SceneStillHeldIsFreedByTeardown) {
    SceneBytes file = SceneBytes::header(1, 2);
    file.words({1, 1}).pixels(1).words({0, 1, 2, 3, 4, 5, 6, 7, 8}).words({0, 1, 2, 3, 4, 5, 6, 7, 8});
    Scene* scene = nullptr;
    ASSERT_EQ(load("held.zen", file.bytes, &scene), 0);
    // Destroys the kernel while the scene is still in its list. The reset in TearDown then finds
    // an empty pointer and does nothing.
    kernel.reset();
}
