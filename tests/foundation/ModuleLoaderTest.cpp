// Loading modules through the real binary: nested loads, counts, failures,
// the table limit and the unload order, seen from the modules' side.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "support/RunFolder.h"

using tarvine::test::RunFolder;
using tarvine::test::splitLines;

namespace {

// A run folder with the probe driver and the probe modules in fx/.
struct ProbeRun {
    // Has to outlive the run: probe() and log() read their files from it when they are called.
    RunFolder folder;
    tarvine::test::RunResult result;

    // Does the whole run, from filling the folder to the end of the binary, so a test only reads
    // what is left. The script's lines are the probe driver's commands.
    explicit ProbeRun(const std::string& script) {
        // With no second argument the module takes the driver's place: the logs below show it
        // loaded as fx/demoxml.dll.
        folder.installTestModule("probe_driver.dll");
        for (const char* name :
             {"probe_alpha.dll", "probe_beta.dll", "probe_noentry.dll", "probe_empty.dll", "probe_late.dll"}) {
            folder.installTestModule(name, name);
        }
        folder.writeFile("script.txt", script);
        result = folder.run();
    }
    std::vector<std::string> probe() const { return splitLines(folder.readFile("probe.txt")); }
    // The raw text, not split into lines, so that the tests can check the \r\n endings too.
    std::string log() const { return folder.readFile("log.txt"); }
};

}  // namespace

// A module enters the table after its loadModule returns: alpha sees 0 modules, beta sees 1, and
// the driver, which loaded both, comes third. Teardown walks that order, and the count stays at 3
// until the last unload.
TEST(FoundationModules, NestedLoadsEnterTheTableBeforeTheirLoader) {
    ProbeRun run("count\nload fx/probe_alpha.dll\nload fx/probe_beta.dll\ncount\n");
    EXPECT_EQ(run.result.exitStatus, 0);
    EXPECT_EQ(run.probe(), (std::vector<std::string>{
                               "driver load", "count=0", "load alpha count=0", "load fx/probe_alpha.dll -> 0",
                               "load beta count=1", "load fx/probe_beta.dll -> 0", "count=2", "driver return",
                               // teardown: table order, the driver last
                               "unload alpha count=3", "unload beta count=3", "unload driver count=3"}));
    // The line is written when a load begins, so the driver is first here although it is last in
    // the table.
    EXPECT_EQ(run.log(),
              "loadlibrary: fx/demoxml.dll\r\nloadlibrary: fx/probe_alpha.dll\r\nloadlibrary: fx/probe_beta.dll\r\n");
}

// Beta's effect is made first although alpha was loaded first, so the output tells creation order
// from module order. An effect's deinit and delete run code of its module, which therefore has to
// be loaded still.
TEST(FoundationModules, TeardownDeletesEffectsBeforeAnyModuleGoes) {
    ProbeRun run("load fx/probe_alpha.dll\nload fx/probe_beta.dll\neffect beta\neffect alpha\n");
    EXPECT_EQ(run.probe(), (std::vector<std::string>{
                               "driver load", "load alpha count=0", "load fx/probe_alpha.dll -> 0",
                               "load beta count=1", "load fx/probe_beta.dll -> 0", "effect beta_0", "effect alpha_0",
                               "driver return",
                               // effects in creation order, each deinit then delete
                               "deinit beta_0", "delete beta_0", "deinit alpha_0", "delete alpha_0",
                               "unload alpha count=3", "unload beta count=3", "unload driver count=3"}));
}

// probe_late is first in the table, so its unload runs while alpha is still loaded. The effect is
// thus refused because of the shutdown, as the log line says, and not because its class has gone.
TEST(FoundationModules, WorkAskedOfTheKernelDuringTeardownIsRefused) {
    ProbeRun run("load fx/probe_late.dll\nload fx/probe_alpha.dll\nloading alpha\n");
    EXPECT_EQ(run.result.exitStatus, 0) << run.result.err;
    EXPECT_EQ(run.probe(), (std::vector<std::string>{
                               "driver load", "load fx/probe_late.dll -> 0", "load alpha count=1",
                               "load fx/probe_alpha.dll -> 0", "effect alpha_0", "driver return",
                               "deinit alpha_0", "delete alpha_0",
                               // the table is gone: no effect, and no init on the deleted loading effect
                               "late effect refused", "late count=0 temp=temp",
                               "unload alpha count=3", "unload driver count=3"}));
    EXPECT_NE(run.log().find("could not create effect alpha: the kernel is shutting down\r\n"), std::string::npos);
}

// The result does not tell whether a module was loaded: a missing file gives 0 like a good one,
// and only the null path gives -1. The count tells: 0 after the missing file, 2 after the two
// libraries without a loadModule, which get entries all the same.
TEST(FoundationModules, FailuresAndOddLibraries) {
    ProbeRun run(
        "loadnull\n"
        "load fx/missing.dll\n"
        "count\n"
        "load fx/probe_noentry.dll\n"
        "load fx/probe_empty.dll\n"
        "count\n");
    EXPECT_EQ(run.probe(), (std::vector<std::string>{
                               "driver load", "loadnull -> -1", "load fx/missing.dll -> 0", "count=0",
                               "load fx/probe_noentry.dll -> 0", "load fx/probe_empty.dll -> 0", "count=2",
                               "driver return", "unload noentry", "unload driver count=3"}));
    // A null path logs nothing; a missing library logs its two lines.
    EXPECT_EQ(run.log(),
              "loadlibrary: fx/demoxml.dll\r\n"
              "loadlibrary: fx/missing.dll\r\nERROR loadlibrary: fx/missing.dll not found\r\n"
              "loadlibrary: fx/probe_noentry.dll\r\nloadlibrary: fx/probe_empty.dll\r\n");
}

// Paths are not compared: the second load runs loadModule again and gets its own entry, and each
// entry is unloaded once.
TEST(FoundationModules, SamePathTwiceGivesTwoEntries) {
    ProbeRun run("load fx/probe_alpha.dll\nload fx/probe_alpha.dll\ncount\n");
    EXPECT_EQ(run.probe(), (std::vector<std::string>{
                               "driver load", "load alpha count=0", "load fx/probe_alpha.dll -> 0",
                               "load alpha count=1", "load fx/probe_alpha.dll -> 0", "count=2", "driver return",
                               "unload alpha count=3", "unload alpha count=3", "unload driver count=3"}));
}

TEST(FoundationModules, TableLimitRefusesBeforeLoading) {
    // The driver holds one of the 32 entries while it runs: 31 more fit.
    ProbeRun run("repeat 33 fx/probe_alpha.dll\ncount\n");
    auto probe = run.probe();
    std::string results;
    // 33 loads are asked for: 31 answer 0, and the last two answer -1.
    for (int i = 0; i < 31; ++i) {
        results += "0 ";
    }
    results += "-1 -1 ";
    EXPECT_NE(std::find(probe.begin(), probe.end(), "repeat " + results), probe.end());
    // The driver is still inside its loadModule and so is not counted, though its place is kept
    // free. The count reaches 32 once it has returned, as its unload line shows.
    EXPECT_NE(std::find(probe.begin(), probe.end(), "count=31"), probe.end());
    // A module reports the count before its own entry, so the 31st one sees 30.
    EXPECT_EQ(std::count(probe.begin(), probe.end(), "load alpha count=30"), 1);
    // rfind from position 0 tests the start of the line, so the count at its end does not matter.
    EXPECT_EQ(std::count_if(probe.begin(), probe.end(), [](const std::string& l) { return l.rfind("unload alpha", 0) == 0; }),
              31);
    EXPECT_EQ(probe.back(), "unload driver count=32");
    auto log = splitLines(run.log());
    // splitLines cuts at \n and leaves the \r, so the expected text ends with one. Each refused
    // load logs the line once.
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "ERROR loadlibrary: fx/probe_alpha.dll refused, the module table is full (32 modules)\r"),
              2);
}

// Modules run from private copies in a folder of the run under $TMPDIR: it
// is gone when the run ends, and the folder a killed host left is removed by
// the next one. The folders of hosts still running stay.
TEST(FoundationModules, PrivateCopiesGoWithTheRunAndAKilledHostsWithTheNext) {
    // Not a ProbeRun, because the folders of the other hosts have to be there before the binary
    // starts.
    RunFolder folder;
    folder.installTestModule("probe_driver.dll");
    folder.installTestModule("probe_alpha.dll", "probe_alpha.dll");
    folder.writeFile("script.txt", "load fx/probe_alpha.dll\nload fx/probe_alpha.dll\n");
    // Gets the number of a process that has ended. The waitpid is needed: until it is waited for,
    // an ended child still holds its number and would pass for a running one.
    pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    std::string left = "tmp/tarvine-modules-" + std::to_string(gone);
    // The test process lives through the whole run, so its own number serves as that of a host
    // still running.
    std::string running = "tmp/tarvine-modules-" + std::to_string(getpid());
    folder.writeFile(left + "/probe_alpha.1.dll", "a copy of a killed run");
    folder.writeFile(running + "/probe_alpha.1.dll", "a copy of a run still going");
    // Points the host at the prepared folders and keeps the folders of other runs on the machine
    // out of the result.
    auto result = folder.run({}, {{"TMPDIR", folder.file("tmp")}});
    EXPECT_EQ(result.exitStatus, 0) << result.out;
    EXPECT_FALSE(folder.exists(left));
    EXPECT_TRUE(folder.exists(running + "/probe_alpha.1.dll"));
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::directory_iterator(folder.file("tmp"))) {
        folders.push_back(entry.path().filename().string());
    }
    // One name is left of three: the ended process's folder was removed, and so was the one this
    // run made for its own copies.
    EXPECT_EQ(folders, std::vector<std::string>{"tarvine-modules-" + std::to_string(getpid())});
}
