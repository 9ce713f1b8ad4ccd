// Streams and the data folder: the path rule, memory streams over data
// files, file streams and their console errors.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "DataFolder.h"
#include "resources/DataPath.h"
#include "resources/FileStream.h"
#include "resources/MemoryStream.h"

using tarvine::test::DataFolder;

// Folder choice depends on the extension whatever its case, and two rules meet in the table. Most
// rows take the text from the first dot, so model.old.3ds has the extension .old.3ds, matches no
// folder and stays directly in data/. Music is matched at the end of the name instead, which is
// why tune.old.xm still goes to data/music. A name that matches nothing, even the empty one, is
// still put behind data/.
TEST(ResourcesDataPath, FolderFollowsTheExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"logo.TGA", "data/textures/logo.TGA"},
        {"tune.xm", "data/music/tune.xm"},
        {"tune.old.xm", "data/music/tune.old.xm"},
        {"SONG.IT", "data/music/SONG.IT"},
        {"a.b.tga", "data/a.b.tga"},                         // extension from the first dot: .b.tga
        {"notes.txt", "data/notes.txt"},
        {"pal.col", "data/palettes/pal.col"},
        {"x.pal", "data/palettes/x.pal"},
        {"intro/logo.tga", "data/textures/intro/logo.tga"},  // sub-folders kept
        {"model.old.3ds", "data/model.old.3ds"},
        {"city.3DS", "data/scenes/city.3DS"},
        {"big.scrawl", "data/fonts/big.scrawl"},
        {"clip.wmv", "data/videos/clip.wmv"},
        {"readme", "data/readme"},                           // no dot
        {"it", "data/it"},                                   // shorter than the music test
        {"xm", "data/xm"},
        {"", "data/"},
        {"tga.", "data/tga."},
    };
    for (const auto& [name, path] : cases) {
        EXPECT_EQ(dataPathOf(name), path) << name;
    }
}

// The empty subclass gives these tests a suite name of their own. They rely on the base for
// writeFile, the console capture and kernelInterface, through which the load line is logged.
class ResourcesMemoryStream : public DataFolder {};

TEST_F(ResourcesMemoryStream, ReadsTheWholeFileAfterItsLogLine) {
    writeFile("data/textures/logo.tga", std::string("0123456789"));
    beginConsole();
    {
        MemoryStream stream("logo.tga");
        // An assertion rather than an expectation, since the reads below use a fixed buffer of 10
        // bytes.
        ASSERT_EQ(stream.size(), 10u);
        char bytes[10];
        // A read that delivers every byte answers 0, not the number of bytes, so callers cannot
        // take the result as a length.
        EXPECT_EQ(stream.read(bytes, 10), 0);
        EXPECT_EQ(std::string(bytes, 10), "0123456789");
        EXPECT_TRUE(stream.atEnd());
    }
    // The load line ends in a carriage return and a newline, while the error lines in the next
    // tests end in a bare newline. The comparison is exact, so a second line or a changed ending
    // fails here.
    EXPECT_EQ(endConsole(), "load[data/textures/logo.tga]\r\n");
}

// A failed open leaves a usable stream of size 0 rather than an exception. The path is logged
// before the file is looked for, so the load line stands before the error.
TEST_F(ResourcesMemoryStream, MissingFileLogsThenPrintsTheError) {
    beginConsole();
    MemoryStream stream("none.tga");
    EXPECT_EQ(endConsole(),
              "load[data/textures/none.tga]\r\n"
              "Error: file not found data/textures/none.tga\n");
    EXPECT_EQ(stream.size(), 0u);
    EXPECT_TRUE(stream.atEnd());
    // With no byte left at the position there is nothing to point at, so current() answers null
    // and callers must check it before they dereference.
    EXPECT_EQ(stream.current(), nullptr);
    char byte = 'x';
    stream.read(&byte, 1);   // nothing to read: zero-filled, never a fault
    EXPECT_EQ(byte, 0);
}

TEST_F(ResourcesMemoryStream, FolderIsNotAFile) {
    std::filesystem::create_directories("data/textures/sub.tga");
    beginConsole();
    // An empty name becomes the path data/, which exists but is a folder, so it takes the same
    // error route as a missing file.
    MemoryStream empty("");
    MemoryStream folder("sub.tga");
    EXPECT_EQ(endConsole(),
              "load[data/]\r\nError: file not found data/\n"
              "load[data/textures/sub.tga]\r\nError: file not found data/textures/sub.tga\n");
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(folder.size(), 0u);
}

// The pipe lies in data/scenes because that is where the .3ds extension leads. If the stream
// opened it like a file, this test would hang instead of failing, so the kind of file has to be
// settled without a blocking open.
TEST_F(ResourcesMemoryStream, PipeIsNotAFile) {
    std::filesystem::create_directories("data/scenes");
    ASSERT_EQ(mkfifo("data/scenes/pipe.3ds", 0644), 0);
    beginConsole();
    MemoryStream pipe("pipe.3ds");   // would wait at its open for a writer
    EXPECT_EQ(endConsole(), "load[data/scenes/pipe.3ds]\r\nError: file not found data/scenes/pipe.3ds\n");
    EXPECT_EQ(pipe.size(), 0u);
}

// Size 0 alone does not tell an empty file from a missing one: both report it, and the error line
// is what separates them.
TEST_F(ResourcesMemoryStream, EmptyFileIsEmptyWithoutAnError) {
    writeFile("data/empty.txt", "");
    beginConsole();
    MemoryStream stream("empty.txt");
    EXPECT_EQ(endConsole(), "load[data/empty.txt]\r\n");
    EXPECT_EQ(stream.size(), 0u);
}

TEST_F(ResourcesMemoryStream, WithoutAKernelNothingIsLogged) {
    writeFile("data/a.txt", "a");
    // The load line goes out through this pointer. With it null the line is dropped, but the file
    // must still be loaded in full.
    kernelInterface = nullptr;
    beginConsole();
    MemoryStream stream("a.txt");
    EXPECT_EQ(endConsole(), "");
    EXPECT_EQ(stream.size(), 1u);
}

// Sizes on both sides of where buffers move from the heap to a mapping
// (2 MiB), and an odd size past a huge page: every byte arrives, through the
// file and through a copy, and reads past the end still zero-fill.
TEST_F(ResourcesMemoryStream, LargeFilesArriveWholeOnEitherKindOfBuffer) {
    // The lengths are 2097151, 2097152 and 3149825 bytes: one below the switch, one exactly on it,
    // and one that ends a byte into a further 4096-byte page.
    for (uint32_t length : {(2u << 20) - 1, 2u << 20, (3u << 20) + 4097}) {
        std::string bytes(length, '\0');
        for (uint32_t i = 0; i < length; ++i) {
            // The product wraps at 32 bits and its top byte is kept, so i = 0, 1, 2 give 0x00,
            // 0x9E, 0x3C. Unlike a plain i & 255, the pattern does not repeat every 256 bytes: i =
            // 4096 gives 0x77, so a page copied to the wrong place shows up.
            bytes[i] = static_cast<char>(i * 2654435761u >> 24);
        }
        writeFile("data/big.bin", bytes);
        kernelInterface = nullptr;
        MemoryStream stream("big.bin");
        ASSERT_EQ(stream.size(), length);
        EXPECT_EQ(std::memcmp(stream.handle, bytes.data(), length), 0) << length;
        MemoryStream copy(bytes.data(), length);
        ASSERT_EQ(copy.size(), length);
        EXPECT_EQ(std::memcmp(copy.handle, bytes.data(), length), 0) << length;
        // The ones make the zero fill visible: a read that left the last two bytes alone would
        // leave ones there.
        char tail[4] = {1, 1, 1, 1};
        // Origin 2 counts back from the end, so this stands at length - 2. Of the 4 bytes read
        // next, two exist and two must come back as zeros.
        stream.seek(2, 2);
        stream.read(tail, 4);
        EXPECT_EQ(std::string(tail, 4), bytes.substr(length - 2) + std::string(2, '\0')) << length;
    }
}

// A sysfs file says 4096 bytes but holds a short line: the stream keeps the
// size the file claimed and reads zeros where the bytes never came, as for
// a file that shrinks while it is read.
TEST_F(ResourcesMemoryStream, BytesThatNeverCameReadAsZeros) {
    const char* claimsMore = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat info {};
    // More than 64 bytes must be claimed because the search for the newline below looks through
    // the first 64 bytes of the buffer.
    if (stat(claimsMore, &info) != 0 || info.st_size <= 64) {
        GTEST_SKIP() << "no sysfs file that claims more than it holds";
    }
    std::filesystem::create_directories("data");
    // The link makes the file reachable by a plain name, since a stream opens its name under
    // data/. The .bin extension has no folder of its own.
    std::filesystem::create_symlink(claimsMore, "data/short.bin");
    kernelInterface = nullptr;
    MemoryStream stream("short.bin");
    ASSERT_EQ(stream.size(), static_cast<uint32_t>(info.st_size));
    const uint8_t* bytes = static_cast<const uint8_t*>(stream.handle);
    // The newline ends the text that really arrived. From the next byte up to the claimed size,
    // the buffer must hold zeros and not leftovers of the allocation.
    const uint8_t* line = static_cast<const uint8_t*>(std::memchr(bytes, '\n', 64));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(std::all_of(line + 1, bytes + stream.size(), [](uint8_t b) { return b == 0; }));
}

// "data/" + 506 characters = 511, split into sub-folders within the file system's limit.
std::string longestName() { return std::string(250, 'a') + "/" + std::string(250, 'b') + "/cccc"; }

TEST_F(ResourcesMemoryStream, LongestPathThatFitsIsOpened) {
    std::string name = longestName();
    // Ties the helper to the real limit. If the limit changes, the test stops here instead of
    // quietly trying a path that is no longer the longest.
    ASSERT_EQ(dataPathOf(name.c_str()).size(), maximumDataPathLength);
    writeFile("data/" + name, "fits");
    beginConsole();
    MemoryStream stream(name.c_str());
    endConsole();
    EXPECT_EQ(stream.size(), 4u);
}

TEST_F(ResourcesMemoryStream, OverlongPathIsRefusedNotCut) {
    // Cut to 511 characters, the path would name this other file.
    writeFile("data/" + longestName(), "wrong file");
    // Ten more characters make a name of 516 and a path of 521, while its first 511 characters
    // still spell the path of the file written above.
    std::string name = longestName() + "0123456789";
    beginConsole();
    MemoryStream stream(name.c_str());
    // No load line appears, so the length is checked before the logging, and the error prints the
    // name uncut.
    EXPECT_EQ(endConsole(), "Error: file not found data/" + name + "\n");
    EXPECT_EQ(stream.size(), 0u);
}

// Traced on 10 bytes: origin 2 subtracts from the end, so 3 gives 7; origin 1 adds to the
// position, so 2 more gives 9; origin 0 counts from the start. The unknown origin 7 leaves the
// position at 9.
TEST(ResourcesMemoryStreamBytes, SeekFollowsTheOrigins) {
    MemoryStream stream("0123456789", 10);
    stream.seek(0, 2);
    EXPECT_EQ(stream.tell(), 10u);
    EXPECT_TRUE(stream.atEnd());
    stream.seek(3, 2);
    EXPECT_EQ(stream.tell(), 7u);
    EXPECT_FALSE(stream.atEnd());
    stream.seek(2, 1);
    EXPECT_EQ(stream.tell(), 9u);
    stream.seek(5, 7);
    EXPECT_EQ(stream.tell(), 9u);
    stream.seek(4, 0);
    EXPECT_EQ(*stream.current(), '4');
}

TEST(ResourcesMemoryStreamBytes, ReadPastTheEndCopiesWhatExistsAndZeroFills) {
    MemoryStream stream("0123456789", 10);
    stream.seek(8, 0);
    char bytes[5];
    std::memset(bytes, 'x', sizeof bytes);
    stream.read(bytes, 4);
    // The explicit length keeps the two zero bytes inside the expected string. The fifth byte is
    // still x, so the zero fill stops at the count asked for.
    EXPECT_EQ(std::string(bytes, 5), std::string("89\0\0x", 5));
    EXPECT_EQ(stream.tell(), 12u);   // moves by the whole count
    EXPECT_TRUE(stream.atEnd());
    EXPECT_EQ(stream.current(), nullptr);
}

TEST(ResourcesMemoryStreamBytes, PositionsOutsideTheBufferReadZerosAndWriteNothing) {
    std::vector<char> original(16, 'o');
    MemoryStream stream(original.data(), 16);
    // On 16 bytes these land at -4, 100, -20, 19 and -24, and the last entry is the lowest 32-bit
    // offset. Both sides of the buffer are covered, with origin 2 reaching either one depending on
    // the offset.
    const int32_t outside[][2] = {{-4, 0}, {100, 0}, {-20, 1}, {-3, 2}, {40, 2}, {INT32_MIN, 0}};
    for (const auto& [offset, origin] : outside) {
        // Rewinds first, because origin 1 counts from wherever the previous round left the
        // position.
        stream.seek(0, 0);
        stream.seek(offset, origin);
        char bytes[4] = {'x', 'x', 'x', 'x'};
        stream.read(bytes, 4);
        EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0')) << offset << "," << origin;
        // The read moved the position by 4, which would bring -4 to 0 and let the write land
        // inside the buffer. Seeking again puts the write outside as well.
        stream.seek(offset, origin);
        stream.write("wwww", 4);
    }
    stream.seek(0, 0);
    std::vector<char> now(16);
    stream.read(now.data(), 16);
    EXPECT_EQ(now, original);
}

TEST(ResourcesMemoryStreamBytes, WritePastTheEndKeepsToTheBuffer) {
    MemoryStream stream("0123456789", 10);
    // Two back from the end is 8, so a and b fit into the last two places and the other four
    // characters are dropped. The position still moves by the full 6, to 14.
    stream.seek(2, 2);
    stream.write("abcdef", 6);
    EXPECT_EQ(stream.tell(), 14u);
    stream.seek(0, 0);
    char bytes[10];
    stream.read(bytes, 10);
    EXPECT_EQ(std::string(bytes, 10), "01234567ab");
}

TEST(ResourcesMemoryStreamBytes, NullBuffersOnlyMoveThePosition) {
    MemoryStream stream("0123456789", 10);
    // A null buffer turns a read or a write into a skip: 4 and then 2 bytes forward, with the
    // contents unchanged.
    stream.read(nullptr, 4);
    stream.write(nullptr, 2);
    EXPECT_EQ(stream.tell(), 6u);
    EXPECT_EQ(*stream.current(), '6');
}

// File streams take their name as the path itself, without the extension rule, so these tests
// write and read f.bin directly in the test's folder.
class ResourcesFileStream : public DataFolder {};

// The inner blocks matter: each stream is destroyed, and its data is in the file, before the next
// mode opens the same name.
TEST_F(ResourcesFileStream, ModesOpenAsTheySay) {
    {
        FileStream out("f.bin", FileStream::modeWrite);
        ASSERT_TRUE(out.isOpen());
        out.write("hello world", 11);
        EXPECT_EQ(out.tell(), 11u);
    }
    {
        FileStream both("f.bin", FileStream::modeReadWrite);   // kept, not truncated
        ASSERT_TRUE(both.isOpen());
        EXPECT_EQ(both.size(), 11u);
        // Offset 6 is the w of world, so a single byte is replaced and the size stays 11.
        both.seek(6, 0);
        both.write("W", 1);
    }
    FileStream in("f.bin", FileStream::modeRead);
    ASSERT_TRUE(in.isOpen());
    char bytes[11];
    in.read(bytes, 11);
    EXPECT_EQ(std::string(bytes, 11), "hello World");
    // As in the memory stream, origin 2 counts back: 11 - 4 = 7, the o of World.
    in.seek(4, 2);
    EXPECT_EQ(in.tell(), 7u);
    in.read(bytes, 4);
    EXPECT_EQ(std::string(bytes, 4), "orld");
}

TEST_F(ResourcesFileStream, ReadNearTheEndAdvancesByTheRequestedCount) {
    writeFile("f.bin", "0123456789");
    FileStream in("f.bin", FileStream::modeRead);
    in.seek(8, 0);
    char bytes[6] = {};
    in.read(bytes, 6);
    // The two bytes that exist are the part checked here; nothing is said about the other four.
    EXPECT_EQ(std::string(bytes, 2), "89");
    EXPECT_EQ(in.tell(), 14u);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(in.size(), 10u);
    EXPECT_EQ(in.tell(), 14u);   // size() leaves the tracked position as it was
}

TEST_F(ResourcesFileStream, NullBuffersOnlyMoveThePosition) {
    writeFile("f.bin", "0123456789");
    FileStream both("f.bin", FileStream::modeReadWrite);
    both.read(nullptr, 4);
    both.write(nullptr, 2);
    EXPECT_EQ(both.tell(), 6u);
    char byte = 0;
    // A real read proves that the file's own position moved and not just the tracked number: the
    // byte at offset 6 is 6.
    both.read(&byte, 1);
    EXPECT_EQ(byte, '6');   // the file moved with the position
    EXPECT_EQ(readFile("f.bin"), "0123456789");
}

TEST_F(ResourcesFileStream, FailuresPrintTheConsoleErrors) {
    writeFile("there.bin", "x");
    beginConsole();
    // There is no mode 4. It gets the same message as a missing file although the file exists, and
    // the last check shows the file was not truncated.
    FileStream badMode("there.bin", 4);
    FileStream missing("absent.bin", FileStream::modeRead);
    FileStream unnamed(nullptr, FileStream::modeRead);
    EXPECT_EQ(endConsole(),
              "Error: file not found there.bin\n"
              "Error: file not found absent.bin\n"
              "Error: null filename\n");
    // A stream that failed to open accepts every call below and answers 0, and a seek does not
    // move its position, so callers need isOpen() to tell failure from an empty file.
    for (FileStream* stream : {&badMode, &missing, &unnamed}) {
        EXPECT_FALSE(stream->isOpen());
        EXPECT_EQ(stream->size(), 0u);
        char byte = 'x';
        EXPECT_EQ(stream->read(&byte, 1), 0);
        EXPECT_EQ(stream->write(&byte, 1), 0);
        EXPECT_EQ(stream->seek(3, 0), 0);
        EXPECT_EQ(stream->tell(), 0u);
    }
    EXPECT_EQ(readFile("there.bin"), "x");
}
