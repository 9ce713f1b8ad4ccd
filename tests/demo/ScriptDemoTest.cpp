// script/demo's command line: the switches it lists and the ones it refuses,
// answered before it builds anything.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Runs script/demo through the shell and checks its exit status and text. demoScript fills an
// Answer whose status is -1 unless the command exited normally, so a failed start cannot pass for
// the expected 0 or 2.
struct Answer {
    int status = -1;
    std::string out;
};

Answer demoScript(const std::string& arguments) {
    std::string command = std::string(TARVINE_SOURCE_DIR) + "/script/demo " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    Answer answer;
    char buffer[256];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) answer.out += buffer;
    // pclose waits for the command and returns an encoded wait status, which the next line
    // unpacks.
    int status = pipe != nullptr ? pclose(pipe) : -1;
    answer.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return answer;
}

TEST(DemoScript, HelpListsTheSwitches) {
    Answer help = demoScript("--help");
    EXPECT_EQ(help.status, 0);
    for (const char* word : {"--capture FILE", "--rate N", "--help", "run/demo.mp4", "keylog.txt"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word << "\n" << help.out;
    }
}

TEST(DemoScript, RefusesWhatItCannotUse) {
    // The inner quotes are for the shell: --capture '' passes an empty name, while --capture alone
    // passes none.
    const char* refused[] = {"--frobnicate", "--capture", "--capture ''", "--rate 0", "--rate 241", "--rate x",
                             "--capture 'a\nb.mkv'"};
    for (const char* arguments : refused) {
        Answer answer = demoScript(arguments);
        EXPECT_EQ(answer.status, 2) << arguments << "\n" << answer.out;
        EXPECT_NE(answer.out.find("script/demo:"), std::string::npos) << arguments;
    }
}

}  // namespace
