// ScriptFiles: where the files a script names are found, and the check that
// they are there, made before any window opens.
#pragma once

#include <string>
#include <vector>

#include "ScriptReader.h"

namespace demoxml {

// The path under data/ where the kernel's data-file reader looks for a name:
// a sub-folder chosen by the extension from the first '.', with .it and .xm
// going to music/ by the name's last three characters.
std::string dataPath(const std::string& name);
// The path of the script's music file.
std::string musicPath(const std::string& file);

// Every module, music, texture, scene and resource file the script names
// that cannot be read (or is no plain file), with the path looked for; and a
// capture file that is one of those, a file an effect parameter names, or
// the script file itself, or one the script names outside the run folder.
std::vector<Diagnostic> missingFiles(const Script& script, const std::string& scriptFile);

// Reads the whole file (a little more than `limit` bytes at most, so a caller
// can tell it is too long); false when it cannot be read or is no plain file.
bool readWholeFile(const std::string& path, size_t limit, std::string& text);

}  // namespace demoxml
