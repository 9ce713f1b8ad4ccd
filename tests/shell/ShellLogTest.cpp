// The log: prefixes, destinations, the counter, file truncation, bounds.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "common/testing.h"
#include "shell/Log.h"
#include "windows.h"

namespace {

// Binary mode keeps each "\r\n" as written, so tests can compare line ends. A file that can't be
// opened reads as an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

// Gives each test a log path of its own, built from the process id and the test's name, so test
// processes running side by side don't write to the same file.
class ShellLog : public ::testing::Test {
protected:
    void SetUp() override {
        path = (std::filesystem::temp_directory_path() /
                ("tarvine-log-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt"))
                   .string();
        // A file left by an earlier process with the same id would upset the tests that expect no
        // file to exist.
        std::filesystem::remove(path);
    }
    void TearDown() override { std::filesystem::remove(path); }

    // A log that writes to the test's file only, enabled, with the given prefixes.
    Log fileLog(uint32_t prefixes) {
        // A new log starts disabled, so without setEnabled the lines would be dropped uncounted.
        Log log(path.c_str(), Log::toFile);
        log.setPrefixFlags(prefixes);
        log.setEnabled(true);
        return log;
    }

    std::string path;
};

TEST_F(ShellLog, ConstructionDefaults) {
    Log log("log.txt", 3);
    // 0x340 is 0x200 for the star column, 0x100 for the line counter and 0x040 for the time, as
    // the tests below show one by one.
    EXPECT_EQ(log.getPrefixFlags(), 0x340u);
    EXPECT_EQ(log.getDestinations(), 3u);
    EXPECT_EQ(log.getLineCounter(), 0u);
    EXPECT_STREQ(log.getFileName(), "log.txt");
    EXPECT_FALSE(log.isEnabled());
}

TEST_F(ShellLog, BareLinesEndInCrLfAndTheFirstLineTruncates) {
    { std::ofstream(path) << "left over from an earlier run\n"; }
    // Creating the log leaves the old text alone. The first print replaces it, and the second one
    // appends.
    Log log = fileLog(0);
    log.print("loadlibrary: %s", "fx/demoxml.dll");
    log.print("second %d", 2);
    EXPECT_EQ(readAll(path), "loadlibrary: fx/demoxml.dll\r\nsecond 2\r\n");
}

TEST_F(ShellLog, EighthLineWithDefaultPrefixes) {
    Log log = fileLog(0x340);
    for (int i = 0; i < 8; ++i) {
        log.print("line %d", i);
    }
    std::istringstream lines(readAll(path));
    std::string line;
    for (int i = 0; i < 8; ++i) {
        std::getline(lines, line);
    }
    // getline strips the "\n" but leaves the "\r", hence its place at the end of the pattern.
    // Counting starts at 0, so the eighth line carries 000007.
    EXPECT_TRUE(std::regex_match(line, std::regex(R"(000007\|\[\d\d:\d\d:\d\d\.\d\d\d\]  \*\*\*\* line 7\r)")))
        << line;
}

TEST_F(ShellLog, DatePrecedesTime) {
    // 0x0c0 joins 0x080, the date, with 0x040, the time.
    Log log = fileLog(0x0c0);
    log.print("x");
    EXPECT_TRUE(std::regex_match(readAll(path),
                                 std::regex(R"(\[\d\d-\d\d-\d{4}\] \[\d\d:\d\d:\d\d\.\d\d\d\] x\r\n)")));
}

TEST_F(ShellLog, LevelStarColumn) {
    struct Case {
        uint32_t level;
        const char* line;
    };
    // Each level from 0 to 4 takes one star away, from four down to none, and spaces keep the
    // column's width. Level 63 still shows none, while 64 prints the same four stars as level 0.
    for (Case c : {Case{0, " **** m\r\n"}, Case{1, "  *** m\r\n"}, Case{3, "    * m\r\n"}, Case{4, "      m\r\n"},
                   Case{63, "      m\r\n"}, Case{64, " **** m\r\n"}}) {
        std::filesystem::remove(path);
        Log log = fileLog(0x200);
        log.write(c.level, "m");
        EXPECT_EQ(readAll(path), c.line) << "level " << c.level;
    }
}

TEST_F(ShellLog, CounterWidensPastSixDigits) {
    Log log = fileLog(0);
    // With no destination the lines still count, which spares the test a million writes to the
    // file.
    log.setDestinations(0);
    for (int i = 0; i < 1000000; ++i) {
        log.write(0, "");
    }
    // The lines so far used the numbers 0 to 999999, so the next one is the first to need seven
    // digits.
    EXPECT_EQ(log.getLineCounter(), 1000000u);
    log.setDestinations(Log::toFile);
    log.setPrefixFlags(0x100);
    log.print("m");
    EXPECT_EQ(readAll(path), "1000000|m\r\n");
}

TEST_F(ShellLog, PercentInAnArgumentIsWrittenLiterally) {
    Log log = fileLog(0);
    log.print("load[%s]", "data/textures/100%d.tga");
    // write takes finished text, not a format. If either call formatted its result a second time,
    // the %d, %s or %n in it would be read as a conversion with no argument behind it.
    log.write(0, "50% %s %n");
    EXPECT_EQ(readAll(path), "load[data/textures/100%d.tga]\r\n50% %s %n\r\n");
}

TEST_F(ShellLog, ControlCharactersAreWrittenOutSoAMessageStaysOneLine) {
    Log log = fileLog(0);
    log.setDestinations(Log::toFile | Log::toConsole);
    testing::internal::CaptureStdout();
    // Newline and carriage return come out as \n and \r, other control characters as \x with two
    // hex digits. Tab and the byte 0xe9 pass unchanged, and the line's own "\r\n" is added after
    // this step.
    log.print("loadlibrary: %s", "fx/a.dll\nERROR forged line\r\x1b[2J\x7f\x01");
    log.print("tab\tand \xe9 stay");
    std::string expected = "loadlibrary: fx/a.dll\\nERROR forged line\\r\\x1b[2J\\x7f\\x01\r\ntab\tand \xe9 stay\r\n";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
    EXPECT_EQ(readAll(path), expected);
}

TEST_F(ShellLog, ALinkInTheLogsPlaceIsNotFollowed) {
    // The target lies beside the test's path, and TearDown removes just the link at that path, so
    // the test deletes the target itself at its end.
    std::string target = path + ".target";
    { std::ofstream(target) << "someone's file\n"; }
    std::filesystem::create_symlink(target, path);
    Log log = fileLog(0);
    log.print("first");
    log.print("second");
    EXPECT_EQ(readAll(target), "someone's file\n");
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // Both lines count although the file part was skipped.
    EXPECT_EQ(log.getLineCounter(), 2u);
    std::filesystem::remove(target);
}

TEST_F(ShellLog, DisabledLinesAreLostAndNotCounted) {
    // Built without fileLog, which would enable the log straight away.
    Log log(path.c_str(), Log::toFile);
    log.setPrefixFlags(0);
    log.print("before");
    EXPECT_EQ(log.getLineCounter(), 0u);
    EXPECT_FALSE(std::filesystem::exists(path));
    log.setEnabled(true);
    log.print("after");
    EXPECT_EQ(readAll(path), "after\r\n");
    EXPECT_EQ(log.getLineCounter(), 1u);
}

TEST_F(ShellLog, NoDestinationStillCounts) {
    Log log = fileLog(0);
    log.setDestinations(0);
    testing::internal::CaptureStdout();
    log.print("nowhere");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log.getLineCounter(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ShellLog, SetFileNameAgainTruncatesAtTheNextLine) {
    Log log = fileLog(0);
    log.print("one");
    log.print("two");
    // Giving the name again, even the same one, makes the next line start the file afresh, so
    // "one" and "two" are lost.
    log.setFileName(path.c_str());
    log.print("three");
    EXPECT_EQ(readAll(path), "three\r\n");
}

TEST_F(ShellLog, ConsoleAndMessageBoxDestinations) {
    Log log = fileLog(0);
    log.setDestinations(Log::toConsole | Log::toMessageBox);
    platform::testing::recordMessageBoxes(true);
    testing::internal::CaptureStdout();
    log.print("hello %d", 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello 5\r\n");
    auto boxes = platform::testing::takeMessageBoxes();
    platform::testing::recordMessageBoxes(false);
    // Stops the test here when no box was recorded, as the next lines read boxes[0].
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "hello 5\r\n");
    EXPECT_EQ(boxes[0].caption, "LOG");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_ICONINFORMATION));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ShellLog, OverlongMessageIsCutNotOverrun) {
    Log log = fileLog(0x340);
    std::string huge(40000, 'x');
    log.print("%s", huge.c_str());
    std::string written = readAll(path);
    ASSERT_GE(written.size(), 2u);
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
    // The prefixes hold no x, so this counts message characters alone: 16383 of the 40000 survive,
    // and the line end is added after the cut.
    EXPECT_EQ(std::count(written.begin(), written.end(), 'x'), 16383);
    // A text written directly is cut to fit the line buffer with its prefixes.
    std::filesystem::remove(path);
    log.setFileName(path.c_str());
    log.write(0, huge.c_str());
    written = readAll(path);
    // Here the limit covers the whole line, prefixes and "\r\n" included. The text gives way, so
    // the line end is kept.
    EXPECT_EQ(written.size(), static_cast<size_t>(Log::lineCapacity - 1));
    EXPECT_EQ(written.substr(written.size() - 2), "\r\n");
}

TEST_F(ShellLog, OverlongFileNameIsCutAt255) {
    std::string name(300, 'n');
    Log log(name.c_str(), 0);
    // Of the 300 characters the first 255 stay. The script name differs here: it refuses a name
    // that is too long.
    EXPECT_EQ(std::string(log.getFileName()), name.substr(0, 255));
}

TEST_F(ShellLog, UnwritableFileIsSkippedAndTheConsoleStillGetsTheLine) {
    // The file's folder doesn't exist, so opening the file fails. The console must still get its
    // line, and the counter must still move.
    Log log("/nonexistent-folder/log.txt", Log::toFile | Log::toConsole);
    log.setPrefixFlags(0);
    log.setEnabled(true);
    testing::internal::CaptureStdout();
    log.print("still here");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "still here\r\n");
    EXPECT_EQ(log.getLineCounter(), 1u);
}

TEST_F(ShellLog, ClearKeepsTheFileName) {
    Log log = fileLog(0x340);
    log.print("x");
    log.clear();
    EXPECT_EQ(log.getPrefixFlags(), 0u);
    EXPECT_EQ(log.getDestinations(), 0u);
    EXPECT_EQ(log.getLineCounter(), 0u);
    EXPECT_FALSE(log.isEnabled());
    // clear drops the settings and the counter to zero but leaves the name, so the log can be set
    // up again without it.
    EXPECT_EQ(std::string(log.getFileName()), path);
}

}  // namespace
