/*
 * Builds a temporary directory with copies of the program and its companions, lets a test add
 * modules and data, and runs the program there as a child process. Both public run methods end in
 * runOnce, which forks, polls until the child ends or its time is up, and collects the status and
 * two output files. runWatched reads the error output in between and may start a second run. What
 * a run writes stays in the folder, so files can be read back afterwards and a later run finds
 * them.
 */
#include "support/RunFolder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace tarvine::test {

RunFolder::RunFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
    // string holds the real folder name afterwards.
    std::string pattern = (fs::temp_directory_path() / "tarvine-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    root = pattern;
    fs::create_directories(root + "/fx");
    fs::create_directories(root + "/data");
    fs::copy_file(std::string(TARVINE_BUILD_DIR) + "/tarvine", root + "/tarvine");
    fs::copy_file(std::string(TARVINE_BUILD_DIR) + "/libtarvine_platform.so", root + "/libtarvine_platform.so");
    fs::copy_file(std::string(TARVINE_BUILD_DIR) + "/tarvine-shader-worker", root + "/tarvine-shader-worker");
}

RunFolder::~RunFolder() {
    // The error_code overload keeps remove_all from reporting a failure by throwing, which would
    // end the test process from a destructor. Any value of the variable, even an empty one, keeps
    // the folder.
    std::error_code ignored;
    if (std::getenv("TARVINE_KEEP_RUN_FOLDERS") == nullptr) {
        fs::remove_all(root, ignored);
    }
}

void RunFolder::installModule(const std::string& builtModule, const std::string& name) {
    fs::path target = fs::path(root) / "fx" / name;
    fs::create_directories(target.parent_path());
    // Overwriting lets a test install another module under the same default name; plain copy_file
    // fails when the target exists.
    fs::copy_file(builtModule, target, fs::copy_options::overwrite_existing);
}

void RunFolder::installTestModule(const std::string& moduleFile, const std::string& name) {
    installModule(std::string(TARVINE_TEST_MODULE_DIR) + "/" + moduleFile, name);
}

void RunFolder::writeFile(const std::string& relative, const std::string& contents) {
    fs::path target = fs::path(root) / relative;
    fs::create_directories(target.parent_path());
    // The temporary stream closes at the end of this statement, so the contents are written out
    // before a following run starts.
    std::ofstream(target, std::ios::binary) << contents;
}

// A file that can't be opened reads as an empty string, just as an empty file does; exists tells
// the two apart.
std::string RunFolder::readFile(const std::string& relative) const {
    std::ifstream in(fs::path(root) / relative, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

bool RunFolder::exists(const std::string& relative) const { return fs::exists(fs::path(root) / relative); }

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
}

}  // namespace

RunResult RunFolder::run(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment, int timeoutSeconds) const {
    // The empty function tests false in runOnce, so the child stays in the caller's process group.
    return runWatched(arguments, environment, timeoutSeconds, {});
}

namespace {

// The line LeakSanitizer's own failure starts with, when the run gave no
// sanitizer report of its own (a leak, a bad access, undefined behaviour):
// empty when its leak check ran or there was none.
std::string leakCheckFailure(const std::string& err) {
    const size_t fatal = err.find("LeakSanitizer has encountered a fatal error");
    // A report about the program itself takes precedence: the result is then empty and the first
    // run stands.
    if (fatal == std::string::npos || err.find("ERROR: AddressSanitizer") != std::string::npos ||
        err.find("ERROR: LeakSanitizer: detected") != std::string::npos ||
        err.find("runtime error:") != std::string::npos) {
        return {};
    }
    // The tracer's own line says why, when there is one.
    size_t from = fatal;
    // find gives npos, the largest size_t, for an absent text, so min ignores it. With the fatal
    // line at 120 and "Tracer caught" at 40, from becomes 40.
    for (const char* why : {"Tracer caught", "Could not attach", "Failed suspending"}) {
        from = std::min(from, err.find(why));
    }
    return err.substr(from, err.find('\n', from) - from);
}

}  // namespace

RunResult RunFolder::runWatched(const std::vector<std::string>& arguments,
                                const std::map<std::string, std::string>& environment, int timeoutSeconds,
                                const std::function<void(pid_t)>& watch) const {
    RunResult result = runOnce(arguments, environment, timeoutSeconds, watch);
    const std::string failure = leakCheckFailure(result.err);
    if (failure.empty()) {
        return result;
    }
    // The run's status is LeakSanitizer's, not tarvine's: it runs once more
    // without the leak check, and the test's output says so.
    const std::string note = "RunFolder: LeakSanitizer could not check tarvine in " + root + " (" + failure +
                             "); it runs once more without leak checks\n";
    std::fputs(note.c_str(), stderr);
    if (const char* notes = std::getenv("TARVINE_LEAK_NOTES")) {
        std::ofstream(notes, std::ios::app) << note;
    }
    std::map<std::string, std::string> unchecked = environment;
    const auto given = environment.find("ASAN_OPTIONS");
    const char* inherited = std::getenv("ASAN_OPTIONS");
    // A value in the environment argument wins over the inherited one. The child's variable is
    // replaced as a whole, so existing options must be carried over: "a=1" becomes
    // "a=1:detect_leaks=0", with the added setting last so that it overrides an earlier one.
    const std::string options = given != environment.end() ? given->second : inherited != nullptr ? inherited : "";
    unchecked["ASAN_OPTIONS"] = options + (options.empty() ? "" : ":") + "detect_leaks=0";
    // watch starts over with the new child's id, so a callback that keeps state sees two
    // processes.
    return runOnce(arguments, unchecked, timeoutSeconds, watch);
}

RunResult RunFolder::runOnce(const std::vector<std::string>& arguments,
                             const std::map<std::string, std::string>& environment, int timeoutSeconds,
                             const std::function<void(pid_t)>& watch) const {
    std::string outPath = root + "/.stdout";
    std::string errPath = root + "/.stderr";
    pid_t child = fork();
    if (child == 0) {
        if (watch) {
            // Makes the child's id its group id too, which the negative id in the timeout's kill
            // relies on.
            setpgid(0, 0);
        }
        if (chdir(root.c_str()) != 0) {
            _exit(127);
        }
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        // Output goes to files, not pipes, so the child can't block on a full pipe while the
        // parent only polls.
        dup2(out, 1);
        dup2(err, 2);
        dup2(in, 0);
        for (const auto& [name, value] : environment) {
            // An empty value removes the variable instead of setting it to nothing.
            if (value.empty()) {
                unsetenv(name.c_str());
            } else {
                setenv(name.c_str(), value.c_str(), 1);
            }
        }
        std::vector<char*> argv;
        std::string program = "./tarvine";
        argv.push_back(program.data());
        // argv points into these strings, so the vector is complete before the pointers are taken
        // and must live until execv.
        std::vector<std::string> copies(arguments);
        for (auto& argument : copies) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and stdio buffers that fork
        // copied from the test process.
        _exit(127);
    }
    RunResult result;
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (true) {
        // WNOHANG returns 0 while the child runs. Checking this first means watch isn't called
        // with an id that has already been reaped.
        pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        if (watch) {
            watch(child);
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(watch ? -child : child, SIGKILL);   // with the encoder a capture started
            // The blocking wait reaps the killed child and fills status, which then shows a
            // signal, so a timeout gives exitStatus -1.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    return result;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    // A final newline adds no empty line, but blank lines inside are kept: "a\n\nb\n" gives "a",
    // "" and "b".
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace tarvine::test
