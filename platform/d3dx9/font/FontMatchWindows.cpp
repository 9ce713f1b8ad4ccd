// Windows: the registry lists the installed faces, one value per file,
//     "Arial Bold Italic (TrueType)" = "arialbi.ttf"
// ("Cambria & Cambria Math (TrueType)" for a collection, its faces in
// order), the files relative to the fonts folder unless a full path.
#include "d3dx9/font/FontMatch.h"

#include <windows.h>

#include <strings.h>

#include <vector>

namespace platform::d3dx9 {

namespace {

constexpr const char* kFallbackFamily = "Arial";

std::string fontsFolder() {
    char folder[MAX_PATH];
    UINT length = GetWindowsDirectoryA(folder, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string("C:\\Windows\\Fonts") : std::string(folder, length) + "\\Fonts";
}

// The registered faces: the value's name without its "(TrueType)" kind,
// each face of a collection with its number.
struct Entry {
    std::string face;
    int index;
    std::string file;
};

std::vector<Entry> registeredFaces() {
    std::vector<Entry> entries;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", 0, KEY_READ,
                      &key) != ERROR_SUCCESS) {
        return entries;
    }
    for (DWORD i = 0;; ++i) {
        char name[512];
        BYTE data[MAX_PATH * 2];
        DWORD nameLength = sizeof name, dataLength = sizeof data - 1, type = 0;
        LONG status = RegEnumValueA(key, i, name, &nameLength, nullptr, &type, data, &dataLength);
        if (status == ERROR_NO_MORE_ITEMS) {
            break;
        }
        if (status != ERROR_SUCCESS || type != REG_SZ) {
            continue;
        }
        data[dataLength] = 0;
        std::string faces(name, nameLength);
        size_t kind = faces.rfind(" (");
        if (kind != std::string::npos) {
            faces.resize(kind);
        }
        std::string file = reinterpret_cast<const char*>(data);
        if (file.find(':') == std::string::npos) {
            file = fontsFolder() + "\\" + file;
        }
        int index = 0;
        for (size_t start = 0; start <= faces.size(); ++index) {
            size_t stop = faces.find(" & ", start);
            entries.push_back(Entry{faces.substr(start, stop == std::string::npos ? std::string::npos : stop - start),
                                    index, file});
            if (stop == std::string::npos) {
                break;
            }
            start = stop + 3;
        }
    }
    RegCloseKey(key);
    return entries;
}

}  // namespace

FallbackFont fallbackFont() { return {kFallbackFamily, fontsFolder() + "\\arial.ttf"}; }

bool matchFont(const FontRequest& request, FontMatch& match) {
    std::string family = request.face.empty() ? kFallbackFamily : request.face;
    std::string style = std::string(request.weight >= 600 ? " Bold" : "") + (request.italic ? " Italic" : "");
    std::vector<Entry> entries = registeredFaces();
    // The face in the asked style, else the family's regular face.
    for (const std::string& wanted : {family + style, family}) {
        for (const Entry& entry : entries) {
            if (strcasecmp(entry.face.c_str(), wanted.c_str()) == 0) {
                match.file = entry.file;
                match.index = entry.index;
                match.family = family;
                return true;
            }
        }
    }
    return false;
}

}  // namespace platform::d3dx9
