// The resource store without a device: textures and cameras are still
// stored, named and found; a texture just has no Direct3D texture.
#include <gtest/gtest.h>

#include <string>

#include "resources/PathCamera.h"
#include "resources/ResourceStore.h"
#include "resources/StoredTexture.h"

// Exercises the store's bookkeeping with a null device, so no window is needed and names, lookups
// and list sizes can be checked alone. Each test has its own ResourceStore on the stack, so
// nothing carries over between them. The load and get calls look a name up, ignoring case, and add
// an entry when none matches; the create calls add one without looking. The pointers belong to the
// store and are dead after clear.
TEST(ResourcesStore, TextureOfANameIsMadeOnceInAnyLetterCase) {
    ResourceStore store;
    Texture* first = store.loadTexture("data/textures/Logo.png", nullptr);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(store.loadTexture("DATA/TEXTURES/LOGO.PNG", nullptr), first);
    EXPECT_EQ(store.textureList().size(), 1u);
    EXPECT_STREQ(first->getName(), "data/textures/Logo.png");
    EXPECT_EQ(first->texture, nullptr);   // no device: nothing loaded, still stored
    EXPECT_EQ(first->bitsPerPixel, 0);
}

TEST(ResourcesStore, RenderTargetIsFoundByName) {
    ResourceStore store;
    Texture* target = store.createTexture(256, 256, true, "rt", nullptr);
    EXPECT_EQ(store.loadTexture("RT", nullptr), target);
    EXPECT_EQ(store.textureList().size(), 1u);
}

TEST(ResourcesStore, UnnamedTextureIsNeverFound) {
    ResourceStore store;
    Texture* unnamed = store.createTexture(4, 4, false, nullptr, nullptr);
    Texture* empty = store.createTexture(4, 4, false, "", nullptr);
    EXPECT_STREQ(unnamed->getName(), "");
    // Both textures have an empty name, and asking for "" returns neither: an empty name doesn't
    // take part in the lookup. A null name gives null.
    EXPECT_NE(store.loadTexture("", nullptr), unnamed);
    EXPECT_NE(store.loadTexture("", nullptr), empty);
    EXPECT_EQ(store.loadTexture(nullptr, nullptr), nullptr);
}

TEST(ResourcesStore, LongNamesAreCutInTheRecordAndFoundWhole) {
    ResourceStore store;
    const std::string a = "data/textures/intro/background_a.png";
    const std::string b = "data/textures/intro/background_b.png";   // the same first 31 characters
    // Both paths are cut to "data/textures/intro/background_" in the record, and differ first at
    // the 32nd character. Comparing the cut names would return the first texture for both, so the
    // lookup has to use the whole name.
    Texture* first = store.loadTexture(a.c_str(), nullptr);
    Texture* second = store.loadTexture(b.c_str(), nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(std::string(first->getName()), a.substr(0, 31));
    EXPECT_EQ(store.loadTexture(a.c_str(), nullptr), first);
    EXPECT_EQ(store.loadTexture(b.c_str(), nullptr), second);

    Camera* camera = store.getCamera(b.c_str());
    EXPECT_EQ(std::string(camera->getName()), b.substr(0, 31));
    EXPECT_EQ(store.getCamera(b.c_str()), camera);
    // No camera has the name a yet, so this call makes a second one whose visible name equals the
    // first's.
    EXPECT_NE(store.getCamera(a.c_str()), camera);
}

TEST(ResourcesStore, CamerasAreFoundOrMade) {
    ResourceStore store;
    Camera* made = store.createCamera("Main");
    EXPECT_EQ(store.getCamera("MAIN"), made);
    Camera* other = store.getCamera("other");
    EXPECT_NE(other, made);
    EXPECT_EQ(store.createCamera("main") == made, false);   // create always makes a new one
    EXPECT_EQ(store.getCamera("main"), made);              // the first of the name is found
    // The three are "Main", "other" and the second "main"; the getCamera calls that found a match
    // added nothing.
    EXPECT_EQ(store.cameraList().size(), 3u);
    EXPECT_EQ(store.getCamera(nullptr), nullptr);
    EXPECT_EQ(store.createCamera(nullptr), nullptr);
}

TEST(ResourcesStore, UpdateCamerasAdvancesEveryPath) {
    ResourceStore store;
    Camera* a = store.createCamera("a");
    Camera* b = store.createCamera("b");
    Camera* idle = store.createCamera("idle");
    for (Camera* camera : {a, b}) {
        // One key is enough to give a camera a path. The idle camera has none, and its time stays
        // at 0.
        camera->keyCount = 1;
        camera->keys[0] = CameraKey{};
    }
    b->pathSpeed = 2.0f;
    store.updateCameras(3.0f);
    EXPECT_EQ(a->pathTime, 3.0f);
    // Path time grows by the step times the camera's speed: 3 × 2 = 6 here, and 3 for the camera
    // left at its starting speed.
    EXPECT_EQ(b->pathTime, 6.0f);
    EXPECT_EQ(idle->pathTime, 0.0f);
}

TEST(ResourcesStore, ClearEmptiesBothListsAndTheStoreStaysUsable) {
    ResourceStore store;
    store.loadTexture("x.png", nullptr);
    store.createCamera("c");
    store.clear();
    EXPECT_TRUE(store.textureList().empty());
    EXPECT_TRUE(store.cameraList().empty());
    EXPECT_NE(store.loadTexture("x.png", nullptr), nullptr);
}
