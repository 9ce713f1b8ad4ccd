// Module-defined loaders: registerLoader, getLoaderCount and loadResource.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DataFolder.h"
#include "resources/MemoryStream.h"

using tarvine::test::DataFolder;

namespace {

// Checks how the kernel picks among registered loaders and who owns what they make. TestLoader and
// TestResource stand in for a module's classes: they answer with preset values and count their
// calls in a Record kept inside the loader. A loadResource call finds a loader by extension, reads
// the file, asks canLoad, then calls createResource and load; the tests follow that path through
// the counts and the console's "load[...]" lines. A resource that is returned belongs to the test,
// which deletes it.
struct Record {
    int canLoadCalls = 0;
    int resourcesMade = 0;
    int resourcesDeleted = 0;
    std::vector<std::string> streamsSeen;   // the bytes each canLoad saw
};

class TestResource : public Resource {
public:
    // Keeps a reference to the loader's Record, so the loader must outlive the resource: the
    // destructor still writes to it.
    TestResource(Record& record, int32_t answer) : record(record), answer(answer) {}
    ~TestResource() override { ++record.resourcesDeleted; }
    // Takes in the whole stream before answering, so even a resource told to fail has read its
    // bytes. 0 means success.
    int32_t load(Stream* stream) override {
        bytes.resize(stream->size());
        stream->read(bytes.data(), stream->size());
        return answer;
    }
    std::string bytes;

private:
    Record& record;
    int32_t answer;
};

// A loader for one extension whose canLoad and load answer as told.
class TestLoader : public ResourceLoader {
public:
    TestLoader(const char* extension, int32_t accepts = 1, int32_t loadAnswer = 0)
        : extension(extension), accepts(accepts), loadAnswer(loadAnswer) {}
    const char* getExtension() override { return extension; }
    int32_t canLoad(Stream* stream) override {
        ++record.canLoadCalls;
        std::string bytes(stream->size(), '\0');
        stream->read(bytes.data(), stream->size());
        // Goes back to the start, as reading has moved the stream to its end and a later load on
        // the same stream would find nothing left.
        stream->seek(0, 0);
        record.streamsSeen.push_back(bytes);
        return accepts;
    }
    Resource* createResource() override {
        ++record.resourcesMade;
        return new TestResource(record, loadAnswer);
    }

    // The pointer is kept, not the text, so the string has to live as long as the loader. The
    // tests pass literals, or null for a loader without an extension.
    const char* extension;
    int32_t accepts;
    int32_t loadAnswer;
    Record record;
};

int countOf(const std::string& text, const std::string& part) {
    int count = 0;
    // Moves on by one character, so overlapping matches count too: "aa" is found twice in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace

class ResourcesLoadResource : public DataFolder {
protected:
    // Hands out the kernel as KernelInterface, the view a module has of it.
    KernelInterface& host() { return *kernel; }
};

TEST_F(ResourcesLoadResource, RegisteringTheSameLoaderTwiceCountsOnce) {
    TestLoader loader("3ds");
    TestLoader other("3ds");
    EXPECT_EQ(host().getLoaderCount(), 0u);
    EXPECT_EQ(host().registerLoader(&loader), 0);
    EXPECT_EQ(host().registerLoader(&loader), 0);
    EXPECT_EQ(host().getLoaderCount(), 1u);
    EXPECT_EQ(host().registerLoader(&other), 0);
    EXPECT_EQ(host().registerLoader(nullptr), -1);
    // Loaders are told apart by address, not extension: the repeat of the first adds nothing, the
    // second "3ds" loader counts, and the refused null leaves the count at 2.
    EXPECT_EQ(host().getLoaderCount(), 2u);
}

TEST_F(ResourcesLoadResource, NoLoaderForTheExtensionReadsNoFile) {
    TestLoader loader("3ds");
    host().registerLoader(&loader);
    writeFile("data/palettes/x.pal", "palette");
    beginConsole();
    EXPECT_EQ(host().loadResource("x.pal"), nullptr);
    EXPECT_EQ(host().loadResource("noextension"), nullptr);
    EXPECT_EQ(host().loadResource(nullptr), nullptr);
    // Each read prints a "load[...]" line, so an empty console shows that x.pal was not opened
    // although it exists.
    EXPECT_EQ(endConsole(), "");
    EXPECT_EQ(loader.record.canLoadCalls, 0);
}

TEST_F(ResourcesLoadResource, SecondLoaderTakesOverWhenTheFirstFails) {
    // Accepts the file in canLoad but answers 7 from load, which counts as failure. The next
    // loader is registered as "ZEN" and still matches "city.zen", as case is ignored.
    TestLoader failing("zen", 1, 7);
    TestLoader working("ZEN");
    host().registerLoader(&failing);
    host().registerLoader(&working);
    writeFile("data/scenes/city.zen", "city bytes");
    beginConsole();
    Resource* resource = host().loadResource("city.zen");
    std::string console = endConsole();
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(countOf(console, "load[data/scenes/city.zen]"), 2);   // the file is read once per loader
    EXPECT_EQ(failing.record.resourcesMade, 1);
    // The kernel deletes the resource whose load failed; the test never sees it.
    EXPECT_EQ(failing.record.resourcesDeleted, 1);
    EXPECT_EQ(working.record.resourcesDeleted, 0);
    EXPECT_EQ(static_cast<TestResource*>(resource)->bytes, "city bytes");
    delete resource;   // the caller's
}

TEST_F(ResourcesLoadResource, LastDotPicksTheLoaderFirstDotPicksTheFolder) {
    TestLoader loader("3ds");
    host().registerLoader(&loader);
    // The last dot gives "3ds", which finds the loader. The first gives "old.3ds", which has no
    // folder of its own, so the file is looked for directly in data/ and not in data/scenes/.
    writeFile("data/model.old.3ds", "model");
    beginConsole();
    Resource* resource = host().loadResource("model.old.3ds");
    EXPECT_NE(endConsole().find("load[data/model.old.3ds]"), std::string::npos);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(loader.record.streamsSeen, std::vector<std::string>{"model"});
    delete resource;
}

TEST_F(ResourcesLoadResource, EmptyOrMissingFileNeverReachesCanLoad) {
    TestLoader loader("3ds");
    host().registerLoader(&loader);
    writeFile("data/scenes/empty.3ds", "");
    beginConsole();
    EXPECT_EQ(host().loadResource("empty.3ds"), nullptr);
    EXPECT_EQ(host().loadResource("missing.3ds"), nullptr);
    endConsole();
    EXPECT_EQ(loader.record.canLoadCalls, 0);
    EXPECT_EQ(loader.record.resourcesMade, 0);
}

TEST_F(ResourcesLoadResource, RefusalsLeaveNothingMade) {
    TestLoader refusing("3ds", 0);
    TestLoader unnamed(nullptr);
    host().registerLoader(&unnamed);   // a loader without an extension is passed over
    host().registerLoader(&refusing);
    writeFile("data/scenes/a.3ds", "a");
    beginConsole();
    EXPECT_EQ(host().loadResource("a.3ds"), nullptr);
    endConsole();
    EXPECT_EQ(refusing.record.canLoadCalls, 1);
    // canLoad answered 0, so createResource was not called and there is nothing to delete.
    EXPECT_EQ(refusing.record.resourcesMade, 0);
    EXPECT_EQ(unnamed.record.canLoadCalls, 0);
}
