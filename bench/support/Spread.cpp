/*
 * Sorts its own copy and picks by position, so an even count gives the upper middle value as the
 * median: the third of four.
 */
#include "Spread.h"

#include <algorithm>

namespace bench {

Spread spreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace bench
