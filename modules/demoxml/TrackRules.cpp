#include "TrackRules.h"

#include "Values.h"

namespace demoxml {

float rowTime(float row, float rowsPerSecond) { return row / rowsPerSecond; }

std::string KeyUnits::rowProblem(uint32_t row) const {
    if (inRows) {
        if (static_cast<float>(row) > maximumKeyRow) {
            return "row " + std::to_string(row) + " is past the last row a script holds (" +
                   shortestNumber(maximumKeyRow) + ")";
        }
    } else if (timeOf(row) > maximumKeyTime) {
        return "row " + std::to_string(row) + " is " + shortestNumber(timeOf(row)) +
               " s, past the last time a script holds (" + shortestNumber(maximumKeyTime) + " s)";
    }
    return {};
}

std::string keyValueProblem(const std::string& trackName, float value, float minimum, float maximum) {
    if (value >= minimum && value <= maximum) {
        return {};
    }
    return "the key value " + shortestNumber(value) + " of track '" + shortened(trackName) + "' is out of range; expected " +
           shortestNumber(minimum) + " to " + shortestNumber(maximum);
}

}  // namespace demoxml
