/*
 * Holds the case-blind lookup name: assign stores the whole string that matches compares, and
 * leaves the record a cut, terminated copy.
 */
#include "resources/ObjectName.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

void ObjectName::assign(NamedObject& object, const char* name) {
    whole = name != nullptr ? name : "";
    size_t kept = std::min(whole.size(), sizeof object.name - 1);
    std::memcpy(object.name, whole.data(), kept);
    object.name[kept] = '\0';
}

bool ObjectName::matches(const char* name) const {
    return name != nullptr && !whole.empty() && strcasecmp(whole.c_str(), name) == 0;
}
