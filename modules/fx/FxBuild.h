// FxBuild: one build of an .fx file's text, with no device: the file read
// whole (never half written), preprocessed and every pass's shaders
// compiled (the compiles are kept, so making the effect on the device
// afterwards is quick). Any thread may run it: a live reload builds off the
// frame thread. Every file it read (the .fx and its #include files, found
// beside the .fx) is reported to the driver's watch.
#pragma once

#include <string>
#include <vector>

struct IDirect3DDevice9;
struct ID3DXEffect;

namespace tarvine::fx::shader {

struct FxBuild {
    bool built = false;
    std::string text;                  // the .fx as read
    std::vector<std::string> files;    // the .fx, then its #include files
    std::vector<std::string> errors;   // "file:line:column: message", one a line, when not built
};

FxBuild buildFx(const std::string& path);

// The effect of a build's text on the device (frame thread); null with the
// messages in `errors` when it does not build there.
ID3DXEffect* makeFxEffect(IDirect3DDevice9* device, const std::string& path, const std::string& text,
                          std::vector<std::string>& errors);

}  // namespace tarvine::fx::shader
