// Usage: what `tarvine --help` and `tarvine --version` print. Both answer
// without a run, so they work in any folder, with or without a driver.
#pragma once

// The usage: the script, the switches and keys of the driver, the exit
// statuses and where the documentation is.
void printUsage();
// The banner, which names the build, and the release (the package's version).
void printVersion();
