// The resource operations used by a real driver module in the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/RunFolder.h"

using tarvine::test::RunFolder;
using tarvine::test::splitLines;

namespace {

// Appends each value lowest byte first, whatever the host's byte order: 1000 becomes E8 03 00 00.
// The string may hold zero bytes, so its length counts, not a terminator.
std::string words(std::initializer_list<uint32_t> values) {
    std::string bytes;
    for (uint32_t value : values) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<char>(value >> (8 * i)));
        }
    }
    return bytes;
}

}  // namespace

TEST(ResourcesRun, DriverModuleLoadsResourcesScenesAndCameras) {
    RunFolder folder;
    folder.installTestModule("resource_driver.dll");
    folder.writeFile("data/hello.word", "words of hello");
    // The single byte "p" follows 36 + 8 bytes, so the words after it start at offset 45, off any
    // four-byte boundary.
    std::string city = words({0, 0, 0, 3, 1, 1, 10, 11, 12}) + words({1, 1}) + "p" +
                       words({100, 0, 5, 6, 7, 1, 3, 2, 4});
    folder.writeFile("data/scenes/city.zen", city);
    // Nine words make the 36 bytes the expected error names. The sixth is 1000 where the good
    // scene has 1, and nothing follows the ninth.
    folder.writeFile("data/scenes/bad.zen", words({0, 0, 0, 3, 0, 1000, 10, 11, 12}));

    auto result = folder.run();
    EXPECT_EQ(result.exitStatus, 0) << result.out << result.err;
    const std::vector<std::string> expected = {
        "loaders 1\r",
        "load[data/hello.word]\r",
        "resource words of hello\r",
        "load[data/none.word]\r",
        "missing (none)\r",
        "load[data/scenes/city.zen]\r",
        "scene 0 textures 1 records 1 words 01234567\r",
        "release 0 0\r",
        "load[data/scenes/city.zen]\r",
        "held 0\r",
        "load[data/scenes/bad.zen]\r",
        "ERROR data/scenes/bad.zen:1:1: the scene file ends before its layout says (36 bytes); the scene is not loaded\r",
        "bad -1 null\r",
        "camera same 1 projection 2.144507\r",
    };
    std::vector<std::string> lines = splitLines(folder.readFile("log.txt"));
    auto first = std::find(lines.begin(), lines.end(), expected.front());   // after the loader's own lines
    // If the first expected line is absent, the range is empty and the comparison fails. It runs
    // to the log's end, so extra trailing lines fail too.
    EXPECT_EQ(std::vector<std::string>(first, lines.end()), expected);
    EXPECT_NE(result.out.find("load[data/none.word]\r\nError: file not found data/none.word\n"), std::string::npos)
        << result.out;
}
