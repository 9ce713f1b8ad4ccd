// Demo: one run of a script. Reads and checks the script before any window
// opens, then initialises the kernel, loads modules and data, creates the
// effects, loads them with the loading effect shown, and runs frames until
// the window closes or the end time passes, keeping the timeline and the
// music in step with the demo clock.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "AssetWatch.h"
#include "ControlKeys.h"
#include "DriverLayer.h"
#include "EditorLink.h"
#include "EffectSetup.h"
#include "FileWatch.h"
#include "KernelInterface.h"
#include "KeyReplay.h"
#include "LoadingProgress.h"
#include "MusicPlayer.h"
#include "Overlay.h"
#include "Rehearsal.h"
#include "ScriptWarnings.h"
#include "ScriptReader.h"
#include "RunSwitches.h"
#include "ScriptWarnings.h"
#include "TimelinePlayer.h"
#include "Transport.h"

namespace demoxml {

// Why the last loadLibrary failed, as the kernel left it for GetLastError.
std::string loadFailure();

class Demo final : public TimelineTarget,
                   public ProgressDisplay,
                   public RehearsalStage,
                   public JumpListener,
                   public LayerPainter {
public:
    static constexpr const char* captureModule = "fx/capture.dll";
    static constexpr int32_t defaultCaptureRate = 30;   // --capture without --rate or a script's rate

    explicit Demo(KernelInterface& kernel);
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // The whole run, from reading the script to the last frame.
    void run();
    // What the run came to, as the process's exit status (TARVINE_EXIT_...).
    int32_t outcome() const { return exitStatus; }

    // The steps of run(), public for the benchmarks that time them.
    bool read(const std::string& scriptName, const std::string& text);   // false: errors logged
    bool start();        // initialise, load everything, loadEffects; false: errors logged, window closed
    bool endReached();   // past the end time: closes the window
    void beforeFrame();  // the driver's own work before a frame, at the current demo time
    bool afterFrame();   // keys, loop and clamps after a frame; false when the run is over
    // The command-line switches, read through the kernel's control interface; false: errors logged.
    bool readCommandLine();
    void captureFromCommandLine(std::vector<std::string>& errors);

    // TimelineTarget.
    void bankChanged(uint32_t bank, const std::vector<uint32_t>& effects) override;
    void activeChanged(uint32_t effect, bool active) override;
    void trigger(uint32_t bank, uint8_t character) override;
    void shownSince(uint32_t effect, float time) override;
    // ProgressDisplay.
    void showProgress(float fraction) override;
    // RehearsalStage (DemoRehearsal.cpp).
    void rehearse() override;
    // JumpListener.
    void jumped(float time) override;
    // LayerPainter.
    void paintLayer() override;

private:
    bool prepare();
    void startTimeline();
    void report(SourcePosition at, const std::string& message);
    void reportAll(const std::vector<Diagnostic>& problems);
    void warnAll(const std::vector<Diagnostic>& warnings);
    bool loadModules();
    bool loadData();
    bool createEffects(const std::vector<CheckedEffect>& checked);
    // Live reload (DemoReload.cpp): the script and every module it loaded are watched.
    struct LoadedModule {
        std::string file;
        FileWatch watch;
        std::vector<const void*> registrations;   // its effect classes, loaders and key listeners
    };
    void watchFiles();
    bool reloadScript();
    void reloadModule(LoadedModule& module);
    void reloadAsset(const AssetWatch::Saved& saved);
    // A script naming fx.<name> of a data/effects/<name>.fx made after fx/fx.dll loaded: the module is loaded again.
    void loadNewEffectFiles(const Script& next);
    bool loadModule(const ModuleEntry& module, ClassOwners& owners);
    struct Registrations {
        uint32_t classes, loaders, listeners;
    };
    Registrations registrationCounts();
    std::vector<const void*> registeredSince(const Registrations& before);
    void rebuildTimeline();
    // Creates script effect i with its checked parameters (its place in `effects`); null: reported.
    Effect* makeEffect(size_t i, const CheckedEffect& checked);
    // Hands effect i the checked parameters (and the music channel); false: refused, reported.
    bool setUp(size_t i, const CheckedEffect& checked);
    bool createCapture();
    void createLayer();
    void applySwitches();
    void takeShot();
    void applyTracks(float time);
    std::vector<std::string> statusLines();
    std::vector<std::string> helpLines() const;
    void startEditorLink();
    void saveTracks();
    void warnAboutEvents();
    void setProgress(float fraction);
    bool fail(int32_t status);   // records the exit status, closes the window; always false
    // Records the run's exit status for the host (TARVINE_EXIT_...): the first failure counts.
    void setOutcome(int32_t status);
    // The times of the switches against the script's end time; problems go to `errors`.
    void checkSwitchTimes(std::vector<std::string>& errors) const;
    void sayWhenInvisible();

    KernelInterface& kernel;
    std::string scriptName;
    Script script;
    std::vector<Effect*> effects;   // by script index
    std::vector<int32_t> sinceParameters;   // by script index: the class's float "since", or -1
    Effect* loadingEffect = nullptr;
    std::vector<float> rehearsal;   // the demo times drawn before the show
    float rehearsalFrom = 1.0f;     // the loading fraction the rehearsal starts at
    Effect* captureEffect = nullptr;
    std::vector<Resource*> resources;
    std::vector<LiveTrack> tracks;
    std::string scriptText;   // the script as read, for writing the tracks back into it
    std::unique_ptr<TimelinePlayer> timeline;
    MusicPlayer music;
    std::string openedMusic;   // the music path as opened, or empty
    KeyReplay keys;
    RunSwitches switches;
    Transport transport;
    ControlKeyWatch keyWatch;
    Effect* layerEffect = nullptr;
    bool shotTaken = false;
    int32_t exitStatus = TARVINE_EXIT_SUCCESS;
    EditorLink editor;
    FileWatch scriptWatch;
    std::vector<LoadedModule> loadedModules;
    AssetWatch assets;
    std::string lastAsset;      // the watched file saved last, for the overlay
    bool assetsFullSaid = false;
    static constexpr size_t maximumTriedEffectFiles = 64;   // as many as fx/fx.dll offers
    std::vector<std::pair<std::string, FileWatch::Version>> triedEffectFiles;   // new .fx files loaded for, by version
    std::string lastProblem;    // the last error or warning, for the overlay
    Overlay overlay;
    std::array<std::vector<uint32_t>, 4> banks;   // the effects the timeline put in each bank
    std::chrono::steady_clock::time_point lastFrameEnd;
};

}  // namespace demoxml
