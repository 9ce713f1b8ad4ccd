/*
 * Opens a pseudo-terminal pair, spawns the program with one side as its standard output and hands
 * the other side to the caller, who then owns that descriptor and has the child to wait for. A
 * separate function adds up the CPU time in a child's rusage.
 */
#include "HostOnTerminal.h"

#include <pty.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace bench {

pid_t startHostOnTerminal(const std::string& folder, const std::vector<std::string>& arguments, int& terminal) {
    int childSide = -1;
    if (openpty(&terminal, &childSide, nullptr, nullptr, nullptr) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_adddup2(&actions, childSide, STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, terminal);
    std::string program = folder + "/tarvine";
    std::vector<std::string> all = arguments;
    all.insert(all.begin(), program);
    std::vector<char*> argv;
    for (std::string& text : all) argv.push_back(text.data());
    argv.push_back(nullptr);
    pid_t child = -1;
    int failed = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the child's side, or reads from `terminal` would not end
    // when the child exits.
    close(childSide);
    if (failed != 0) {
        close(terminal);
        terminal = -1;
        return -1;
    }
    return child;
}

double cpuSeconds(const rusage& usage) {
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

}  // namespace bench
