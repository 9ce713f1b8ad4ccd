/*
 * Hands out increasing ids from 1; the atomic counter lets threads share it.
 */
#include "d3d9/pipeline/StageId.h"

#include <atomic>

namespace platform::d3d9 {

uint64_t newStageId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1);
}

}  // namespace platform::d3d9
