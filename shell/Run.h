// The run sequence: banner, log set-up, the one Kernel, the driver module.
#pragma once

class KernelInterface;

constexpr unsigned scriptNameCapacity = 256;

// The script file name modules read through getScriptName (at most 255 characters).
extern char scriptName[scriptNameCapacity];
// The command-line arguments after the script name (argv itself, which lives
// as long as the process); the kernel's control interface hands them on.
extern int scriptArgumentCount;
extern char** scriptArguments;
// The kernel's interface while it lives; null before the kernel exists.
extern KernelInterface* kernelInterface;

// Stores the script name: "script.txt", or the first argument when it fits.
// Answers false (keeping "script.txt") for an argument of 256 characters or more.
bool setScriptName(const char* argument);

// The whole life of the kernel: claims the run folder, builds the kernel,
// loads "fx/demoxml.dll", deletes the kernel. The exit status of the run:
// the one the driver reported (0 when it reported none), or 1 when the
// driver did not load or threw, no kernel could be made, or another host is
// running in the same folder (then nothing ran).
int run();
