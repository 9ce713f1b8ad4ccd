// Names of the store's objects. The record's name field holds at most 31
// characters; the store keeps the whole name beside it and finds objects by
// that, so two long names that share their first 31 characters stay two
// objects, and asking for a long name again finds the first one.
#pragma once

#include <string>

#include "KernelInterface.h"

class ObjectName {
public:
    // Copies `name` (null: no name) whole here and its first 31 characters
    // into the record's name field.
    void assign(NamedObject& object, const char* name);
    // Equal without regard to case; an object without a name never matches.
    bool matches(const char* name) const;

private:
    std::string whole;
};
