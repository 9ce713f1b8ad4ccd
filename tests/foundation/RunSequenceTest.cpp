// The real tarvine binary in a run folder: banner, log set-up, the driver.
#include <gtest/gtest.h>

#include <regex>

#include "support/RunFolder.h"

using tarvine::test::RunFolder;
using tarvine::test::splitLines;

TEST(FoundationRun, MissingDriverPrintsBannerAndTwoLogLines) {
    RunFolder folder;
    auto result = folder.run();
    EXPECT_EQ(result.exitStatus, 0);
    auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Tarvine \(Build: \d\d:\d\d:\d\d [A-Z][a-z]{2} [ 1-3]\d \d{4}\))")))
        << lines[0];
    EXPECT_FALSE(lines[1].empty());
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "loadlibrary: fx/demoxml.dll\r");
    EXPECT_EQ(lines[4], "ERROR loadlibrary: fx/demoxml.dll not found\r");
    EXPECT_EQ(folder.readFile("log.txt"),
              "loadlibrary: fx/demoxml.dll\r\nERROR loadlibrary: fx/demoxml.dll not found\r\n");
}

TEST(FoundationRun, LogFileOfAnEarlierRunIsReplaced) {
    RunFolder folder;
    folder.writeFile("log.txt", "an old run\r\n");
    folder.run();
    EXPECT_EQ(folder.readFile("log.txt").rfind("loadlibrary: fx/demoxml.dll\r\n", 0), 0u);
}

TEST(FoundationRun, ScriptNameReachesTheDriver) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    std::string longest(255, 'n');
    for (const Case& c : {Case{{}, "script.txt"}, Case{{"intro.xml", "ignored.xml"}, "intro.xml"},
                          Case{{longest}, longest}, Case{{std::string(256, 'x')}, "script.txt"}}) {
        RunFolder folder;
        folder.installTestModule("probe_driver.dll");
        folder.writeFile(c.expected, "name\n");
        auto result = folder.run(c.arguments);
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(folder.readFile("probe.txt"), "driver load\nname=" + c.expected + "\ndriver return\nunload driver count=1\n");
    }
}

TEST(FoundationRun, DriverLogLinesFollowTheBanner) {
    RunFolder folder;
    folder.installTestModule("probe_driver.dll");
    folder.writeFile("script.txt", "log 100% done %s\n");
    auto result = folder.run();
    auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "loadlibrary: fx/demoxml.dll\r");
    EXPECT_EQ(lines[4], "100% done %s\r");
    EXPECT_EQ(folder.readFile("log.txt"), "loadlibrary: fx/demoxml.dll\r\n100% done %s\r\n");
}
