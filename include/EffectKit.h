// EffectKit: the plumbing every effect module of the library shares, so
// that a module's own file holds only its drawing.
//
//   ParameterList   a class's descriptors, in index order
//   ParameterValues one effect's current values, checked against them
//   KitEffect       an Effect whose setParameter fills its ParameterValues
//   KitClass<E>     an EffectClass that makes and takes back effects of type E
//   TARVINE_EXPORT  marks loadModule / unloadModule for export
//
// Beside it: MusicSpectrum.h (the music's spectrum at the demo time, and as
// the textures the fx family's SPECTRUM semantics give), and AssetFiles.h
// (live reload: a class with a text parameter named "reloaded" is told of
// every saved file the show read, and reads again what it made of it).
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "KernelInterface.h"
#include "TarvineExport.h"

namespace tarvine::fx {

class ParameterList {
public:
    ParameterList(std::initializer_list<const Parameter*> descriptors) : items(descriptors) {}
    // A list made at run time (descriptors read from a file, say).
    explicit ParameterList(std::vector<const Parameter*> descriptors) : items(std::move(descriptors)) {}
    uint32_t count() const { return static_cast<uint32_t>(items.size()); }
    const Parameter* get(uint32_t index) const { return index < items.size() ? items[index] : nullptr; }

private:
    std::vector<const Parameter*> items;
};

// One value per descriptor, starting at the descriptor's default. A value of
// the wrong kind, out of range or too long is refused and changes nothing.
class ParameterValues {
public:
    explicit ParameterValues(const ParameterList& list) : list(list), values(list.count()) {
        for (uint32_t i = 0; i < list.count(); ++i) {
            const Parameter* p = list.get(i);
            std::string type = p->getTypeName();
            if (type == "float") {
                values[i].number = static_cast<const FloatParameter*>(p)->defaultValue;
            } else if (type == "switch") {
                values[i].number = static_cast<float>(static_cast<const SwitchParameter*>(p)->defaultValue);
            } else if (type == "text") {
                const char* text = static_cast<const TextParameter*>(p)->defaultValue;
                values[i].text = text != nullptr ? text : "";
            }
        }
    }

    int32_t set(uint32_t index, const void* value) {
        const Parameter* p = list.get(index);
        if (p == nullptr || value == nullptr) return -1;
        std::string type = p->getTypeName();
        if (type == "float") {
            float v;
            std::memcpy(&v, value, sizeof v);
            auto* f = static_cast<const FloatParameter*>(p);
            if (!(v >= f->minimum && v <= f->maximum)) return -1;   // also refuses NaN
            values[index].number = v;
        } else if (type == "switch") {
            uint32_t v;
            std::memcpy(&v, value, sizeof v);
            if (v > 1) return -1;
            values[index].number = static_cast<float>(v);
        } else if (type == "text") {
            const char* text = static_cast<const char*>(value);   // the string itself
            auto* t = static_cast<const TextParameter*>(p);
            if (std::strlen(text) > t->maximumLength) return -1;
            values[index].text = text;
        } else {
            return -1;
        }
        ++values[index].changes;
        return 0;
    }

    float number(uint32_t index) const { return index < values.size() ? values[index].number : 0.0f; }
    bool flag(uint32_t index) const { return number(index) != 0.0f; }
    const std::string& text(uint32_t index) const {
        static const std::string none;
        return index < values.size() ? values[index].text : none;
    }
    // How often a value was set: lets an effect react to a change once.
    uint32_t changes(uint32_t index) const { return index < values.size() ? values[index].changes : 0; }

private:
    struct Value {
        float number = 0.0f;
        std::string text;
        uint32_t changes = 0;
    };
    const ParameterList& list;
    std::vector<Value> values;
};

class KitEffect : public Effect {
public:
    explicit KitEffect(const ParameterList& list) : values(list) {}
    int32_t setParameter(uint32_t index, const void* value) override { return values.set(index, value); }

protected:
    ParameterValues values;
};

// E is constructed from the class's ParameterList.
template <class E>
class KitClass final : public EffectClass {
public:
    KitClass(const char* name, const char* description, const ParameterList& parameters)
        : name(name), description(description), parameters(parameters) {}
    const char* getName() override { return name; }
    uint32_t getParameterCount() override { return parameters.count(); }
    const Parameter* getParameter(uint32_t index) override { return parameters.get(index); }
    const char* getDescription() override { return description; }
    Effect* create() override { return new (std::nothrow) E(parameters); }
    void release(Effect* effect) override { delete effect; }

private:
    const char* name;
    const char* description;
    const ParameterList& parameters;
};

}  // namespace tarvine::fx
