// Identities of Stages: unique for the process, never reused, so a program
// cached by a pair of them can never be mistaken for another pair's
// (platform-internal).
#pragma once

#include <cstdint>

namespace platform::d3d9 {

uint64_t newStageId();

}  // namespace platform::d3d9
