// Script: what a demo script says, as read and checked by ScriptReader.
// Plain data; nothing here touches the kernel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "KernelInterface.h"

namespace demoxml {

// Where an element starts in the script: 1-based line and column.
struct SourcePosition {
    uint32_t line = 0;
    uint32_t column = 0;
};

struct ModuleEntry {
    std::string file;   // path from the run folder, as loadLibrary takes it
    SourcePosition at;
};

struct MusicEntry {
    std::string file;   // name under data/music/
    float volume = 1.0f;
    SourcePosition at;
};

struct TextureEntry {
    std::string file;       // image path from the run folder; empty for a created texture
    std::string name;       // created texture: its name (may be empty)
    int32_t width = 0;      // created texture only
    int32_t height = 0;
    bool renderTarget = false;
    SourcePosition at;
};

// A camera's settings; only what the script gives is written to the camera.
struct CameraEntry {
    std::string name;
    std::optional<float> fov, nearPlane, farPlane;
    std::optional<Vector3> position, rotation;
    std::optional<float> rate, pathTime, rangeStart, rangeEnd, easeLength, pathSpeed;
    std::optional<int32_t> loopMode;
    std::vector<CameraKey> keys;
    SourcePosition at;
};

struct FileEntry {
    std::string file;   // data file name, routed by extension under data/
    SourcePosition at;
};

struct ParameterSetting {
    std::string name;
    std::string value;   // checked against the class's descriptor once modules are loaded
    SourcePosition at;
};

struct EffectEntry {
    std::string className;
    std::string name;       // empty: the kernel makes one
    int32_t bank = -1;      // -1: in no bank at the start
    bool active = true;
    bool loading = false;   // the loading effect, drawn while the others load
    std::vector<ParameterSetting> parameters;
    SourcePosition at;
};

struct CaptureEntry {
    std::string file;
    int32_t rate = 0;
    std::string quality;   // the encoder's (draft, normal or high); empty: the capture's own default
    SourcePosition at;
    // Named on the command line by the user: any path. A script may name
    // only a file inside the run folder.
    bool fromCommandLine = false;
};

// One timed entry of the timeline.
struct TimelineEntry {
    enum class Kind { Enter, Leave, On, Off, Event };
    Kind kind = Kind::Event;
    float time = 0.0f;
    uint32_t effect = 0;    // index into Script::effects (Enter, Leave, On, Off)
    int32_t bank = -1;      // Enter: 0..3; Leave: 0..3 or -1 for every bank; Event: 0..10
    uint8_t trigger = 0;    // Event: the character's 8-bit code
    SourcePosition at;
};

// How a track's value goes from one key to the next (the sync editors' four kinds).
enum class Interpolation : uint8_t { Step = 0, Linear = 1, Smooth = 2, Ramp = 3 };

struct TrackKey {
    float time = 0.0f;   // seconds of demo time
    float value = 0.0f;
    Interpolation interpolation = Interpolation::Step;
    SourcePosition at;
    std::optional<uint32_t> row;   // the sync editor's row, for a key it set
    size_t sourceBegin = 0;        // a script key's element in the script, from '<' to past "/>"
    size_t sourceEnd = 0;
};

// An animated parameter: `effect` names a script effect, or "kernel" with
// the parameter "speed" for the kernel's time factor.
struct TrackEntry {
    std::string effect;
    std::string parameter;
    bool kernelSpeed = false;
    uint32_t effectIndex = 0;     // into Script::effects, unless kernelSpeed
    std::vector<TrackKey> keys;   // ascending in time
    SourcePosition at;
    size_t sourceBegin = 0;       // the element's bytes in the script, from '<' to past '>'
    size_t openEnd = 0;           // past the '>' of its start tag
    size_t sourceEnd = 0;
};

// Tempo of the rows tracks may be keyed in (and the sync editor shows).
struct Tempo {
    float bpm = 125.0f;
    float rowsPerBeat = 8.0f;
    float rowsPerSecond() const { return bpm / 60.0f * rowsPerBeat; }
};

struct SyncEntry {
    std::string editor;   // host:port
    SourcePosition at;
};

struct Script {
    DisplaySettings display{};
    KernelOptions options{};
    std::vector<ModuleEntry> modules;
    std::optional<MusicEntry> music;
    std::vector<TextureEntry> textures;
    std::vector<CameraEntry> cameras;
    std::vector<FileEntry> scenes;
    std::vector<FileEntry> resources;
    std::vector<EffectEntry> effects;
    std::optional<CaptureEntry> capture;
    std::optional<float> endTime;   // seconds; after it the driver closes the window
    std::vector<TimelineEntry> timeline;   // in script order
    std::vector<TrackEntry> tracks;        // in script order
    std::optional<Tempo> tempo;            // as the script gives it
    std::optional<SyncEntry> sync;

    // The script's tempo, or 125 beats a minute at 8 rows a beat.
    Tempo rows() const { return tempo.value_or(Tempo{}); }
};

// Script defaults: a 640 x 480 window titled "Tarvine", measured frame time.
Script defaultScript();

}  // namespace demoxml
