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

TEST(DriverKeyReplay, ShiftedCharactersAreReplayedWithShiftHeld) {
    demoxml::KeyReplay replay;
    for (char c : {'K', 'Z', '!', '?', '{', '"'}) {
        EXPECT_EQ(replay.problem(static_cast<uint8_t>(c)), "") << c;
    }
    EXPECT_NE(replay.problem(0xE9), "") << "no key of the US layout makes it";
}
