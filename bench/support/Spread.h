// Minimum, median and maximum of repeated figures.
#pragma once

#include <vector>

namespace bench {

struct Spread {
    double minimum, median, maximum;
};

// The spread of VALUES (at least one).
Spread spreadOf(std::vector<double> values);

}  // namespace bench
