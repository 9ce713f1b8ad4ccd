// The real tarvine binary in a run folder: banner, log set-up, the driver.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "support/RunFolder.h"

using tarvine::test::RunFolder;
using tarvine::test::splitLines;

// The folder is empty, so the host gets as far as loading its driver and stops there.
TEST(FoundationRun, MissingDriverPrintsBannerAndTwoLogLines) {
    RunFolder folder;
    auto result = folder.run();
    EXPECT_EQ(result.exitStatus, 1) << "a run that could not start is a failure";
    auto lines = splitLines(result.out);
    // The banner, a second line, an empty line and the two log lines. The \r of the log lines
    // stays after the split.
    ASSERT_EQ(lines.size(), 5u) << result.out;
    // The date has the form of __DATE__, which pads a day below 10 with a space, hence the space
    // in the day's first character class.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(Tarvine \(Build: \d\d:\d\d:\d\d [A-Z][a-z]{2} [ 1-3]\d \d{4}\))")))
        << lines[0];
    EXPECT_FALSE(lines[1].empty());
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "loadlibrary: fx/demoxml.dll\r");
    EXPECT_EQ(lines[4], "ERROR loadlibrary: fx/demoxml.dll not found\r");
    // Log lines go to the console and to the file, the banner only to the console.
    EXPECT_EQ(folder.readFile("log.txt"),
              "loadlibrary: fx/demoxml.dll\r\nERROR loadlibrary: fx/demoxml.dll not found\r\n");
    EXPECT_NE(result.err.find("tarvine-new DIR"), std::string::npos) << "where a driver is found:\n" << result.err;
}

// --help and --version answer in any folder, without a driver, a log or a
// script named after them; wherever they stand on the command line.
TEST(FoundationRun, HelpAndVersionAnswerWithoutARun) {
    // No driver is installed, so an attempt to run would end with status 1, as in the test above.
    RunFolder folder;
    // The second list puts -h after a script name and a switch with its value, so looking at the
    // first argument alone would not find it.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"demo.xml", "--start", "2", "-h"}}) {
        auto result = folder.run(arguments);
        EXPECT_EQ(result.exitStatus, 0);
        for (const char* part : {"Usage: tarvine [SCRIPT [SWITCHES]]", "script.txt", "--shot T FILE.png", "--capture FILE",
                                 "F5      pause / resume", "Escape", "Exit status: 0", "docs/script.md"}) {
            EXPECT_NE(result.out.find(part), std::string::npos) << part << "\n" << result.out;
        }
    }
    auto version = folder.run({"--version"});
    EXPECT_EQ(version.exitStatus, 0);
    // regex_match has to cover the whole output: the banner's first line, the version line and
    // nothing more.
    EXPECT_TRUE(std::regex_match(version.out, std::regex(R"(Tarvine \(Build: \d\d:\d\d:\d\d [A-Z][a-z]{2} [ 1-3]\d \d{4}\)\nversion \d+\.\d+\.\d+\n)")))
        << version.out;
    EXPECT_FALSE(folder.exists("log.txt")) << "no run, no log";
}

TEST(FoundationRun, LogFileOfAnEarlierRunIsReplaced) {
    RunFolder folder;
    folder.writeFile("log.txt", "an old run\r\n");
    folder.run();
    // The run itself fails for want of a driver, but the old log is replaced before that. rfind
    // from position 0 checks that the new text stands at the very start.
    EXPECT_EQ(folder.readFile("log.txt").rfind("loadlibrary: fx/demoxml.dll\r\n", 0), 0u);
}

// No argument gives script.txt, and of two names the first one counts.
TEST(FoundationRun, ScriptNameReachesTheDriver) {
    struct Case {
        std::vector<std::string> arguments;
        std::string expected;
    };
    // The longest name the host takes; 256 characters are refused in a test below. It is also the
    // longest file name Linux file systems commonly allow, so the script can still be created.
    std::string longest(255, 'n');
    for (const Case& c : {Case{{}, "script.txt"}, Case{{"intro.xml", "ignored.xml"}, "intro.xml"},
                          Case{{longest}, longest}}) {
        // A new folder for each case, so that probe.txt holds the lines of one run.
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
    // The percent signs are part of the text: if it were used as a format, "% d" and "%s" would
    // each ask for an argument that is not there.
    folder.writeFile("script.txt", "log 100% done %s\n");
    auto result = folder.run();
    auto lines = splitLines(result.out);
    ASSERT_EQ(lines.size(), 5u) << result.out;
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(lines[3], "loadlibrary: fx/demoxml.dll\r");
    EXPECT_EQ(lines[4], "100% done %s\r");
    EXPECT_EQ(folder.readFile("log.txt"), "loadlibrary: fx/demoxml.dll\r\n100% done %s\r\n");
}

TEST(FoundationRun, ScriptNameTooLongIsRefusedBeforeAnythingRuns) {
    RunFolder folder;
    folder.installTestModule("probe_driver.dll");
    folder.writeFile("script.txt", "name\n");
    // A run that starts replaces this file, so finding it unchanged shows that the name is checked
    // before the log is opened for writing.
    folder.writeFile("log.txt", "the last run\r\n");
    auto result = folder.run({std::string(256, 'x')});
    // Status 2 marks a wrong command line; a run that could not start gives 1.
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.err.find("longer than 255 characters"), std::string::npos) << result.err;
    EXPECT_FALSE(folder.exists("probe.txt")) << "no driver ran, not even on script.txt";
    EXPECT_EQ(folder.readFile("log.txt"), "the last run\r\n");
}

TEST(FoundationRun, TheHostHoldsTheRunFolderAndASecondOneLeavesItAlone) {
    RunFolder folder;
    folder.installTestModule("probe_driver.dll");
    folder.writeFile("script.txt", "lockprobe\n");
    EXPECT_EQ(folder.run().exitStatus, 0);
    // The driver tries the lock while it runs, so this line shows that the host holds log.txt
    // during the run.
    EXPECT_EQ(folder.readFile("probe.txt"), "driver load\nlog.txt locked\ndriver return\nunload driver count=1\n");

    // While another host holds the folder, a second one changes nothing.
    std::remove(folder.file("probe.txt").c_str());
    folder.writeFile("log.txt", "the first host's lines\r\n");
    folder.writeFile("keylog.txt", "\t<event time=\"1.0\" bank=\"0\" trigger=\"a\"/>\n");
    // flock belongs to the open file, not to the process, so the host's own open of log.txt meets
    // this lock. O_CLOEXEC keeps the host from inheriting the descriptor.
    int held = open(folder.file("log.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    auto result = folder.run();
    // Closing gives up the lock, so it has to wait until the run is over.
    close(held);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.err.find("another Tarvine is running in this folder"), std::string::npos) << result.err;
    EXPECT_FALSE(folder.exists("probe.txt"));
    EXPECT_EQ(folder.readFile("log.txt"), "the first host's lines\r\n");
    EXPECT_EQ(folder.readFile("keylog.txt"), "\t<event time=\"1.0\" bank=\"0\" trigger=\"a\"/>\n");
}

TEST(FoundationRun, ALogFileThatIsALinkIsRefusedAndTheRunGoesOn) {
    RunFolder folder;
    folder.installTestModule("probe_driver.dll");
    folder.writeFile("script.txt", "log hello\n");
    folder.writeFile("precious.txt", "not a log\n");
    // A relative target is looked up from the link's own folder, so this leads to the precious.txt
    // written above.
    std::filesystem::create_symlink("precious.txt", folder.file("log.txt"));
    auto result = folder.run();
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_NE(result.out.find("tarvine: log.txt is a symbolic link; it is not followed"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("hello\r\n"), std::string::npos) << "the console still gets the lines";
    // A run replaces its log at the start, so following the link would have wiped this file.
    EXPECT_EQ(folder.readFile("precious.txt"), "not a log\n");
}
