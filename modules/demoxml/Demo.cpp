/*
 * Plays a show from its script: run reads the script and the switches, start loads everything the
 * show needs, and then each frame passes through beforeFrame, kernel.frame and afterFrame. Effects
 * are kept in a table with the same indices as script.effects, and the bank, activity and "since"
 * callbacks reach them through it, so the effects must be made before the timeline starts. The
 * overlay and a still are painted from paintLayer, on top of what the frame has drawn. Problems in
 * the script are logged with their position, and the first failing status becomes the exit status.
 */
#include "Demo.h"

#include "AssetFiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "LibraryText.h"
#include "ProcessCalls.h"
#include "ScriptFiles.h"
#include "TrackWriter.h"
#include "Values.h"
#include "capture/StillFiles.h"

namespace demoxml {
namespace {

// The number of places createEffects reckons with when it decides whether a rehearsal and how many
// progress markers still fit beside the effects the show needs.
constexpr uint32_t effectTableSize = 128;
constexpr uint32_t maximumProgressMarkers = 32;


// Whether the device made or decoded the texture.
bool hasDeviceTexture(const Texture* texture) {
    return texture != nullptr && texture->texture != nullptr;
}


std::string formatNumber(float value) {
    // Nine significant digits are enough to read any float back exactly, which matters because
    // these texts also go to effects as parameter values. 0.1f becomes "0.100000001", and 60 stays
    // "60".
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

}  // namespace

// Why the last loadLibrary failed, as the kernel left it for GetLastError.
std::string loadFailure() {
    char reason[1024];
    // IGNORE_INSERTS is needed because no arguments are passed: a system message holding an insert
    // such as %1 could not be formatted otherwise. The error is per thread and any later system
    // call may replace it, so call this straight after the failed load.
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, reason,
                       sizeof reason, nullptr) == 0) {
        return "no reason given";
    }
    return tarvine::fx::libraryLine(reason);
}

Demo::Demo(KernelInterface& kernel)
    : kernel(kernel), transport(kernel, findKernelControl(&kernel), *this), editor(kernel, transport, tracks) {}

Demo::~Demo() {
    // Listening ends before any member goes. keyWatch is a member too, so the kernel has to forget
    // it here, or a later key event would reach a destroyed object.
    assets.stop();
    if (KernelControl* control = transport.kernelControl()) {
        control->unregister(&keyWatch);
    }
    music.close();
    for (Resource* resource : resources) {
        delete resource;
    }
}

void Demo::report(SourcePosition at, const std::string& message) {
    kernel.log("ERROR %s:%u:%u: %s", scriptName.c_str(), at.line, at.column, message.c_str());
}

void Demo::warnAll(const std::vector<Diagnostic>& warnings) {
    for (const Diagnostic& warning : warnings) {
        kernel.log("WARNING %s:%u:%u: %s", scriptName.c_str(), warning.at.line, warning.at.column,
                   warning.message.c_str());
        // Only the newest warning stays for the overlay's LAST line; the log has them all.
        lastProblem = scriptName + ":" + std::to_string(warning.at.line) + ": " + warning.message;
    }
}

void Demo::reportAll(const std::vector<Diagnostic>& problems) {
    for (const Diagnostic& problem : problems) {
        report(problem.at, problem.message);
    }
}

// The result is false in every case, so a caller can close the show and pass on the failure with a
// single return.
bool Demo::fail(int32_t status) {
    setOutcome(status);
    kernel.close();
    return false;
}

void Demo::setOutcome(int32_t status) {
    // The first failure wins: once a status other than success is set, a later one does not
    // replace it, so the exit status names the cause and not what followed from it.
    if (exitStatus == TARVINE_EXIT_SUCCESS) {
        exitStatus = status;
    }
}

void Demo::run() {
    std::string name = kernel.getScriptName() != nullptr ? kernel.getScriptName() : "";
    std::string text;
    if (!readWholeFile(name, maximumScriptBytes, text)) {
        kernel.log("ERROR script %s: the file cannot be read; name the script to play: tarvine SCRIPT (tarvine --help)",
                   name.c_str());
        setOutcome(TARVINE_EXIT_USAGE_ERROR);
        return;
    }
    // The script is read first because the switches are checked against it: its name, its end time
    // and its capture settings.
    if (!read(name, text) || !readCommandLine()) {
        setOutcome(TARVINE_EXIT_USAGE_ERROR);
        return;
    }
    if (!start()) {
        return;
    }
    // The end is tested before a frame is prepared, so no frame is drawn once it is reached. When
    // kernel.frame returns nonzero the loop ends without afterFrame, and the keys and file saves
    // of that frame are not handled.
    while (!endReached()) {
        beforeFrame();
        if (kernel.frame() != 0 || !afterFrame()) {
            break;
        }
    }
    // A still that was asked for but never taken has to show in the exit status as well. A still
    // that was tried and could not be written has shotTaken set and was reported by takeShot, so
    // it is not reported twice.
    if (switches.shot && !shotTaken) {
        kernel.log("ERROR --shot: the show ended before its frame was drawn; nothing was written to '%s'",
                   switches.shot->file.c_str());
        setOutcome(TARVINE_EXIT_RUN_FAILURE);
    }
    // The test also keeps the average from dividing by zero when the overlay was never drawn.
    if (overlay.framesDrawn() > 0) {
        kernel.log("overlay: shown in %llu frames, %.3f ms a frame to draw", static_cast<unsigned long long>(overlay.framesDrawn()),
                   overlay.drawMilliseconds() / static_cast<double>(overlay.framesDrawn()));
    }
    music.close();
}

bool Demo::readCommandLine() {
    KernelControl* control = transport.kernelControl();
    std::vector<std::string> arguments;
    // Without the control interface there are no arguments to read, and the show plays as the
    // script alone describes it.
    for (uint32_t i = 0; control != nullptr && i < control->getArgumentCount(); ++i) {
        arguments.push_back(control->getArgument(i));
    }
    std::vector<std::string> errors;
    switches = readSwitches(arguments, errors);
    if (switches.capture) {
        captureFromCommandLine(errors);
    }
    if (switches.shot && switches.shot->file == scriptName) {
        errors.push_back("--shot would write over the script '" + scriptName + "'");
    }
    checkSwitchTimes(errors);
    for (const std::string& error : errors) {
        kernel.log("ERROR command line: %s", error.c_str());
    }
    // This has to come before start, because SDL picks its video driver from the environment when
    // its video part is initialised.
    if (switches.shot && errors.empty()) {
        // A still needs no window on the screen.
        tarvine::portable::setEnvironment("SDL_VIDEODRIVER", "offscreen");
    }
    return errors.empty();
}

// A time past the end is one the show never reaches: a --shot there would
// draw a frame no one sees, a --start or --loop there would end at once.
void Demo::checkSwitchTimes(std::vector<std::string>& errors) const {
    if (!script.endTime) {
        return;
    }
    auto within = [&](const char* name, float time) {
        // The end time itself is allowed: with an end of 60, "--shot 60" passes and "--shot 60.5"
        // is an error. For a loop it is enough to compare its second time here.
        if (time > *script.endTime) {
            errors.push_back(std::string(name) + " " + formatNumber(time) + " is outside the show: its times run from 0 to " +
                             formatNumber(*script.endTime) + " s (the end time of " + scriptName + ")");
        }
    };
    if (switches.start) within("--start", *switches.start);
    if (switches.loop) within("--loop", switches.loop->second);
    if (switches.shot) within("--shot", switches.shot->time);
}

// --capture FILE [--rate N] [--quality Q]: the capture the user asked for, in place of
// the script's own; checked against the script's files as one the script names.
void Demo::captureFromCommandLine(std::vector<std::string>& errors) {
    CaptureEntry entry;
    entry.file = *switches.capture;
    // The switch comes first, then the script's own capture, then the default. With a rate of 30
    // in the script, "--rate 50" gives 50, and without the switch it stays 30.
    entry.rate = switches.rate.value_or(script.capture ? script.capture->rate : defaultCaptureRate);
    entry.quality = switches.quality.value_or(script.capture ? script.capture->quality : entry.quality);
    entry.fromCommandLine = true;
    script.capture = entry;
    // read has already set the frame rate from the script's capture, so it must be set again here,
    // or the show would run at one rate while the capture effect is told another.
    script.options.fixedFrameRate = entry.rate;
    // createCapture takes its duration from the end time without testing for it, so a capture with
    // an open end has to be turned away here.
    if (!script.endTime) {
        errors.push_back("--capture needs an end time: give it in the script with <timeline end=\"seconds\">");
    }
    for (const Diagnostic& problem : missingFiles(script, scriptName)) {
        errors.push_back(problem.message);
    }
}

void Demo::applySwitches() {
    // A still gets no end time: "--shot" may name the very end of the show, and an end set there
    // could close the show before that frame is drawn.
    transport.configure(switches.shot ? std::nullopt : script.endTime, switches.loop, script.options.fixedFrameRate);
    if (switches.overlay) {
        overlay.show();
    }
    int32_t rate = script.options.fixedFrameRate;
    // The budget is the time one frame may take, in milliseconds: a fixed rate of 25 gives 40 ms,
    // and a rate below 1, meaning none is fixed, counts as 60 and gives about 16.7 ms.
    overlay.setFrameBudget(1000.0f / static_cast<float>(rate >= 1 ? rate : 60));
    // Starting the clock here keeps the loading time out of the first frame's measurement.
    lastFrameEnd = std::chrono::steady_clock::now();
    // One starting point is chosen: the still's time before --start, and --start before the loop's
    // beginning. With "--start 5" and a loop from 10 to 20 the show begins at 5. A still is paused
    // as well, so that time does not run on before its frame.
    if (switches.shot) {
        transport.setPaused(true);
        transport.seek(switches.shot->time);
    } else if (switches.start) {
        transport.seek(*switches.start);
    } else if (switches.loop) {
        transport.seek(switches.loop->first);
    }
}

bool Demo::afterFrame() {
    // A still needs a single frame, so the show closes as soon as the picture was tried, whether
    // or not it could be written.
    if (shotTaken) {
        kernel.close();
        return false;
    }
    auto now = std::chrono::steady_clock::now();
    // Measured from the end of one frame to the end of the next, so the work in beforeFrame counts
    // as well as the drawing.
    overlay.frameTook(std::chrono::duration<float, std::milli>(now - lastFrameEnd).count());
    lastFrameEnd = now;
    // Each queued press is acted on in order, after the frame. Overlay and Help change only what
    // is painted; the others move or pause the show and belong to the transport.
    for (ControlAction action : keyWatch.pressed()) {
        if (action == ControlAction::Overlay) {
            overlay.toggleStatus();
        } else if (action == ControlAction::Help) {
            overlay.toggleHelp();
        } else {
            transport.act(action);
        }
    }
    transport.afterFrame();
    watchFiles();
    return true;
}

void Demo::jumped(float time) {
    // There is no timeline until startTimeline has run; a jump before that has nothing to move.
    if (timeline != nullptr) {
        timeline->seek(time);
    }
}

void Demo::paintLayer() {
    // The overlay is drawn before the still is read back, so a --shot taken with --overlay shows
    // the overlay in the picture.
    if (overlay.shown()) {
        overlay.draw(kernel.getDevice(), kernel.getWidth(), kernel.getHeight(), statusLines(), helpLines());
    }
    if (switches.shot && !shotTaken) {
        takeShot();
    }
}

std::vector<std::string> Demo::statusLines() {
    char line[160];
    float now = kernel.getTime();
    std::vector<std::string> lines;
    int used = std::snprintf(line, sizeof line, "TIME %.2f S", static_cast<double>(now));
    if (script.tempo) {
        // The small addition keeps the row steady where rounding leaves the product just under a
        // whole number: 7.9995 rows shows as ROW 8, not 7. The beat is not rounded down: 6 rows at
        // 4 rows to a beat is BEAT 1.50.
        double rows = static_cast<double>(now) * script.rows().rowsPerSecond();
        std::snprintf(line + used, sizeof line - static_cast<size_t>(used), "  ROW %.0f  BEAT %.2f", std::floor(rows + 1e-3),
                      rows / script.tempo->rowsPerBeat);
    }
    lines.push_back(std::string(line) + (transport.paused() ? "  PAUSED" : ""));
    // A frame of 20 ms reads as 50.0 FPS. Before a frame has been measured the time may be 0, and
    // the rate is then shown as 0 instead of being divided by it.
    float frame = overlay.lastFrame();
    std::snprintf(line, sizeof line, "FPS %.1f  FRAME %.1f MS", frame > 0 ? 1000.0 / static_cast<double>(frame) : 0.0,
                  static_cast<double>(frame));
    lines.push_back(line);
    for (size_t bank = 0; bank < banks.size(); ++bank) {
        std::string names;
        // An index counts only if the table reaches that far and the effect there was made; a bank
        // without an active effect is shown as " -".
        for (uint32_t index : banks[bank]) {
            if (index < effects.size() && effects[index] != nullptr && effects[index]->active != 0) {
                names += std::string(" ") + effects[index]->instanceName;
            }
        }
        lines.push_back("BANK " + std::to_string(bank) + ":" + (names.empty() ? std::string(" -") : names));
    }
    if (editor.active()) {
        lines.push_back("SYNC: " + editor.state());
    }
    if (!lastProblem.empty()) {
        lines.push_back("LAST: " + lastProblem);
    }
    if (!lastAsset.empty()) {
        char problem[512];
        bool failing = TarvineGetFileProblem(lastAsset.c_str(), problem, sizeof problem);
        lines.push_back("FILE: " + lastAsset + (failing ? std::string(": ") + problem : std::string(": RELOADED")));
    }
    lines.push_back("F1: KEYS");
    return lines;
}

std::vector<std::string> Demo::helpLines() const {
    std::vector<std::string> lines;
    auto entry = [&lines](const std::string& name, const std::string& what) {
        // Pads the name so that the texts line up in the eighth column: "F1" gets 5 spaces,
        // "Escape" gets 1. Taking the length as at most 6 leaves at least one space after a longer
        // name and keeps the subtraction from wrapping round.
        lines.push_back(name + std::string(7 - std::min<size_t>(name.size(), 6), ' ') + what);
    };
    for (const ControlKey& key : controlKeys) {
        entry(key.keyName, key.what);
    }
    entry("Mouse", script.options.mouseSeek != 0 ? "hold left / right: fast forward / back"
                                                 : "scrub with mouseseek=\"on\" in <options>");
    entry("Escape", "quit");
    return lines;
}

void Demo::takeShot() {
    // Set before the attempt, so a picture that cannot be written is not tried again in the next
    // frame, and afterFrame ends the show either way.
    shotTaken = true;
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    if (!readBackBuffer(kernel.getDevice(), pixels, width, height) ||
        !tarvine::fx::writePng(switches.shot->file, pixels.data(), width, height)) {
        kernel.log("ERROR --shot: the picture could not be written to '%s'", switches.shot->file.c_str());
        setOutcome(TARVINE_EXIT_RUN_FAILURE);
        return;
    }
    kernel.log("shot: the frame at %.3f s is in %s", static_cast<double>(kernel.getTime()), switches.shot->file.c_str());
}

// The order matters. The timeline must exist before applySwitches seeks, since jumped ignores a
// jump without one, and the key watcher is added last, so that no control key acts on a show that
// is still being built. A failure inside prepare has already closed the kernel and set the status.
bool Demo::start() {
    assets.start();   // before any module reads a file
    kernel.initialise(&script.display, &script.options);
    sayWhenInvisible();
    if (!prepare()) {
        return false;
    }
    startTimeline();
    kernel.loadEffects();
    applySwitches();
    startEditorLink();
    if (KernelControl* control = transport.kernelControl()) {
        keyWatch.clear();   // keys pressed while it loaded do nothing
        control->addKeyWatcher(&keyWatch);
    }
    return true;
}

// With no display the window is drawn offscreen and nobody sees the show:
// one line says so and how to see it. A --shot or --capture asked for that.
void Demo::sayWhenInvisible() {
    if (GetSystemMetrics(SM_CMONITORS) == 0 && !switches.shot && !script.capture) {
        kernel.log("display: there is none, so %s plays in a window no one sees; to see it, draw a frame with "
                   "--shot T FILE.png or record it with --capture FILE",
                   scriptName.c_str());
    }
}

bool Demo::endReached() {
    // The transport decides when it is available; otherwise the kernel's time is compared with the
    // end time, and a script without one plays until something else closes it.
    if (transport.available() ? transport.pastEnd() : script.endTime && kernel.getTime() >= *script.endTime) {
        kernel.close();
        return true;
    }
    return false;
}

bool Demo::read(const std::string& name, const std::string& text) {
    scriptName = name;
    scriptText = text;
    scriptWatch = FileWatch(name);
    ReadResult result = readScript(text);
    if (!result.ok()) {
        reportAll(result.errors);
        return false;
    }
    // Taken over only when the reading had no errors; until then the member keeps what it held.
    script = std::move(result.script);
    std::vector<Diagnostic> missing = missingFiles(script, scriptName);
    if (!missing.empty()) {
        reportAll(missing);
        return false;
    }
    // The show has to step at the rate the capture is told in createCapture, so the capture's rate
    // replaces the one in the options.
    if (script.capture) {
        script.options.fixedFrameRate = script.capture->rate;
    }
    return true;
}

// Modules come first because the checks look up the classes they register. All problems of
// effects, tracks and capture are then gathered and reported together, before any data is loaded.
// A wrong script ends with the usage status; something that fails to load or to be made ends with
// the run failure status.
bool Demo::prepare() {
    if (!loadModules()) {
        return fail(TARVINE_EXIT_RUN_FAILURE);
    }
    std::vector<Diagnostic> errors;
    std::vector<CheckedEffect> checked = checkEffects(kernel, script, errors);
    tracks = checkTracks(script, checked, errors);
    if (script.capture && findEffectClass(kernel, "capture") == nullptr) {
        errors.push_back({script.capture->at, std::string("<capture> needs the effect class 'capture', which neither the script's modules nor '") +
                                                      captureModule + "' registered"});
    }
    if (!errors.empty()) {
        reportAll(errors);
        return fail(TARVINE_EXIT_USAGE_ERROR);   // classes, parameters and tracks the script names wrongly
    }
    // The music must be open before the effects are made, as setUp hands them its channel and its
    // file. The conditions are tried in this order and stop at the first that fails; each has
    // reported its own problem by then.
    if (!loadData() || !createEffects(checked) || (script.capture && !createCapture())) {
        return fail(TARVINE_EXIT_RUN_FAILURE);
    }
    createLayer();
    warnAll(parameterWarnings(script, checked));
    applyTracks(0.0f);   // before init, as the script's own parameters
    warnAboutEvents();
    return true;
}

bool Demo::loadModules() {
    ClassOwners classOwners;
    for (const ModuleEntry& module : script.modules) {
        if (!loadModule(module, classOwners)) {
            return false;
        }
    }
    // The stock capture module is loaded only if none of the script's modules brought a class of
    // that name. The result is not looked at here: if the class is still missing, prepare reports
    // it at the position of <capture>.
    if (script.capture && findEffectClass(kernel, "capture") == nullptr) {
        kernel.loadLibrary(captureModule);
    }
    return true;
}

Demo::Registrations Demo::registrationCounts() {
    KernelControl* control = transport.kernelControl();
    return {kernel.getEffectClassCount(), kernel.getLoaderCount(), control != nullptr ? control->getKeyListenerCount() : 0};
}

// Collects what was added after the counts were taken, relying on new entries going to the end of
// each list: with 5 classes before and 7 now, those at 5 and 6 are returned. Loaders and listeners
// can be fetched only through the control interface and are left out without it.
std::vector<const void*> Demo::registeredSince(const Registrations& before) {
    KernelControl* control = transport.kernelControl();
    std::vector<const void*> made;
    for (uint32_t i = before.classes; i < kernel.getEffectClassCount(); ++i) {
        made.push_back(kernel.getEffectClass(i));
    }
    for (uint32_t i = before.loaders; control != nullptr && i < kernel.getLoaderCount(); ++i) {
        made.push_back(control->getLoader(i));
    }
    for (uint32_t i = before.listeners; control != nullptr && i < control->getKeyListenerCount(); ++i) {
        made.push_back(control->getKeyListener(i));
    }
    return made;
}

// The counts are taken before the library is loaded, since what it registers is told apart only by
// comparing with them. Success is judged by the module count: 2 before and still 2 after means
// that nothing was loaded.
bool Demo::loadModule(const ModuleEntry& module, ClassOwners& owners) {
    uint32_t before = kernel.getModuleCount();
    Registrations registered = registrationCounts();
    kernel.loadLibrary(module.file.c_str());
    if (kernel.getModuleCount() <= before) {
        report(module.at, "the module '" + module.file + "' did not load: " + loadFailure());
        return false;
    }
    warnAll(owners.moduleLoaded(kernel, module, registered.classes));
    loadedModules.push_back({module.file, FileWatch(module.file), registeredSince(registered)});
    return true;
}

bool Demo::loadData() {
    if (script.music) {
        std::string path = musicPath(script.music->file);
        // During a capture the music is opened at volume 0. The recording does not depend on what
        // is heard, because createCapture gives the effect the music file itself.
        if (!music.open(path, script.capture ? 0.0f : script.music->volume)) {
            report(script.music->at, "the music file '" + path + "' cannot be played (sound error " +
                                         std::to_string(music.lastError()) + ")");
            return false;
        }
        openedMusic = path;
    }
    for (const TextureEntry& entry : script.textures) {
        // An entry without a file describes an empty texture of the given size; one with a file is
        // loaded and takes its size from there. An unnamed texture is passed on with a null name.
        Texture* texture = entry.file.empty()
                               ? kernel.createTexture(entry.width, entry.height, 0, entry.renderTarget,
                                                      entry.name.empty() ? nullptr : entry.name.c_str())
                               : kernel.loadTexture(entry.file.c_str());
        if (!hasDeviceTexture(texture)) {
            report(entry.at, entry.file.empty() ? "the texture '" + entry.name + "' cannot be created"
                                                : "the texture file '" + entry.file + "' cannot be decoded");
            return false;
        }
    }
    for (const CameraEntry& entry : script.cameras) {
        Camera* camera = kernel.getCamera(entry.name.c_str());
        if (camera == nullptr) {
            report(entry.at, "the camera '" + entry.name + "' cannot be made");
            return false;
        }
        // An attribute the script leaves out keeps the value the kernel's camera already has, so a
        // script need name only what it changes.
        camera->fov = entry.fov.value_or(camera->fov);
        camera->nearPlane = entry.nearPlane.value_or(camera->nearPlane);
        camera->farPlane = entry.farPlane.value_or(camera->farPlane);
        camera->position = entry.position.value_or(camera->position);
        camera->rotation = entry.rotation.value_or(camera->rotation);
        camera->loopMode = entry.loopMode.value_or(camera->loopMode);
        camera->rangeStart = entry.rangeStart.value_or(camera->rangeStart);
        camera->rangeEnd = entry.rangeEnd.value_or(camera->rangeEnd);
        camera->easeLength = entry.easeLength.value_or(camera->easeLength);
        camera->pathSpeed = entry.pathSpeed.value_or(camera->pathSpeed);
        camera->rate = entry.rate.value_or(camera->rate);
        camera->pathTime = entry.pathTime.value_or(camera->pathTime);
        // Keys, position in them and count are replaced together, so the path starts at its first
        // new key. Without keys in the script the camera keeps its own.
        if (!entry.keys.empty()) {
            std::copy(entry.keys.begin(), entry.keys.end(), camera->keys);
            camera->keyIndex = 0;
            camera->keyCount = static_cast<int32_t>(entry.keys.size());
        }
    }
    for (const FileEntry& entry : script.scenes) {
        Scene* scene = nullptr;
        if (kernel.loadScene(entry.file.c_str(), 0, &scene) != 0 || scene == nullptr) {
            report(entry.at, "the scene file '" + dataPath(entry.file) + "' cannot be read as a scene");
            return false;
        }
        kernel.addObject(scene);
    }
    for (const FileEntry& entry : script.resources) {
        Resource* resource = kernel.loadResource(entry.file.c_str());
        if (resource == nullptr) {
            report(entry.at, "no registered loader loaded the resource '" + dataPath(entry.file) + "'");
            return false;
        }
        // Kept here as well as given to the kernel, because the destructor deletes every resource
        // in this list.
        resources.push_back(resource);
        kernel.addObject(resource);
    }
    return true;
}

// Fills the effect table in script order and puts loading progress markers between the script's
// effects. Places for the capture and the overlay's layer are set aside first; rehearsal and
// markers get only what is left, so a full table costs the show its progress bar before it costs
// an effect.
bool Demo::createEffects(const std::vector<CheckedEffect>& checked) {
    uint32_t shown = static_cast<uint32_t>(
        std::count_if(script.effects.begin(), script.effects.end(), [](const EffectEntry& e) { return !e.loading; }));
    // The last 1 is the overlay's layer. With an empty table, 100 effects that are all shown, and
    // no capture, this gives 101; a rehearsal makes it 102, which leaves 26 places and so 26
    // markers.
    uint32_t needed = kernel.getEffectCount() + static_cast<uint32_t>(script.effects.size()) + (script.capture ? 1 : 0) + 1;
    // A still is one frame: nothing to rehearse for. Nor without a clock to set.
    if (!switches.shot && transport.available() && needed < effectTableSize) {
        rehearsal = rehearsalTimes(script);
        needed += 1;
    }
    uint32_t free = needed < effectTableSize ? effectTableSize - needed : 0;
    uint32_t markers = std::min({shown, free, maximumProgressMarkers});
    // Each effect's init and each rehearsed picture is one step of the bar.
    float steps = static_cast<float>(shown + rehearsal.size());
    // The share of the bar at which rehearsing begins: 30 shown effects and 10 rehearsed times
    // give 0.75. The lower bound of 1 avoids dividing zero by zero when nothing is shown.
    rehearsalFrom = static_cast<float>(shown) / std::max(steps, 1.0f);
    kernel.addEffectClass(&loadingProgressClass());

    // Every slot exists from the start, so an index from the script is valid at once; null means
    // not made, and -1 means no usable "since" parameter.
    effects.assign(script.effects.size(), nullptr);
    sinceParameters.assign(script.effects.size(), -1);
    uint32_t done = 0;
    for (size_t i = 0; i < script.effects.size(); ++i) {
        const EffectEntry& entry = script.effects[i];
        Effect* effect = makeEffect(i, checked[i]);
        if (effect == nullptr) {
            return false;
        }
        // The loading effect is the picture behind the bar and not a step of it, so it is neither
        // counted nor followed by a marker.
        if (entry.loading) {
            loadingEffect = effect;
            kernel.setLoadingEffect(effect);
            continue;
        }
        ++done;
        // Whole-number division spreads the markers evenly: with 10 shown effects and 4 markers
        // the quotient rises after effects 3, 5, 8 and 10. The last shown effect always gets one.
        if (markers > 0 && (done * markers) / shown > ((done - 1) * markers) / shown) {
            // createEffect has no room for further arguments, so the owner and the fraction are
            // left with the class just before the call and taken back right after it.
            loadingProgressClass().prepare(this, static_cast<float>(done) / steps);
            kernel.createEffect(LoadingProgressClass::className, nullptr);
            loadingProgressClass().prepare(nullptr, 0.0f);
        }
    }
    if (!rehearsal.empty()) {
        kernel.addEffectClass(&rehearsalClass());
        rehearsalClass().prepare(this);
        kernel.createEffect(RehearsalClass::className, nullptr);
        rehearsalClass().prepare(nullptr);
    }
    return true;
}

Effect* Demo::makeEffect(size_t i, const CheckedEffect& checked) {
    const EffectEntry& entry = script.effects[i];
    Effect* effect = kernel.createEffect(entry.className.c_str(), entry.name.empty() ? nullptr : entry.name.c_str());
    if (effect == nullptr) {
        report(entry.at, "the effect class '" + entry.className + "' made no effect");
        return nullptr;
    }
    // Stored before setUp, which finds the effect through this table and not through an argument.
    effects[i] = effect;
    return setUp(i, checked) ? effect : nullptr;
}

bool Demo::setUp(size_t i, const CheckedEffect& checked) {
    const EffectEntry& entry = script.effects[i];
    Effect* effect = effects[i];
    int32_t since = findParameter(*checked.effectClass, "since");
    const Parameter* sinceDescriptor = since >= 0 ? checked.effectClass->getParameter(static_cast<uint32_t>(since)) : nullptr;
    // shownSince passes the address of a float, so a "since" of any other type is treated as if
    // the class had none.
    bool isFloat = sinceDescriptor != nullptr && sinceDescriptor->getTypeName() != nullptr &&
                   std::string(sinceDescriptor->getTypeName()) == "float";
    sinceParameters[i] = isFloat ? since : -1;
    for (const ParameterValue& value : checked.parameters) {
        if (value.applyTo(*effect) != 0) {
            const Parameter* descriptor = checked.effectClass->getParameter(value.index);
            report(entry.at, std::string("the effect '") + effect->instanceName + "' refused its parameter '" +
                                 (descriptor != nullptr && descriptor->getName() != nullptr ? descriptor->getName() : "?") +
                                 "'");
            return false;
        }
    }
    // What the driver knows and effects may ask for by a text parameter of that name, unless the script gives it.
    const Tempo tempo = script.rows();
    // For 125 beats a minute and 4 rows to a beat the tempo text is "125 4". Names are compared
    // without regard to case, so a script that writes "MusicFile" keeps its own value.
    const std::pair<const char*, std::string> given[] = {
        {"musicchannel", std::to_string(music.channel())},
        {"musicfile", openedMusic},
        {"tempo", formatNumber(tempo.bpm) + " " + formatNumber(tempo.rowsPerBeat)},
    };
    for (const auto& filled : given) {
        const char* name = filled.first;
        int32_t index = findParameter(*checked.effectClass, name);
        bool set = std::any_of(entry.parameters.begin(), entry.parameters.end(),
                               [&](const ParameterSetting& p) { return equalsIgnoringCase(p.name, name); });
        if (index >= 0 && !set) {
            ParameterValue value;
            value.index = static_cast<uint32_t>(index);
            value.type = ParameterValue::Type::Text;
            value.text = filled.second;
            // The result is not looked at: the script did not ask for this value, so an effect
            // that refuses it is no reason to stop.
            value.applyTo(*effect);
        }
    }
    return true;
}

bool Demo::createCapture() {
    const CaptureEntry& capture = *script.capture;
    EffectClass* captureClass = findEffectClass(kernel, "capture");
    captureEffect = captureClass != nullptr ? kernel.createEffect("capture", "capture") : nullptr;
    if (captureEffect == nullptr) {
        report(capture.at, "the effect class 'capture' made no effect");
        return false;
    }
    std::vector<std::pair<const char*, std::string>> settings = {
        {"file", capture.file},
        {"music", openedMusic},
        {"rate", std::to_string(capture.rate)},
        {"duration", formatNumber(*script.endTime)},
    };
    // A capture class of a module's own need not know of qualities, unless one is asked for.
    if (!capture.quality.empty()) {
        settings.push_back({"quality", capture.quality});
    }
    for (const auto& [name, text] : settings) {
        int32_t index = findParameter(*captureClass, name);
        ParameterValue value;
        // With a missing parameter the index is -1 and this value means nothing, but it is not
        // used: the problem text is set then, and both checkValue and applyTo are passed over.
        value.index = static_cast<uint32_t>(index);
        std::string problem = index < 0 ? std::string("the capture class has no parameter '") + name + "'"
                                        : checkValue(*captureClass->getParameter(value.index), text, value);
        if (problem.empty() && value.applyTo(*captureEffect) != 0) {
            problem = std::string("the capture effect refused its parameter '") + name + "'";
        }
        if (!problem.empty()) {
            report(capture.at, problem);
            return false;
        }
    }
    // The capture effect is not in the effects table, so activeChanged cannot switch it on; it is
    // made active once, here.
    captureEffect->active = 1;
    return true;
}

void Demo::createLayer() {
    kernel.addEffectClass(&driverLayerClass());
    driverLayerClass().setPainter(this);
    layerEffect = kernel.createEffect(DriverLayerClass::className, nullptr);
    driverLayerClass().setPainter(nullptr);
    // A missing layer costs only the overlay, so the show goes on with a warning instead of
    // failing.
    if (layerEffect == nullptr) {
        kernel.log("WARNING %s: no place is left in the effect table for the driver's overlay", scriptName.c_str());
    }
}

void Demo::warnAboutEvents() {
    for (const TimelineEntry& entry : script.timeline) {
        if (entry.kind != TimelineEntry::Kind::Event) {
            continue;
        }
        // Said once before the show starts, with the place in the script, so that nobody has to
        // wait for the trigger's time to learn of it.
        std::string problem = keys.problem(entry.trigger);
        if (!problem.empty()) {
            kernel.log("WARNING %s:%u:%u: the trigger '%c' is not replayed: %s", scriptName.c_str(), entry.at.line,
                       entry.at.column, static_cast<char>(entry.trigger), problem.c_str());
        }
    }
}

void Demo::startTimeline() {
    timeline = std::make_unique<TimelinePlayer>(script, *this);
    timeline->start();
}

void Demo::rebuildTimeline() {
    // The new player starts from the beginning and is then moved to the present time, so the show
    // goes on where it was.
    startTimeline();
    timeline->seek(kernel.getTime());
}

void Demo::applyTracks(float time) {
    KernelControl* control = transport.kernelControl();
    // A track drives either a parameter of one effect or the kernel's speed. The speed is set only
    // when it differs, and an effect that could not be made is passed over.
    for (LiveTrack& track : tracks) {
        float value = track.at(time);
        if (!track.kernelSpeed) {
            if (effects[track.effectIndex] != nullptr) {
                track.apply(*effects[track.effectIndex], value);
            }
        } else if (control != nullptr && std::abs(control->getSpeed()) < Transport::scrubSpeed &&
                   control->getSpeed() != value) {
            control->setSpeed(value);   // not while the mouse scrubs
        }
    }
}

void Demo::startEditorLink() {
    // The switch wins over the script's own address; with neither, there is no link. A still has
    // no use for an editor, so it never opens one.
    std::string address = switches.sync ? *switches.sync : script.sync ? script.sync->editor : "";
    if (address.empty() || switches.shot) {
        return;
    }
    EditorLink::Host host{[this] { saveTracks(); }, [this](const std::string& refused) { lastProblem = refused; }};
    std::string problem = editor.start(address, KeyUnits::of(script), host);
    if (!problem.empty()) {
        kernel.log("WARNING sync: %s; the tracks play from the script", problem.c_str());
    }
}

// The editor's save: the tracks it changed go back into the script (see
// TrackWriter); a save that cannot be written whole says so on the overlay too.
void Demo::saveTracks() {
    // The qualified name is needed: inside this method plain saveTracks would find the method
    // itself and not the function that writes the script.
    TrackSave save = demoxml::saveTracks(scriptName, scriptText, script, tracks);
    switch (save.outcome) {
        case TrackSave::Outcome::Saved:
            // The kept text and tracks have to follow what was written, because the next save
            // starts from them. They are left alone in the other cases, where the script on disk
            // was not replaced.
            scriptText = std::move(save.text);
            script.tracks = std::move(save.tracks);
            scriptWatch.accept();   // our own write: nothing to read again
            overlay.notice("SAVED: the tracks in " + scriptName);
            [[fallthrough]];
        case TrackSave::Outcome::Unchanged:
            kernel.log("sync: %s", save.message.c_str());
            return;
        case TrackSave::Outcome::Beside:
            kernel.log("WARNING sync: %s", save.message.c_str());
            overlay.notice("SAVED: the tracks in " + scriptName + ".tracks.xml (" + scriptName + " changed on disk)");
            break;
        case TrackSave::Outcome::Refused:
        case TrackSave::Outcome::Failed:
            kernel.log("ERROR sync: %s", save.message.c_str());
            break;
    }
    // Reached only by the saves that did not go into the script; the good ones have returned above
    // and leave the overlay's last problem as it was.
    lastProblem = save.message;
}

// The time is read once, after editor and transport have had their turn, so a jump made there
// counts for this frame, and tracks, timeline and music all work from the same moment. The tracks
// go before the timeline, so that a trigger fired in advance meets effects that already hold this
// frame's values.
void Demo::beforeFrame() {
    editor.poll();
    transport.beforeFrame();
    float now = kernel.getTime();
    applyTracks(now);
    timeline->advance(now);
    music.follow(now, !transport.paused());
}

void Demo::bankChanged(uint32_t bank, const std::vector<uint32_t>& indices) {
    // Kept for the overlay's list of banks, which statusLines reads from here.
    banks[bank] = indices;
    kernel.clearBank(bank);
    for (uint32_t index : indices) {
        kernel.addToBank(effects[index], bank);
    }
    // Clearing the bank also took out the driver's own effects, so they are added again at each
    // change. The capture goes in ahead of the overlay's layer, and both after the script's
    // effects.
    if (bank == 3 && captureEffect != nullptr) {
        kernel.addToBank(captureEffect, bank);
    }
    if (bank == 3 && layerEffect != nullptr) {
        kernel.addToBank(layerEffect, bank);
    }
}

void Demo::activeChanged(uint32_t effect, bool active) {
    if (effects[effect] != nullptr) {   // null where a reload could not make it
        effects[effect]->active = active ? 1 : 0;
    }
}

void Demo::shownSince(uint32_t effect, float time) {
    if (sinceParameters[effect] >= 0 && effects[effect] != nullptr) {
        effects[effect]->setParameter(static_cast<uint32_t>(sinceParameters[effect]), &time);
    }
}

void Demo::trigger(uint32_t bank, uint8_t character) {
    // The bank is chosen before the key is sent, so the effects that take the trigger are those of
    // the bank the script names.
    kernel.setCurrentBank(static_cast<int32_t>(bank));
    // A replayed key is in the script already: it does not go to the key log again.
    KernelControl* control = transport.kernelControl();
    // The former setting is put back afterwards, not simply switched on, so a log that was off
    // stays off.
    bool logging = control != nullptr && control->getKeyLog();
    if (control != nullptr) {
        control->setKeyLog(false);
    }
    bool sent = keys.send(kernel, character);
    if (control != nullptr) {
        control->setKeyLog(logging);
    }
    if (!sent) {
        kernel.log("WARNING %s: the trigger '%c' at %.2f s could not be replayed", scriptName.c_str(),
                   static_cast<char>(character), static_cast<double>(kernel.getTime()));
    }
}

void Demo::setProgress(float fraction) {
    if (loadingEffect == nullptr) {
        return;
    }
    // The search is for the class name, which only the script's entry holds. A loading effect
    // without a float parameter named "progress" is left as it is and still gets drawn.
    for (size_t i = 0; i < script.effects.size(); ++i) {
        if (effects[i] == loadingEffect) {
            EffectClass* loadingClass = findEffectClass(kernel, script.effects[i].className);
            int32_t index = loadingClass != nullptr ? findParameter(*loadingClass, "progress") : -1;
            const Parameter* descriptor = index >= 0 ? loadingClass->getParameter(static_cast<uint32_t>(index)) : nullptr;
            if (descriptor != nullptr && descriptor->getTypeName() != nullptr &&
                std::string(descriptor->getTypeName()) == "float") {
                loadingEffect->setParameter(static_cast<uint32_t>(index), &fraction);
            }
        }
    }
}

// Draws and presents a whole picture of its own while the show is loading and the frame loop is
// not yet running. It opens a scene itself, so it must not be called between another BeginScene
// and its EndScene.
void Demo::showProgress(float fraction) {
    IDirect3DDevice9* device = kernel.getDevice();
    if (loadingEffect == nullptr || device == nullptr) {
        return;
    }
    setProgress(fraction);
    device->BeginScene();
    kernel.runEffect(loadingEffect);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

}  // namespace demoxml
