// The script name that main stores for getScriptName.
#include <gtest/gtest.h>

#include <string>

#include "shell/Run.h"

TEST(ShellScriptName, DefaultAndArgument) {
    EXPECT_TRUE(setScriptName(nullptr));
    EXPECT_STREQ(scriptName, "script.txt");
    EXPECT_TRUE(setScriptName("intro.xml"));
    EXPECT_STREQ(scriptName, "intro.xml");
}

TEST(ShellScriptName, LengthLimit) {
    std::string fits(255, 's');
    EXPECT_TRUE(setScriptName(fits.c_str()));
    EXPECT_EQ(std::string(scriptName), fits);
    // Too long for the array: refused, and the default stands rather than a cut name.
    std::string tooLong(256, 'l');
    EXPECT_FALSE(setScriptName(tooLong.c_str()));
    EXPECT_STREQ(scriptName, "script.txt");
}
