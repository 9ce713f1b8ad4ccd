/*
 * Turns rows into demo times and says, as message text, why a key's row or value cannot be kept in
 * a script.
 */
#include "TrackRules.h"

#include "Values.h"

namespace demoxml {

float rowTime(float row, float rowsPerSecond) { return row / rowsPerSecond; }

std::string KeyUnits::rowProblem(uint32_t row) const {
    // Only the unit the script is keyed in is limited: at 10 rows per second, row 200000000 is
    // fine in rows, but as a time it is 20000000 s and refused.
    if (inRows) {
        if (static_cast<float>(row) > maximumKeyRow) {
            return "row " + std::to_string(row) + " is past the last row a script holds (" +
                   std::to_string(static_cast<uint64_t>(maximumKeyRow)) + ")";
        }
    } else if (timeOf(row) > maximumKeyTime) {
        return "row " + std::to_string(row) + " is at " + std::to_string(static_cast<uint64_t>(timeOf(row))) +
               " s, past the last time a script holds (" + std::to_string(static_cast<uint64_t>(maximumKeyTime)) +
               " s; give the script a <tempo> to key it in rows)";
    }
    return {};
}

std::string keyValueProblem(const std::string& trackName, float value, float minimum, float maximum) {
    // Both ends of the range are allowed. NaN fails both comparisons and so gets the message.
    if (value >= minimum && value <= maximum) {
        return {};
    }
    return "the key value " + shortestNumber(value) + " of track '" + shortened(trackName) + "' is out of range; expected " +
           shortestNumber(minimum) + " to " + shortestNumber(maximum);
}

}  // namespace demoxml
