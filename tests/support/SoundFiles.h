// Sound files that tests write into run folders.
#pragma once

#include <string>

namespace tarvine::test {

// A silent 16-bit mono WAV file at 44.1 kHz of the given length.
std::string silentWav(int seconds);

}  // namespace tarvine::test
