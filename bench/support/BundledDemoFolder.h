// The bundled demo in a run folder of its own, laid out from a build folder
// (this checkout's or another's, so two builds can be timed in turns).
#pragma once

#include <string>

namespace bench {

// Copies BUILD's host, platform library, effect library (fx/*.dll), the
// demo's data and its script demo.xml into a fresh folder NAME under the
// temporary folder, and returns its path.
std::string layOutBundledDemo(const std::string& build, const std::string& name);

// The text of a file, empty when it cannot be read.
std::string readText(const std::string& path);

// TEXT with its first FROM replaced by TO (unchanged when FROM is missing).
std::string replacedOnce(std::string text, const std::string& from, const std::string& to);

}  // namespace bench
