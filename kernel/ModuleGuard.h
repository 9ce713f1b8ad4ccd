// ModuleGuard: the one place where the kernel calls into module code. An
// exception must never cross back into the host (it would end the process
// through std::terminate); each call goes through guard(), which catches
// whatever the module threw and logs one line naming the module's file, the
// operation, the object, what was thrown and the demo time, and what the
// kernel does about it. The caller learns false and takes the object out of
// the run (an effect is switched off, a listener or loader skipped).
#pragma once

#include <cstdint>
#include <vector>

class Effect;
class ModuleCopies;

// What the kernel was calling, for the log line. Cheap to build: only
// pointers, read only when something was thrown.
struct ModuleCall {
    const void* code;           // an address in the module: an entry point, or an object's table
    const char* operation;      // "render", "loadModule", "onTrigger", ...
    const char* object;         // "a key listener", "the render delegate", ...; null for an entry point
    const Effect* effect;       // the effect called, named in the line; or null
    const char* consequence;    // "the effect is switched off", ...
};

class ModuleGuard {
public:
    ModuleGuard(const float& demoTime, const ModuleCopies& copies) : demoTime(demoTime), copies(copies) {}

    // Runs body (module code); false when it threw, after logging the line.
    template <typename Body>
    bool guard(const ModuleCall& call, Body&& body) noexcept {
        try {
            body();
            return true;
        } catch (...) {
            report(call);
            return false;
        }
    }

    // The same for an effect's call, made hundreds of times a frame: the
    // record is built only once something was thrown, so the path that does
    // not throw costs the call and nothing more.
    template <typename Body>
    bool guardEffect(const Effect* effect, const char* operation, const char* consequence, Body&& body) noexcept {
        try {
            body();
            return true;
        } catch (...) {
            report({tableOf(effect), operation, nullptr, effect, consequence});
            return false;
        }
    }

    // Objects that threw once are left out from then on. Effects are also
    // forgotten when released, since the address may be used again.
    void markFaulty(const void* object);
    // Inline for the bank loop: with no faulty object (the usual case) it is one comparison.
    bool isFaulty(const void* object) const { return !faulty.empty() && listed(object); }
    void forget(const void* object);

    // The address of an object's table of virtual functions: it lies in the
    // module that made the object.
    static const void* tableOf(const void* object) { return *static_cast<const void* const*>(object); }

private:
    void report(const ModuleCall& call) noexcept;   // inside a catch block only
    bool listed(const void* object) const;

    const float& demoTime;
    const ModuleCopies& copies;   // to name a module by its own file, not its copy
    std::vector<const void*> faulty;
};
