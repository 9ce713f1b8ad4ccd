/*
 * Compiles the text of an .fx file, either with no device or into an effect on one. Both public
 * functions go through buildText and differ in the device and effect pointer they hand it. buildFx
 * reads the file and records the name of each file read; makeFxEffect takes text already in
 * memory, so only the includes are opened again. A failed compile leaves at least one message
 * behind.
 */
#include "FxBuild.h"

#include <memory>

#include "AssetFiles.h"
#include "LibraryText.h"
#include "d3dx9.h"

namespace tarvine::fx::shader {

namespace {

// 4 << 20 is 4,194,304 bytes. The limit holds for each include as well as for the .fx, and
// buildFx's message spells it out as 4 MiB, so the two change together.
constexpr size_t kMaxSourceBytes = 4u << 20;

// The slash stays on, so a file name can be appended directly: "fx/a.fx" gives "fx/", and a bare
// "a.fx" gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Opens #include files beside the .fx (or by an absolute path) and keeps their names.
class RecordingInclude final : public ID3DXInclude {
public:
    explicit RecordingInclude(std::string folder, std::vector<std::string>& files) : folder(std::move(folder)), files(files) {}

    HRESULT Open(D3DXINCLUDE_TYPE, LPCSTR fileName, LPCVOID, LPCVOID* data, UINT* bytes) override {
        if (fileName == nullptr || data == nullptr || bytes == nullptr) return E_FAIL;
        // An include inside an include is also looked up beside the .fx, not beside the file that
        // names it.
        std::string path = fileName[0] == '/' ? std::string(fileName) : folder + fileName;
        auto text = std::make_unique<std::string>();
        if (!readSettledFile(path, kMaxSourceBytes, *text)) return E_FAIL;
        files.push_back(path);
        TarvineFileRead(path.c_str(), nullptr);
        *data = text->data();
        *bytes = static_cast<UINT>(text->size());
        // The string stays where it is on the heap when the vector grows, so the pointer handed
        // out in *data holds until the handler goes.
        opened.push_back(std::move(text));
        return S_OK;
    }
    HRESULT Close(LPCVOID) override { return S_OK; }   // the texts go with the handler

private:
    std::string folder;
    std::vector<std::string>& files;
    std::vector<std::unique_ptr<std::string>> opened;
};

}  // namespace

// TarvineBuildEffect of the text, on the device or (null) compiled only.
bool buildText(IDirect3DDevice9* device, const std::string& path, const std::string& text, std::vector<std::string>& files,
               ID3DXEffect** effect, std::vector<std::string>& messages) {
    RecordingInclude include(folderOf(path), files);
    ID3DXBuffer* errors = nullptr;
    HRESULT result = TarvineBuildEffect(device, path.c_str(), text.data(), static_cast<UINT>(text.size()), nullptr,
                                        &include, 0, nullptr, effect, &errors);
    if (FAILED(result)) {
        messages = libraryLines(errors ? static_cast<const char*>(errors->GetBufferPointer()) : nullptr);
        // Callers may rely on a message after a failure: FxClass::takeIn calls front() on the
        // list.
        if (messages.empty()) messages.push_back(path + ":1:1: does not build (no message given)");
    }
    if (errors) errors->Release();
    return SUCCEEDED(result);
}

FxBuild buildFx(const std::string& path) {
    FxBuild build;
    if (!readSettledFile(path, kMaxSourceBytes, build.text)) {
        build.errors.push_back(path + ":1:1: cannot be read whole (missing, not a plain file, larger than 4 MiB or "
                                      "being written); save it again");
        return build;
    }
    build.files.push_back(path);
    TarvineFileRead(path.c_str(), nullptr);
    build.built = buildText(nullptr, path, build.text, build.files, nullptr, build.errors);
    return build;
}

}  // namespace tarvine::fx::shader

namespace tarvine::fx::shader {

ID3DXEffect* makeFxEffect(IDirect3DDevice9* device, const std::string& path, const std::string& text,
                          std::vector<std::string>& errors) {
    std::vector<std::string> files;
    ID3DXEffect* effect = nullptr;
    // With a null device the result is null and no message is added; FxClass::makeEffect words
    // that case itself.
    return device != nullptr && buildText(device, path, text, files, &effect, errors) ? effect : nullptr;
}

}  // namespace tarvine::fx::shader
