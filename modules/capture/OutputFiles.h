// OutputFiles: the files a capture makes beside its output, never one that
// was there before. A temporary file gets a new, unique name next to the
// output and is removed on every path: when its owner goes, and when the
// process is ended by a hang-up or quit signal while it exists.
#pragma once

#include <string>

namespace tarvine::fx {

class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile() { remove(); }

    // Makes ".NAME.XXXXXX.SUFFIX" in the folder of `beside` (NAME its file
    // name), created anew; the descriptor, or -1 with the reason in `error`.
    int create(const std::string& beside, const std::string& suffix, std::string& error);
    const std::string& path() const { return name; }
    void remove();

private:
    std::string name;
};

// Makes a file that did not exist: "STEM.SUFFIX", else "STEM-2.SUFFIX" and
// so on. The descriptor, or -1 with the reason in `error`.
int createNewFile(const std::string& stem, const std::string& suffix, std::string& path, std::string& error);
// The same for a folder: "STEM", else "STEM-2" and so on; empty on failure.
std::string createNewFolder(const std::string& stem, std::string& error);

}  // namespace tarvine::fx
