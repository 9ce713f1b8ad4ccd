// Faulty modules through the real binary: files that are no module of this
// machine, and modules that throw from every place the kernel calls them.
// Each gives its lines in the log, and the run goes on to a clean end.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

#include "support/RunFolder.h"

using tarvine::test::RunFolder;
using tarvine::test::RunResult;

namespace {

// Reads a built module as raw bytes; binary mode keeps them exactly as they are on disk. A file
// that cannot be opened gives an empty string instead of an error, so a caller that indexes into
// the result has to check its size first.
std::string builtModule(const std::string& name) {
    std::ifstream in(std::string(TARVINE_TEST_MODULE_DIR) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// One complete run of the program. The constructor fills the folder, runs to the end and reads the
// two text files back, so a test only has to look at the stored results.
struct FaultRun {
    RunFolder folder;
    RunResult result;
    std::string log;
    std::string probe;

    // The fault driver with the given bytes as fx/faulty.dll (none: the built module).
    FaultRun(const std::optional<std::string>& faultyBytes, const std::string& fault = "") {
        folder.installTestModule("fault_driver.dll");
        // A healthy module beside the faulty one. Its entry in the module count and its "unload
        // alpha" line are how the tests see that the kernel carried on.
        folder.installTestModule("probe_alpha.dll", "probe_alpha.dll");
        // The optional tells "use the built module" from "write these bytes": an empty string is a
        // real case here and produces a file of zero length.
        if (!faultyBytes) {
            folder.installTestModule("faulty.dll", "faulty.dll");
        } else {
            folder.writeFile("fx/faulty.dll", *faultyBytes);
        }
        folder.writeFile("data/thing.fty", "some data");
        result = folder.run({}, {{"FAULT", fault}}, 60);
        // Both files are read only after the run has returned, so they also hold what was written
        // during the teardown.
        log = folder.readFile("log.txt");
        probe = folder.readFile("probe.txt");
    }
    // A plain substring search: it proves neither order nor number. Where order matters, the
    // caller joins neighbouring lines, with their line ends, into one text.
    bool logHas(const std::string& text) const { return log.find(text) != std::string::npos; }
    bool probeHas(const std::string& text) const { return probe.find(text) != std::string::npos; }
};

// One unusable file. The reason is the start of the third log line: it ends in a line break where
// the whole line is fixed, and stops early where the rest varies, as before the size in "its
// segments need ".
struct BadFile {
    const char* name;
    std::string bytes;
    const char* reason;
};

}  // namespace

TEST(FoundationFaultyModules, FilesThatAreNoModuleSayWhyAndTheRunGoesOn) {
    std::string real = builtModule("faulty.dll");
    // Stops the test before the writes at offsets 4, 18 and 19 could touch an empty string, and
    // makes sure that the copy cut to 4096 bytes really lacks a part of the module.
    ASSERT_GT(real.size(), 8192u);
    std::string otherMachine = real;
    // The field takes two bytes, low byte first, so both are set: 183 + 0 * 256 = 183. The cast is
    // there because 183 does not fit a signed char.
    otherMachine[18] = static_cast<char>(183);   // e_machine: aarch64
    otherMachine[19] = 0;
    // Starts again from the untouched bytes, not from the other altered copy, so that each file
    // has a single fault and the expected reason is the only one that applies.
    std::string thirtyTwoBit = real;
    thirtyTwoBit[4] = 1;   // EI_CLASS: 32-bit
    // The Windows header is built with an explicit length of 8 because it contains null bytes:
    // without the length the string would end after three characters. With the 200 zeros the file
    // has 208 bytes.
    for (const BadFile& bad : {
             BadFile{"truncated", real.substr(0, 4096), "ERROR loadlibrary: fx/faulty.dll: cut off: its segments need "},
             BadFile{"empty", "", "ERROR loadlibrary: fx/faulty.dll: an empty file, not an ELF shared library\r\n"},
             BadFile{"text", "this is a text file\n", "ERROR loadlibrary: fx/faulty.dll: not an ELF shared library\r\n"},
             BadFile{"windows", std::string("MZ\x90\0\x03\0\0\0", 8) + std::string(200, '\0'),
                     "ERROR loadlibrary: fx/faulty.dll: a Windows DLL, not an ELF shared library"},
             BadFile{"aarch64", otherMachine, "ERROR loadlibrary: fx/faulty.dll: built for aarch64; this host runs on"},
             BadFile{"32-bit", thirtyTwoBit, "ERROR loadlibrary: fx/faulty.dll: a 32-bit ELF file; this host is 64-bit"},
             BadFile{"undefined symbol", builtModule("undefined.dll"),
                     "ERROR loadlibrary: fx/faulty.dll: undefined symbol: tarvineNoSuchFunction"},
             BadFile{"missing dependency", builtModule("needs_dependency.dll"),
                     "ERROR loadlibrary: fx/faulty.dll: libtarvine_test_dependency.so: cannot open shared object file"},
         }) {
        SCOPED_TRACE(bad.name);
        FaultRun run(bad.bytes);
        EXPECT_EQ(run.result.exitStatus, 0) << run.result.err;
        // Searched as one text, so the three lines must follow each other directly and in this
        // order: the attempt, the "not found" line, then the reason.
        EXPECT_TRUE(run.logHas("loadlibrary: fx/faulty.dll\r\nERROR loadlibrary: fx/faulty.dll not found\r\n" +
                               std::string(bad.reason)))
            << run.log;
        // Only the healthy module is counted. The line break in the text keeps a number such as 10
        // from matching.
        EXPECT_TRUE(run.probeHas("modules 1\n")) << run.probe;
        EXPECT_TRUE(run.probeHas("driver done")) << run.probe;
    }
}

namespace {

// One place to throw from. The place goes into FAULT and also into the expected exception text, so
// it has to be spelled as the faulty module spells it; it need not match the log's wording, as
// "delegate" shows.
struct Throw {
    const char* place;        // where the faulty module throws (FAULT=place:kind)
    const char* line;         // the log line's middle: what threw
    const char* consequence;  // and what the kernel did about it
};

}  // namespace

// Sixteen places with two kinds of exception make 32 separate runs, since a run has a single FAULT
// value.
TEST(FoundationFaultyModules, AnExceptionFromModuleCodeIsLoggedAndTheRunGoesOn) {
    for (const Throw& t : {
             Throw{"loadModule", "loadModule threw", "the module is not loaded"},
             Throw{"unloadModule", "unloadModule threw", "the teardown goes on with the next module"},
             Throw{"init", "init of effect bad [faulty] threw", "the effect is switched off"},
             Throw{"update", "update of effect bad [faulty] threw", "the effect is switched off"},
             Throw{"render", "render of effect bad [faulty] threw", "the effect is switched off"},
             Throw{"resize", "resize of effect bad [faulty] threw", "the effect is switched off"},
             Throw{"mouseChanged", "mouseChanged of effect bad [faulty] threw", "the effect is switched off"},
             Throw{"deinit", "deinit of effect bad [faulty] threw", "it is released all the same"},
             Throw{"getName", "getName of an effect class threw", "the class is left out from now on"},
             Throw{"create", "create of effect class faulty threw", "the class is left out from now on"},
             Throw{"onTrigger", "onTrigger of a key listener threw", "the listener is skipped from now on"},
             Throw{"getExtension", "getExtension of a resource loader threw", "the loader is left out from now on"},
             Throw{"canLoad", "canLoad of the loader of .fty files threw", "the loader is left out from now on"},
             Throw{"createResource", "createResource of the loader of .fty files threw",
                   "the loader is left out from now on"},
             Throw{"load", "load of the loader of .fty files threw", "the loader is left out from now on"},
             Throw{"delegate", "render of the render delegate threw", "the delegate is skipped from now on"},
         }) {
        // An int carries no message, so the log can name only its type; the standard exception
        // must show its text as well.
        for (const char* kind : {"int", "std"}) {
            SCOPED_TRACE(std::string(t.place) + ":" + kind);
            FaultRun run(std::nullopt, std::string(t.place) + ":" + kind);
            // For "init:std" this gives ' std::runtime_error "faulty init" at ', and the line must
            // start with 'ERROR fx/faulty.dll: init of effect bad [faulty] threw
            // std::runtime_error "faulty init" at '. The text stops there because the time that
            // follows depends on the place.
            std::string thrown = std::strcmp(kind, "int") == 0
                                     ? std::string(" int at ")
                                     : std::string(" std::runtime_error \"faulty ") + t.place + "\" at ";
            std::string start = std::string("ERROR fx/faulty.dll: ") + t.line + thrown;
            size_t at = run.log.find(start);
            // Has to end the test on failure: substr with npos as its start would throw.
            ASSERT_NE(at, std::string::npos) << run.log;
            // Cuts out just this log line, so that the consequence must stand in the same line as
            // the exception and cannot be matched from a later one.
            std::string line = run.log.substr(at, run.log.find("\r\n", at) - at);
            EXPECT_NE(line.find(std::string(" s; ") + t.consequence), std::string::npos) << line;
            EXPECT_EQ(run.result.exitStatus, 0) << run.result.err;
            EXPECT_TRUE(run.probeHas("driver done")) << run.probe;
            // Holds for the unloadModule case too: an exception there must not keep the next
            // module from its own unload.
            EXPECT_TRUE(run.probeHas("unload alpha")) << "the teardown reached the other module";
        }
    }
}

TEST(FoundationFaultyModules, AFaultyEffectIsOffForGoodWhileTheOthersDraw) {
    FaultRun run(std::nullopt, "render:int");
    size_t badFrames = 0, goodFrames = 0;
    // Whole lines are compared, and each match adds 1 to its counter.
    for (const std::string& line : tarvine::test::splitLines(run.probe)) {
        badFrames += line == "render bad";
        goodFrames += line == "render good";
    }
    // The call that threw has already written its line, so one is the right number; a second would
    // mean that the kernel called the effect again.
    EXPECT_EQ(badFrames, 1u) << run.probe;
    // A lower bound only, as the test does not fix the number of frames.
    EXPECT_GE(goodFrames, 5u) << run.probe;
    // The demo time of the first frame, when it threw: one step of 1/50 s.
    EXPECT_TRUE(run.logHas("render of effect bad [faulty] threw int at 0.02 s")) << run.log;
}

TEST(FoundationFaultyModules, AModuleWhoseLoadModuleThrewIsNotCounted) {
    // The exception comes after the module has registered its class. The module's code must
    // therefore stay in memory although the module is not counted, because effect "bad" is still
    // created from that class.
    FaultRun run(std::nullopt, "loadModule:std");
    EXPECT_TRUE(run.probeHas("modules 1\n")) << run.probe;
    // Its class, registered before it threw, still works until the teardown.
    EXPECT_TRUE(run.probeHas("effects bad good")) << run.probe;
    EXPECT_FALSE(run.probeHas("faulty unload")) << "a module that did not load is not unloaded";
}
