/*
 * Turns a caller's memory block or file path into a DataSource. loadFileData rejects null input,
 * copies memory itself and hands paths to readFile, which either reads the wanted range whole or
 * passes on an open descriptor. Both report through BASS error codes, and `out` is assigned only
 * just before BASS_OK.
 */
#include "bass/FileData.h"

#include "FileCalls.h"
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "bass.h"
#include "common/WideText.h"

namespace bass {
namespace {

// unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

int readFile(const std::string& path, uint64_t offset, uint64_t length, bool fromFile, DataSource& out) {
    // Only plain files: opening a pipe or a device could block or never end.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return BASS_ERROR_FILEOPEN;
    }
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rbe"));
    // Checked again on the open file, since the path may have come to name something else after
    // the first stat; the size used below is from this call.
    if (!file || fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode)) {
        return BASS_ERROR_FILEOPEN;
    }
    uint64_t size = uint64_t(info.st_size);
    if (offset >= size) {
        return BASS_ERROR_FILEFORM;  // nothing there to play
    }
    uint64_t count = size - offset;
    // In a 1000-byte file with offset 200, length 0 or 900 gives 800 bytes and length 500 gives
    // 500.
    if (length != 0 && length < count) {
        count = length;
    }
    if (count > maximumDataBytes) {
        return BASS_ERROR_MEM;
    }
    if (fromFile && count > longestDataInMemory) {
        // The FILE closes its own descriptor on return, so the DataSource needs a duplicate that
        // outlives it.
        int descriptor = tarvine::portable::duplicateDescriptor(fileno(file.get()));
        if (descriptor < 0) {
            return BASS_ERROR_FILEOPEN;
        }
        out = DataSource::fromFile(descriptor, offset, count);
        return BASS_OK;
    }
    if (fseeko(file.get(), off_t(offset), SEEK_SET) != 0) {
        return BASS_ERROR_FILEOPEN;
    }
    Bytes bytes(static_cast<size_t>(count));
    // A short read, as when the file shrank after fstat, fails instead of yielding partial data.
    if (std::fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        return BASS_ERROR_FILEOPEN;
    }
    out = DataSource(std::move(bytes));
    return BASS_OK;
}

}  // namespace

int loadFileData(bool memory, const void* file, uint64_t offset, uint64_t length, DWORD flags, bool fromFile,
                 DataSource& out) {
    if (!file) {
        return memory ? BASS_ERROR_ILLPARAM : BASS_ERROR_FILEOPEN;
    }
    // Allocation failures become an error code here, so neither exception reaches the caller.
    try {
        if (memory) {
            // Copied, so the caller may free its buffer at once.
            if (length == 0) {
                return BASS_ERROR_ILLPARAM;
            }
            if (length > maximumDataBytes) {
                return BASS_ERROR_MEM;
            }
            const auto* bytes = static_cast<const uint8_t*>(file);
            out = DataSource(Bytes(bytes, bytes + length));
            return BASS_OK;
        }
        std::string path = (flags & BASS_UNICODE) ? platform::utf8FromWide(static_cast<const wchar_t*>(file))
                                                  : static_cast<const char*>(file);
        return readFile(path, offset, length, fromFile, out);
    } catch (const std::bad_alloc&) {
        return BASS_ERROR_MEM;
    } catch (const std::length_error&) {
        return BASS_ERROR_MEM;
    }
}

}  // namespace bass
