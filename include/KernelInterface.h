// KernelInterface.h: the Tarvine SDK.
//
// Everything a module compiles against: the sixty operations of the kernel,
// the objects a module implements (effects, effect classes, key listeners,
// render delegates, resource loaders and resources), the records it reads
// and writes directly (textures, cameras, scenes, mouse state, the two
// records of `initialise`), byte streams and parameter descriptors.
//
// A module is a shared library that exports two plain functions:
//
//     extern "C" void loadModule(KernelInterface* kernel);    // optional
//     extern "C" void unloadModule(KernelInterface* kernel);  // optional
//
// `loadModule` runs inside the kernel's `loadLibrary`; the module is entered
// in the module table when it returns. `unloadModule` runs at the kernel's
// teardown, after every effect was deleted, modules in the order their
// `loadModule` returned. Everything runs on one thread: module code is only
// ever called from inside a call the kernel makes, or one the module makes.
//
// Ownership, in short: the kernel owns the effects it created (it deletes
// them through their virtual destructor after `deinit`), every texture and
// camera (valid until the kernel goes) and every scene (until
// `releaseScene`). What a module registers (effect classes, loaders, key
// listeners, the render delegate, object-list entries) stays the module's.
//
// Records with a fixed layout are pinned below by static_asserts: the byte
// offsets of a 32-bit build where pointers are 4 bytes, and the same field
// order with 8-byte pointers on a 64-bit build.
//
// Build a module with one line:
//     g++ -std=c++20 -shared -fPIC -I include -o fx/mine.dll mine.cpp -L. -ltarvine_platform
#pragma once

#include <cstddef>
#include <cstdint>

#include "TarvineExport.h"
#include "d3d9.h"

#define TARVINE_SDK_VERSION 1

// log() takes C99's printf formats (%zu, %lld) on every platform; the
// compiler checks them where it can. mingw-w64 calls C99's kind gnu_printf
// (its plain printf kind is the older Windows runtime's).
#if defined(__MINGW32__)
#define TARVINE_PRINTF_FORMAT(formatAt, argumentsAt) __attribute__((format(gnu_printf, formatAt, argumentsAt)))
#elif defined(__GNUC__)
#define TARVINE_PRINTF_FORMAT(formatAt, argumentsAt) __attribute__((format(printf, formatAt, argumentsAt)))
#else
#define TARVINE_PRINTF_FORMAT(formatAt, argumentsAt)
#endif

class KernelInterface;
class Stream;
class Resource;
class Camera;
class Texture;
struct Scene;

// ---------------------------------------------------------------------------
// Small records
// ---------------------------------------------------------------------------

struct Vector3 {
    float x;
    float y;
    float z;
};

// Pointer position in the client area scaled to 0..1 (left/top to
// right/bottom) and the accumulated wheel movement (120 per notch).
struct MouseState {
    float x;
    float y;
    float wheel;
};

// Window and device settings handed to `initialise`. Binding 92-byte layout.
struct DisplaySettings {
    char title[64];          // zero-terminated; also part of the window-class name
    int32_t width;           // client and back-buffer width in pixels
    int32_t height;          // client and back-buffer height in pixels
    int32_t x;               // requested left edge, used with creation flag 0x0001
    int32_t y;               // requested top edge
    uint32_t reserved;       // not read
    uint8_t fullScreen;      // non-zero: screen-filling window, written back by the host
    uint8_t verticalSync;    // non-zero: present in step with the display
    uint8_t alignment[2];    // not read
    uint32_t flags;          // window creation flags (below)
};

// Window creation flags of DisplaySettings::flags.
enum : uint32_t {
    WINDOW_KEEP_POSITION = 0x0001,   // use x, y; otherwise centred on the desktop
    WINDOW_TOPMOST = 0x0002,
    WINDOW_POPUP = 0x0004,
    WINDOW_NO_SYSMENU = 0x0008,
    WINDOW_NO_MINIMIZE = 0x0010,
    WINDOW_NO_MAXIMIZE = 0x0020,
    WINDOW_NO_BORDER = 0x0080,
    WINDOW_NO_SIZING = 0x0100,
    WINDOW_FILL_SCREEN = 0x0200,     // implies POPUP | NO_SIZING at (0, 0)
    WINDOW_TOOL = 0x0400,
    WINDOW_NO_QUIT_ON_DESTROY = 0x0800,
    WINDOW_DRAGGABLE = 0x1000,
};

// Run options handed to `initialise`. Binding layout: the kernel reads bytes 0 to 8.
struct KernelOptions {
    int32_t fixedFrameRate;  // n >= 1: each frame advances 1/n s; below 1: measured time
    uint8_t mouseSeek;       // left/right button held: speed 100 / -100
    uint8_t showFps;         // print "fps %3.3f" every frame
    uint8_t keyLog;          // append every key trigger to keylog.txt
    uint8_t reserved;        // kept, never read
    uint8_t hideCursor;      // non-zero hides the mouse cursor
};

// ---------------------------------------------------------------------------
// Parameter descriptors
//
// An effect class describes the settings its effects take with these
// descriptors and publishes them through EffectClass::getParameterCount and
// EffectClass::getParameter; a script driver sets a value on an effect with
// Effect::setParameter, passing a pointer to a value of the descriptor's
// type: a float for "float", a uint32_t (0 or 1) for "switch"; for "text"
// the value is the zero-terminated string itself (its const char*), valid
// only during the call, so an effect copies what it keeps.
//
// Parameters may change between any two frames, not only before `init`: a
// driver plays animated tracks and a sync editor edits values live. An effect
// reads its values each frame (or notices a change and rebuilds what it made
// from one, as a mesh or a texture) and keeps them inside the descriptor's
// range. Effects that animate should draw a function of the demo time
// (getTime), not of the steps they were given, so that a frame looks the same
// reached by playing, by a jump of the clock or by scrubbing. Descriptors keep
// the pointers to their name and description; they copy no text.
// ---------------------------------------------------------------------------

class Parameter {
public:
    Parameter(const char* name, const char* description) : name(name), description(description) {}
    virtual ~Parameter() {}
    virtual const char* getName() const { return name; }
    virtual const char* getDescription() const { return description; }
    virtual const char* getTypeName() const = 0;
    virtual int32_t getValueSize() const = 0;

    const char* name;
    const char* description;
};

class FloatParameter : public Parameter {
public:
    // Stores the values as given; no check of their order.
    FloatParameter(const char* name, const char* description, float minimum, float maximum, float defaultValue)
        : Parameter(name, description), minimum(minimum), maximum(maximum), defaultValue(defaultValue) {}
    const char* getTypeName() const override { return "float"; }
    int32_t getValueSize() const override { return 4; }

    float minimum;
    float maximum;
    float defaultValue;
};

class SwitchParameter : public Parameter {
public:
    // Any non-zero default is stored as 1.
    SwitchParameter(const char* name, const char* description, uint8_t defaultValue)
        : Parameter(name, description), defaultValue(defaultValue != 0 ? 1u : 0u) {}
    const char* getTypeName() const override { return "switch"; }
    int32_t getValueSize() const override { return 0; }

    uint32_t defaultValue;
};

// A text setting (a texture name, a line to draw). The value is a
// zero-terminated string of at most maximumLength characters.
class TextParameter : public Parameter {
public:
    TextParameter(const char* name, const char* description, const char* defaultValue, uint32_t maximumLength = 255)
        : Parameter(name, description), defaultValue(defaultValue), maximumLength(maximumLength) {}
    const char* getTypeName() const override { return "text"; }
    int32_t getValueSize() const override { return static_cast<int32_t>(sizeof(const char*)); }

    const char* defaultValue;
    uint32_t maximumLength;
};

// ---------------------------------------------------------------------------
// Effects
// ---------------------------------------------------------------------------

// An effect instance, made by its EffectClass. The kernel writes the class
// name, the instance name and the kernel pointer in `createEffect` (so the
// constructor cannot see them yet; `init` and everything later can), and
// reads `active`. Binding record layout; a module's own fields follow the
// base (offset 80 on 32-bit builds).
class Effect {
public:
    Effect() : className{}, instanceName{}, moduleWord(0), active(1), moduleBytes{}, kernel(nullptr) {}
    virtual ~Effect() {}                                    // slot 0: teardown deletes through it
    virtual void init() {}                                  // slot 1: loadEffects
    virtual void deinit() {}                                // slot 2: releaseEffects and teardown
    virtual void update(float step) { (void)step; }         // slot 3: step in 1/100 s, speed applied
    virtual void render() {}                                // slot 4: right after update
    // Slot 5: sets parameter `index` of the class's descriptors from a value of
    // the descriptor's type (see Parameter above); 0 on success, -1 refused.
    virtual int32_t setParameter(uint32_t index, const void* value) {
        (void)index;
        (void)value;
        return -1;
    }
    virtual void resize(int32_t width, int32_t height) {   // slot 6: the client area changed
        (void)width;
        (void)height;
    }
    // Slot 7: mouse moved, wheel turned or a button was released.
    virtual void mouseChanged(uint32_t buttons, uint32_t changed, MouseState* current, MouseState* previous) {
        (void)buttons;
        (void)changed;
        (void)current;
        (void)previous;
    }

    char className[16];        // the class's own spelling
    char instanceName[32];
    uint32_t moduleWord;       // the module's own; the kernel never touches it
    int32_t active;            // non-zero: updated and rendered while banked
    uint8_t moduleBytes[16];   // the module's own; the kernel never touches it
    KernelInterface* kernel;
};

// A factory of effects, registered with `addEffectClass`. The kernel never
// owns or deletes a class.
class EffectClass {
public:
    virtual const char* getName() = 0;                          // slot 0: at most 15 characters
    virtual uint32_t getParameterCount() { return 0; }          // slot 1
    virtual const Parameter* getParameter(uint32_t index) {     // slot 2: null past the count
        (void)index;
        return nullptr;
    }
    virtual const char* getDescription() { return ""; }         // slot 3: a line for people
    virtual Effect* create() = 0;                               // slot 4: null when it cannot
    virtual void release(Effect* effect) = 0;                   // slot 5: destroys the effect

protected:
    ~EffectClass() = default;
};

// Told of every printable key press (and its auto-repeats). The character's
// 8-bit code arrives signed, so codes 128 to 255 are negative.
class KeyListener {
public:
    virtual int32_t onTrigger(int32_t character, int32_t keyDown) = 0;

protected:
    ~KeyListener() = default;
};

// Draws a frame in place of the banks while `setDelegateItem` holds a non-zero item.
class RenderDelegate {
public:
    virtual int32_t render(uintptr_t item) = 0;

protected:
    ~RenderDelegate() = default;
};

// ---------------------------------------------------------------------------
// Streams: a module receives one for the duration of a loader call.
// ---------------------------------------------------------------------------

class Stream {
public:
    Stream() : handle(nullptr), position(0), dataSize(0) {}
    virtual ~Stream() {
        handle = nullptr;
        position = 0;
        dataSize = 0;
    }
    virtual int32_t read(void* destination, uint32_t count) = 0;     // always 0
    virtual int32_t write(const void* source, uint32_t count) = 0;   // always 0
    virtual int32_t seek(int32_t offset, int32_t origin) = 0;        // 0 start, 1 current, 2 back from end
    virtual uint32_t tell() = 0;
    virtual uint32_t size() = 0;
    virtual bool atEnd() { return tell() >= size(); }

    void* handle;        // memory stream: the buffer; file stream: the FILE
    uint32_t position;   // byte offset from the start
    uint32_t dataSize;   // memory stream: bytes in the buffer; file stream: 0
};

// ---------------------------------------------------------------------------
// Resources made by module loaders (`registerLoader`, `loadResource`)
// ---------------------------------------------------------------------------

class Resource {
public:
    virtual ~Resource() {}                    // slot 0: the host deletes a resource that failed to load
    virtual int32_t load(Stream* stream) = 0; // slot 1: 0 on success
};

// Slots 0 to 3 and 6 are the module's own; the host calls 4, 5 and 7.
class ResourceLoader {
public:
    virtual void moduleSlot0() {}
    virtual void moduleSlot1() {}
    virtual void moduleSlot2() {}
    virtual void moduleSlot3() {}
    virtual const char* getExtension() = 0;     // slot 4: without the dot, e.g. "3ds"
    virtual int32_t canLoad(Stream* stream) = 0; // slot 5: non-zero accepts the data
    virtual void moduleSlot6() {}
    virtual Resource* createResource() = 0;     // slot 7: a new, empty resource

protected:
    ~ResourceLoader() = default;
};

// ---------------------------------------------------------------------------
// Named objects: textures and cameras, owned by the kernel's resource store
// ---------------------------------------------------------------------------

class NamedObject {
public:
    NamedObject() : name{} {}
    virtual const char* getName() { return name; }

    uint32_t reserved[2];   // never set or read by the host
    char name[32];          // zero-terminated, at most 31 characters

protected:
    ~NamedObject() = default;
};

class TextureHolder {
public:
    TextureHolder() : texture(nullptr), bitsPerPixel(0) {}
    // Releases the Direct3D texture. Defined here, so every module has the
    // class's type information (a sanitizer's type checks need it).
    virtual ~TextureHolder() {
        if (texture != nullptr) {
            texture->Release();
            texture = nullptr;
        }
    }

    IDirect3DTexture9* texture; // null when none could be made
    int32_t bitsPerPixel;       // 32 or 24 for a file texture, 0 for a created one
};

// A texture record: read `texture` directly. Binding 56-byte layout on 32-bit.
class Texture : public NamedObject, public TextureHolder {};

// A camera of the resource store. Right-handed, y up, looking down its own
// -z; rotation in degrees, x first, then y, then z. The projection is
// OpenGL-style (clip depth -1..1, fixed 4:3 aspect): CameraKit.h's
// setCameraTransforms hands a camera to the Direct3D 9 device, and says how
// path times and easing work.
class CameraBase : public NamedObject {
public:
    virtual ~CameraBase() {}
    virtual float* getMatrix() = 0;          // camera to world, row vectors (v' = v·M)
    virtual float* getInverseMatrix() = 0;   // world to camera
    virtual float* getProjection() = 0;      // from fov, nearPlane, farPlane
    virtual float* getValues() = 0;          // the four interpolated values
    virtual float getFov() = 0;
    virtual float getNear() = 0;
    virtual float getFar() = 0;
    virtual Vector3 getPosition() = 0;
    virtual Vector3 getRotation() = 0;
};

// One key of a camera path: fifteen floats.
struct CameraKey {
    float time;          // in eased-time units; keys ascend in time
    Vector3 position;
    Vector3 rotation;    // degrees
    Vector3 extra;
    float values[4];
    float fov;           // degrees
};

// A camera with a keyframed path. Set the lens, the path fields and the keys
// by writing the record; the host advances every path once per frame.
class Camera : public CameraBase {
public:
    static constexpr int32_t maximumKeys = 64;

    float matrix[16];          // placement, row-major
    float projection[16];
    float inverseMatrix[16];
    float fov;                 // degrees, default 50
    float nearPlane;           // default 0.1
    float farPlane;            // default 400
    Vector3 position;
    Vector3 rotation;          // Euler angles in degrees, x applied first
    Vector3 extra;             // interpolated along the path, not used by the host
    float values[4];           // interpolated along the path, default 0, 0, 1, 1
    float rate;                // direction of the path time, default 1
    float pathTime;
    int32_t loopMode;          // 0 none, 1 wrap, 2 ping-pong
    float rangeStart;          // default 0
    float rangeEnd;            // default 1000
    float easeLength;          // default 0.001; 0 or less: no easing
    float easedTime;           // output of the path update
    float pathSpeed;           // default 1
    int32_t keyIndex;          // kept between updates
    int32_t keyCount;          // 0 to 64; 0 disables the path
    CameraKey keys[maximumKeys];
};

// ---------------------------------------------------------------------------
// Scenes (`loadScene`)
// ---------------------------------------------------------------------------

// Eight raw 32-bit words per record; their meaning belongs to the module.
struct SceneRecord {
    uint32_t words[8];
};

// Binding 40-byte layout on 32-bit. The scene owns both arrays, not the
// textures, which stay in the resource store.
struct Scene {
    uint32_t value0;
    uint32_t value1;
    uint32_t value2;
    uint32_t reserved[2];
    uint32_t value3;
    uint32_t recordCount;
    uint32_t textureCount;
    Texture** textures;
    SceneRecord* records;
};

// ---------------------------------------------------------------------------
// The kernel's sixty operations, in table order. Index arguments are
// unsigned: a negative number is just too large and finds nothing.
// ---------------------------------------------------------------------------

class KernelInterface {
public:
    virtual int32_t callRenderDelegate(uintptr_t item) = 0;                        // 0
    virtual bool getFrameFlag() = 0;                                               // 1
    virtual float getTime() = 0;                                                   // 2: demo time, s
    virtual float getWidth() = 0;                                                  // 3: client width
    virtual float getHeight() = 0;                                                 // 4
    virtual uint32_t getModuleCount() = 0;                                         // 5
    virtual uint32_t getEffectCount() = 0;                                         // 6
    virtual Effect* findEffect(const char* name) = 0;                              // 7
    virtual Effect* getEffect(uint32_t index) = 0;                                 // 8
    virtual Resource* loadResource(const char* fileName) = 0;                      // 9
    virtual Texture* loadTexture(const char* name) = 0;                            // 10: path from the run folder
    virtual Texture* createTexture(int32_t width, int32_t height, int32_t unused,  // 11
                                   bool renderTarget, const char* name) = 0;
    virtual Camera* createCamera(const char* name) = 0;                            // 12
    virtual void* getObject(uint32_t index) = 0;                                   // 13
    virtual Camera* getCamera(const char* name) = 0;                               // 14: created when absent
    virtual void keyEvent(int32_t virtualKey, int32_t keyDown) = 0;                // 15: as if from the window
    virtual Effect* createEffect(const char* className, const char* name) = 0;     // 16
    virtual void releaseEffects() = 0;                                             // 17
    virtual void clearBank(uint32_t bank) = 0;                                     // 18
    virtual int32_t addToBank(Effect* effect, uint32_t bank) = 0;                  // 19: -1 refused
    virtual int32_t setDelegateItem(uintptr_t item) = 0;                           // 20: 0 draws the banks
    virtual int32_t setLoadingEffect(Effect* effect) = 0;                          // 21
    virtual void runEffect(Effect* effect) = 0;                                    // 22
    virtual int32_t setCurrentBank(int32_t bank) = 0;                              // 23: clamped to 0..10
    virtual int32_t getCurrentBank() = 0;                                          // 24
    virtual int32_t loadLibrary(const char* path) = 0;                             // 25: -1 for null
    virtual const char* getTempName() = 0;                                         // 26: "temp"
    virtual void reserved27(uintptr_t) = 0;                                        // 27
    virtual int32_t initialise(DisplaySettings* settings, KernelOptions* options) = 0;  // 28
    virtual void loadEffects() = 0;                                                // 29
    virtual int32_t frame() = 0;                                                   // 30: 1 = quit
    virtual void reserved31() = 0;                                                 // 31
    virtual void close() = 0;                                                      // 32
    virtual void log(const char* format, ...) TARVINE_PRINTF_FORMAT(2, 3) = 0;  // 33
    virtual uint32_t getLoaderCount() = 0;                                         // 34
    virtual uint32_t getEffectClassCount() = 0;                                    // 35
    virtual EffectClass* getEffectClass(uint32_t index) = 0;                       // 36
    virtual int32_t addObject(void* object) = 0;                                   // 37
    virtual int32_t reserved38(uintptr_t) = 0;                                     // 38
    virtual uint32_t getObjectCount() = 0;                                         // 39
    virtual int32_t loadScene(const char* name, uintptr_t unused, Scene** out) = 0;  // 40: -1 fails
    virtual int32_t registerLoader(ResourceLoader* loader) = 0;                    // 41
    virtual int32_t addEffectClass(EffectClass* effectClass) = 0;                  // 42
    virtual int32_t releaseScene(Scene* scene) = 0;                                // 43
    virtual int32_t reserved44(uintptr_t) = 0;                                     // 44
    virtual int32_t reserved45(uintptr_t) = 0;                                     // 45
    virtual int32_t addKeyListener(KeyListener* listener) = 0;                     // 46
    virtual int32_t setRenderDelegate(RenderDelegate* delegate) = 0;               // 47
    virtual void reserved48(uintptr_t, uintptr_t, uintptr_t, uintptr_t) = 0;       // 48
    virtual IDirect3DDevice9* getDevice() = 0;                                     // 49
    virtual int32_t reserved50(uintptr_t) = 0;                                     // 50
    virtual int32_t reserved51(uintptr_t) = 0;
    virtual int32_t reserved52(uintptr_t) = 0;
    virtual int32_t reserved53(uintptr_t) = 0;
    virtual int32_t reserved54(uintptr_t) = 0;
    virtual int32_t reserved55(uintptr_t) = 0;
    virtual int32_t reserved56(uintptr_t) = 0;
    virtual int32_t reserved57(uintptr_t) = 0;
    virtual int32_t reserved58(uintptr_t) = 0;                                     // 58
    virtual char* getScriptName() = 0;                                             // 59: 256 bytes, writable

protected:
    ~KernelInterface() = default;   // a module cannot delete the kernel
};

// ---------------------------------------------------------------------------
// The control interface beside the table
//
// What the sixty operations cannot do (set the demo time, pause, read the
// command line after the script name, release one effect, take back a
// registration) a driver does through this small interface. The host
// program exports one plain function by the name TARVINE_KERNEL_CONTROL_ENTRY,
//     KernelControl* tarvineKernelControl(KernelInterface* kernel, uint32_t version);
// which findKernelControl (at the end of this section) looks up at run time.
// The answer is null when the host has no such interface, when the kernel
// pointer is not the host's, or when the version asked for is newer than
// the host's (getVersion). Later versions only append operations, so a
// module built for version n runs on every host of version n or later. The
// table of sixty operations, its slots and what they do are untouched by it.
// ---------------------------------------------------------------------------

#define TARVINE_KERNEL_CONTROL_ENTRY "tarvineKernelControl"
#define TARVINE_KERNEL_CONTROL_VERSION 2

// Told of every key press and release that reaches the kernel's onKey (the
// window's key messages and keyEvent), function and arrow keys included, in
// the order they came, before the triggers go to the key listeners and
// before Escape closes: a press and its release within one frame are two
// calls. keyDown is the key-down flag as onKey received it (its low 8 bits
// non-zero for a press); a key held down repeats its press.
class KeyWatcher {
public:
    virtual void onKeyEvent(int32_t virtualKey, int32_t keyDown) = 0;

protected:
    ~KeyWatcher() = default;
};

// The exit statuses a driver reports with setExitStatus.
#define TARVINE_EXIT_SUCCESS 0        // the show ran as it was asked to
#define TARVINE_EXIT_RUN_FAILURE 1    // something failed while it ran (a module, a file, a shot)
#define TARVINE_EXIT_USAGE_ERROR 2    // the command line or the script is wrong

class KernelControl {
public:
    // Slot 0: the version the host implements (1 or later).
    virtual uint32_t getVersion() = 0;
    // Slot 1: the demo time, in seconds, from now on (getTime answers it at
    // once). Every camera path moves by the same difference, as if the clock
    // had run there; the frame clock is left alone.
    virtual void setTime(float seconds) = 0;
    // Slots 2, 3: the factor of every frame step (the mouse buttons also set it).
    virtual float getSpeed() = 0;
    virtual void setSpeed(float speed) = 0;
    // Slots 4, 5: while paused, frames go on (messages, drawing, present,
    // the 14 ms floor) but the demo time and the camera paths stand still:
    // effects are updated with a step of 0.
    virtual void setPaused(bool paused) = 0;
    virtual bool isPaused() = 0;
    // Slots 6, 7: whether key triggers are appended to keylog.txt (the
    // KernelOptions switch), e.g. off while a driver replays recorded keys.
    virtual void setKeyLog(bool on) = 0;
    virtual bool getKeyLog() = 0;
    // Slots 8, 9: the command-line arguments after the script name, in
    // order; getArgument answers null past the count.
    virtual uint32_t getArgumentCount() = 0;
    virtual const char* getArgument(uint32_t index) = 0;
    // Slot 10: the length of the last measured frame in hundredths of a second.
    virtual float getFrameTime() = 0;
    // Slot 11: releases one effect of the table as releaseEffects would (deinit,
    // out of every bank, back to its class; the place stays empty until the
    // table is full, when a new effect takes it). -1 when
    // the effect is not in the table.
    virtual int32_t releaseEffect(Effect* effect) = 0;
    // Slots 12 to 14: the registered resource loaders and key listeners by index
    // (null past the count), so a driver can tell what a module registered.
    virtual ResourceLoader* getLoader(uint32_t index) = 0;
    virtual uint32_t getKeyListenerCount() = 0;
    virtual KeyListener* getKeyListener(uint32_t index) = 0;
    // Slot 15: takes back a registration: the effect class, resource loader,
    // key listener or key watcher at that address leaves its list (every
    // entry of it). Used before a rebuilt module's new copy registers its
    // own. 0 when found, -1 not.
    virtual int32_t unregister(const void* registration) = 0;

    // Version 2.
    // Slot 16: adds a key watcher (above); unregister takes it back. The
    // watcher stays the module's. 0, or -1 for null.
    virtual int32_t addKeyWatcher(KeyWatcher* watcher) = 0;
    // Slot 17: the process's exit status when the run ends, as the driver
    // judges its run: TARVINE_EXIT_SUCCESS, TARVINE_EXIT_RUN_FAILURE or
    // TARVINE_EXIT_USAGE_ERROR (the last call counts). The host answers 1
    // itself when the driver cannot be loaded or its loadModule throws. 0, or
    // -1 (nothing changed) for any other value.
    virtual int32_t setExitStatus(int32_t status) = 0;

protected:
    ~KernelControl() = default;
};

// The host's control interface of at least `version` for this kernel, or null.
inline KernelControl* findKernelControl(KernelInterface* kernel, uint32_t version = TARVINE_KERNEL_CONTROL_VERSION) {
    using Entry = KernelControl* (*)(KernelInterface*, uint32_t);
    FARPROC found = GetProcAddress(GetModuleHandleA(nullptr), TARVINE_KERNEL_CONTROL_ENTRY);
    // Through void (*)(), the one function type any other converts from without a warning.
    auto entry = reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(found));
    return entry != nullptr ? entry(kernel, version) : nullptr;
}

// ---------------------------------------------------------------------------
// Layout pins
// ---------------------------------------------------------------------------

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(sizeof(DisplaySettings) == 92);
static_assert(offsetof(DisplaySettings, width) == 64 && offsetof(DisplaySettings, x) == 72);
static_assert(offsetof(DisplaySettings, fullScreen) == 84 && offsetof(DisplaySettings, verticalSync) == 85);
static_assert(offsetof(DisplaySettings, flags) == 88);
static_assert(offsetof(KernelOptions, mouseSeek) == 4 && offsetof(KernelOptions, keyLog) == 6);
static_assert(offsetof(KernelOptions, hideCursor) == 8);
static_assert(sizeof(MouseState) == 12 && sizeof(Vector3) == 12);
static_assert(sizeof(CameraKey) == 60 && offsetof(CameraKey, fov) == 56 && offsetof(CameraKey, values) == 40);
static_assert(sizeof(SceneRecord) == 32);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(Effect, className) == 4 && offsetof(Effect, instanceName) == 20);
static_assert(offsetof(Effect, moduleWord) == 52 && offsetof(Effect, active) == 56);
static_assert(offsetof(Effect, moduleBytes) == 60 && offsetof(Effect, kernel) == 76 && sizeof(Effect) == 80);
static_assert(offsetof(NamedObject, name) == 12 && sizeof(NamedObject) == 44);
static_assert(sizeof(Texture) == 56);
static_assert(offsetof(Camera, matrix) == 44 && offsetof(Camera, projection) == 108);
static_assert(offsetof(Camera, inverseMatrix) == 172 && offsetof(Camera, fov) == 236);
static_assert(offsetof(Camera, position) == 248 && offsetof(Camera, values) == 284);
static_assert(offsetof(Camera, rate) == 300 && offsetof(Camera, easedTime) == 324);
static_assert(offsetof(Camera, keyCount) == 336 && offsetof(Camera, keys) == 340 && sizeof(Camera) == 4180);
static_assert(offsetof(Scene, value3) == 20 && offsetof(Scene, textures) == 32 && sizeof(Scene) == 40);
#else
static_assert(offsetof(Effect, className) == 8 && offsetof(Effect, instanceName) == 24);
static_assert(offsetof(Effect, moduleWord) == 56 && offsetof(Effect, active) == 60);
static_assert(offsetof(Effect, moduleBytes) == 64 && offsetof(Effect, kernel) == 80 && sizeof(Effect) == 88);
static_assert(offsetof(NamedObject, name) == 16 && sizeof(NamedObject) == 48);
static_assert(sizeof(Texture) == 72);
static_assert(offsetof(Camera, matrix) == 48 && offsetof(Camera, projection) == 112);
static_assert(offsetof(Camera, inverseMatrix) == 176 && offsetof(Camera, fov) == 240);
static_assert(offsetof(Camera, position) == 252 && offsetof(Camera, values) == 288);
static_assert(offsetof(Camera, rate) == 304 && offsetof(Camera, easedTime) == 328);
static_assert(offsetof(Camera, keyCount) == 340 && offsetof(Camera, keys) == 344 && sizeof(Camera) == 4184);
static_assert(offsetof(Scene, value3) == 20 && offsetof(Scene, textures) == 32 && sizeof(Scene) == 48);
#endif
#pragma GCC diagnostic pop
