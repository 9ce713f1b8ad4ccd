// One effect class per .fx file of data/effects/: "fx.<name>" draws the file
// full screen or on a stock shape, its parameters the file's own, named,
// typed and ranged from their annotations (UIName, UIMin, UIMax, UIWidget,
// ResourceName), beside "mesh", "technique", "spin" and the two the driver
// fills, "musicfile" and "tempo".
#pragma once

#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "EffectKit.h"
#include "FxBuild.h"
#include "d3dx9.h"

namespace tarvine::fx::shader {

// How a module parameter reaches the effect parameter it stands for.
enum class Feed { Float, Switch, Vector, Texture };

struct OfferedParameter {
    std::string effectName;  // the .fx parameter
    Feed feed;
    UINT components = 1;     // for Vector
};

// The fixed parameters, first in every class's list.
enum : uint32_t { Mesh, Technique, Spin, MusicFile, Tempo, Reloaded, FixedCount };

class FxClass final : public EffectClass {
public:
    // Reads the file through a probe effect on the device; null when it does
    // not build (the messages go to the kernel's log).
    static std::unique_ptr<FxClass> fromFile(KernelInterface* kernel, const std::string& path, const std::string& stem);

    const char* getName() override { return name_.c_str(); }
    uint32_t getParameterCount() override { return parameters_->count(); }
    const Parameter* getParameter(uint32_t index) override { return parameters_->get(index); }
    const char* getDescription() override { return description_.c_str(); }
    Effect* create() override;
    void release(Effect* effect) override { delete effect; }

    const std::string& path() const { return path_; }
    const std::vector<OfferedParameter>& offered() const { return offered_; }

    // Live reload. The driver says a file was saved (the "reloaded"
    // parameter of every effect of the class): when it is the class's .fx or
    // one of its #include files, the file is built again on a thread of its
    // own, and a build that finished is taken in by poll() (once a frame):
    // a good one becomes the class's source (its number goes up, and each
    // effect makes its ID3DXEffect of it anew, keeping its parameters); a
    // bad one is logged and told to the driver, and the last good source stays.
    void fileSaved(const std::string& file);
    void poll();
    uint32_t buildNumber() const { return buildNumber_; }
    // An ID3DXEffect of the last good source on the device; null: logged.
    ID3DXEffect* makeEffect(const char* instanceName);

private:
    FxClass() = default;
    void startBuild();
    void takeIn(FxBuild build);
    void offer(ID3DXEffect* effect, D3DXHANDLE parameter);
    const char* keep(const std::string& text) { return texts_.emplace_back(text).c_str(); }

    std::string name_, description_, path_;
    std::deque<std::string> texts_;                      // the descriptors' strings
    std::vector<std::unique_ptr<Parameter>> descriptors_;
    std::unique_ptr<ParameterList> parameters_;
    std::vector<OfferedParameter> offered_;              // after the fixed ones, in order
    KernelInterface* kernel_ = nullptr;
    FxBuild source_;                                     // the last good build
    uint32_t buildNumber_ = 0;
    std::future<FxBuild> building_;
    bool again_ = false;                                 // saved again while building
    std::vector<std::pair<std::string, int64_t>> versions_;   // each file's time when its save was heard
};

}  // namespace tarvine::fx::shader
