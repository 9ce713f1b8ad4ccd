// Key replay over the real window system's ToAscii: the key found for a
// character makes that character, and what cannot be replayed says why.
#include <gtest/gtest.h>

#include <string>

#include "KeyReplay.h"

TEST(DriverKeyReplay, PlainCharactersHaveAKey) {
    demoxml::KeyReplay replay;
    for (char c : {'a', 'k', 'z', '0', '7', ';', '/', '*', '+', '-', '.'}) {
        EXPECT_EQ(replay.problem(static_cast<uint8_t>(c)), "") << c;
    }
}

TEST(DriverKeyReplay, ShiftedCharactersNeedTheKeyboardStateSetter) {
    demoxml::KeyReplay replay;
    // Without Caps Lock or Shift held, no key alone makes a capital.
    std::string problem = replay.problem('K');
    if (!problem.empty()) {
        EXPECT_NE(problem.find("Shift"), std::string::npos) << problem;
    }
    EXPECT_NE(replay.problem(0xE9), "") << "no key of the US layout makes it";
}
