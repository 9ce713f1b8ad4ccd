// ScriptReader: reads a demo script (XML, through expat) into a Script and
// checks everything that can be checked without the kernel: the elements
// and attributes, the form and range of every value, the names the timeline
// refers to. Every problem is a Diagnostic with its line and column.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Script.h"

namespace demoxml {

struct Diagnostic {
    SourcePosition at;
    std::string message;
};

struct ReadResult {
    Script script;
    std::vector<Diagnostic> errors;
    bool ok() const { return errors.empty(); }
};

// No more than this many problems are reported for one script.
constexpr size_t maximumDiagnostics = 20;
// Timeline entries and camera keys a script may hold.
constexpr size_t maximumTimelineEntries = 100000;
// The largest script read.
constexpr size_t maximumScriptBytes = 16 * 1024 * 1024;

ReadResult readScript(std::string_view text);

}  // namespace demoxml
