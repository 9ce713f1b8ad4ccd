// The host started in a run folder with its standard output on a
// pseudo-terminal, so that each line it prints arrives when printed (a pipe
// would leave them in its buffer until the end).
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace bench {

// Starts FOLDER/tarvine with ARGUMENTS, in FOLDER, with the environment as it
// is; its process id, or -1 when it does not start. `terminal` is the side
// its output is read from (reads end with EIO once it is gone).
pid_t startHostOnTerminal(const std::string& folder, const std::vector<std::string>& arguments, int& terminal);

// User and system seconds of a finished process's account (wait4).
double cpuSeconds(const rusage& usage);

}  // namespace bench
