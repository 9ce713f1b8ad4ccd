/*
 * Turns a path, a block of memory or an #include request into source text of bounded size.
 * readSourceFile does the disk reading for both sourceFromFile and HostIncludes::open, so the main
 * file and the files it includes pass the same checks. HostIncludes keeps what it opened in held_
 * until its destructor runs, which lets open hand out bare pointers. Failures come back as nullopt
 * with error filled in.
 */
#include "d3dx9/shader/SourceFiles.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace platform::d3dx9 {

std::optional<SourceText> readSourceFile(const std::string& path, std::string& error) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        error = "cannot open '" + path + "': no such file";
        return std::nullopt;
    }
    // Checked before fopen, since opening a FIFO for reading would block until a writer came. stat
    // follows symbolic links, so a link to a regular file passes.
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read '" + path + "': not a regular file";
        return std::nullopt;
    }
    if (size_t(info.st_size) > kMaxSourceBytes) {
        error = "'" + path + "' is " + std::to_string(info.st_size) + " bytes, more than the " +
                std::to_string(kMaxSourceBytes) + " a source file may have";
        return std::nullopt;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open '" + path + "'";
        return std::nullopt;
    }
    SourceText source{path, {}, true};
    char chunk[16384];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        source.text.append(chunk, got);
        if (source.text.size() > kMaxSourceBytes) {  // the file grew while it was read
            std::fclose(file);
            error = "'" + path + "' grew past " + std::to_string(kMaxSourceBytes) + " bytes while it was read";
            return std::nullopt;
        }
    }
    std::fclose(file);
    return source;
}

std::optional<SourceText> sourceFromMemory(const void* data, UINT length, std::string& error) {
    if (!data) {
        error = "no source";
        return std::nullopt;
    }
    const char* text = static_cast<const char*>(data);
    // Looking one byte past the limit tells a text that just fits from one that is too long: with
    // no NUL in the first 4194305 bytes strnlen gives 4194305, which the next check refuses.
    size_t size = length ? length : strnlen(text, kMaxSourceBytes + 1);
    if (size > kMaxSourceBytes) {
        error = "the source is larger than the " + std::to_string(kMaxSourceBytes) + " bytes a source may have";
        return std::nullopt;
    }
    return SourceText{"memory", std::string(text, size)};
}

std::optional<SourceText> sourceFromFile(LPCSTR path, std::string& error) {
    if (!path) {
        error = "no file name";
        return std::nullopt;
    }
    return readSourceFile(path, error);
}

std::string macroLines(const D3DXMACRO* defines) {
    std::string lines;
    // {"LIGHTS", "4"} gives "#define LIGHTS 4", a null Definition just "#define LIGHTS", and a
    // null array an empty string.
    for (int i = 0; defines && i < 1024 && defines[i].Name; ++i) {
        lines += "#define ";
        lines += defines[i].Name;
        if (defines[i].Definition) {
            lines += ' ';
            lines += defines[i].Definition;
        }
        lines += '\n';
    }
    return lines;
}

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // The slash stays so that a file name can be appended: "fx/water.fx" gives "fx/", while
    // "water.fx" gives "", which leaves the name relative to the working directory.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// Lent data goes back through the same ID3DXInclude, so that handler must outlive this object.
HostIncludes::~HostIncludes() {
    for (auto& held : held_) {
        if (held->moduleData && include_) {
            include_->Close(held->moduleData);
        }
    }
}

std::optional<IncludeResolver::Opened> HostIncludes::open(const std::string& requested,
                                                          const std::string& includerName, bool system,
                                                          std::string& error) {
    auto held = std::make_unique<Held>();
    Opened opened;
    if (include_) {
        LPCVOID data = nullptr;
        UINT bytes = 0;
        HRESULT result = include_->Open(system ? D3DXINC_SYSTEM : D3DXINC_LOCAL, requested.c_str(), nullptr, &data,
                                        &bytes);
        // Null data with zero bytes is let through as an empty file.
        if (FAILED(result) || (!data && bytes > 0)) {
            error = "the include handler could not open '" + requested + "'";
            return std::nullopt;
        }
        held->moduleData = data;
        opened = {requested, static_cast<const char*>(data), bytes};
        if (bytes > kMaxSourceBytes) {
            // held is not in held_ yet, so the destructor will not close this data and it has to
            // go back here.
            include_->Close(data);
            error = "'" + requested + "' is larger than a source file may be";
            return std::nullopt;
        }
    } else if (!rootIsFile_) {
        error = "'" + requested + "' cannot be opened: source in memory has no folder to look in (give the call an "
                "ID3DXInclude to open its #include files)";
        return std::nullopt;
    } else {
        bool absolute = !requested.empty() && requested[0] == '/';
        // "common.h" asked for by "fx/water.fx" becomes "fx/common.h". That path is also the name
        // returned, so the file's own includes start from its folder.
        std::string path = absolute ? requested : folderOf(includerName.empty() ? rootName_ : includerName) + requested;
        std::optional<SourceText> source = readSourceFile(path, error);
        if (!source) {
            return std::nullopt;
        }
        held->text = std::move(source->text);
        // Taken after the move, because a short string keeps its characters inside the object and
        // a pointer into source->text would dangle. Held lives on the heap, so growth of held_
        // leaves the address alone.
        opened = {path, held->text.data(), held->text.size()};
    }
    held_.push_back(std::move(held));
    return opened;
}

}  // namespace platform::d3dx9
