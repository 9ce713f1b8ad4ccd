// RunFolder: a temporary run folder for the real tarvine binary, laid out as
// a demo maker's: tarvine, its platform library with the shader compiler
// worker beside it, fx/ with the modules,
// data/, the script. Removed again when the object goes.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tarvine::test {

struct RunResult {
    int exitStatus = -1;     // the process's exit status, or -1 when it did not exit normally
    std::string out;         // standard output
    std::string err;         // standard error
};

class RunFolder {
public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& path() const { return root; }
    std::string file(const std::string& relative) const { return root + "/" + relative; }

    // Copies a built module (a path under the build tree) to fx/<name>.
    void installModule(const std::string& builtModule, const std::string& name = "demoxml.dll");
    // A test module built under tests/modules, by its file name.
    void installTestModule(const std::string& moduleFile, const std::string& name = "demoxml.dll");
    void writeFile(const std::string& relative, const std::string& contents);
    std::string readFile(const std::string& relative) const;
    bool exists(const std::string& relative) const;

    // Runs tarvine in the folder with the arguments and extra environment
    // variables; kills it after timeoutSeconds. In the sanitizer build, a run
    // whose only fault was LeakSanitizer failing on its own runs once more
    // without leak checks, with a line on standard error that says so.
    RunResult run(const std::vector<std::string>& arguments = {},
                  const std::map<std::string, std::string>& environment = {}, int timeoutSeconds = 60) const;
    // The same, with tarvine leading a process group of its own (as a
    // shell's job does); `watch` is called with its id while it runs, every
    // few milliseconds, to signal it as a terminal would.
    RunResult runWatched(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                         int timeoutSeconds, const std::function<void(pid_t)>& watch) const;

private:
    RunResult runOnce(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environment,
                      int timeoutSeconds, const std::function<void(pid_t)>& watch) const;

    std::string root;
};

// The lines of a text, split at "\n" (a "\r" before it is kept).
std::vector<std::string> splitLines(const std::string& text);

}  // namespace tarvine::test
