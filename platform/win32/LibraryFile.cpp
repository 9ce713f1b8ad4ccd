/*
 * Reads the start of a module file and answers with a verdict: error 0 lets the load go on,
 * another value refuses it with a reason. checkLibraryFile opens the file and turns away what is
 * not ELF, checkHeader then compares the header with this build, and checkSegments walks the
 * program header table. The order matters: Header and ProgramHeader have this build's layout, so
 * their fields mean something only once class and byte order match, and the table is read only
 * after its entry size and bounds have passed. Nothing is kept between calls.
 */
#include "LibraryFile.h"

#include <elf.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace platform::win32 {
namespace {

#if UINTPTR_MAX == 0xFFFFFFFFu
using Header = Elf32_Ehdr;
using ProgramHeader = Elf32_Phdr;
constexpr unsigned char ownClass = ELFCLASS32;
#else
using Header = Elf64_Ehdr;
using ProgramHeader = Elf64_Phdr;
constexpr unsigned char ownClass = ELFCLASS64;
#endif
constexpr unsigned char ownByteOrder =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

#if defined(__x86_64__)
// checkHeader names this value through machineName, so a machine added here without a case there
// appears in messages as a bare number.
constexpr uint16_t ownMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t ownMachine = EM_AARCH64;
#elif defined(__i386__)
constexpr uint16_t ownMachine = EM_386;
#elif defined(__arm__)
constexpr uint16_t ownMachine = EM_ARM;
#elif defined(__riscv)
constexpr uint16_t ownMachine = EM_RISCV;
#elif defined(__powerpc64__)
constexpr uint16_t ownMachine = EM_PPC64;
#else
constexpr uint16_t ownMachine = EM_NONE;   // unknown here: the loader judges the machine
#endif

std::string machineName(uint16_t machine) {
    switch (machine) {
        case EM_X86_64: return "x86-64";
        case EM_AARCH64: return "aarch64";
        case EM_386: return "x86 (32-bit)";
        case EM_ARM: return "arm";
        case EM_RISCV: return "riscv";
        case EM_PPC64: return "ppc64";
        case EM_PPC: return "powerpc";
        case EM_MIPS: return "mips";
        case EM_S390: return "s390";
        case EM_SPARCV9: return "sparc64";
        default: return "machine " + std::to_string(machine);
    }
}

// Reads exactly size bytes at offset; false when the file has fewer.
bool readAt(int file, uint64_t offset, void* into, size_t size) {
    // pread may return less than asked, so the loop goes on from where it stopped. On failure the
    // bytes already read stay in the buffer, which checkLibraryFile relies on to look at the start
    // of a short file.
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        ssize_t got = pread(file, bytes, size, static_cast<off_t>(offset));
        if (got <= 0) return false;
        bytes += got;
        offset += static_cast<uint64_t>(got);
        size -= static_cast<size_t>(got);
    }
    return true;
}

LibraryVerdict refuse(std::string reason) { return {ERROR_BAD_EXE_FORMAT, std::move(reason)}; }

LibraryVerdict checkHeader(const Header& header, uint64_t fileSize) {
    if (header.e_ident[EI_CLASS] != ownClass) {
        return refuse(std::string("a ") + (header.e_ident[EI_CLASS] == ELFCLASS32 ? "32" : "64") +
                      "-bit ELF file; this host is " + (ownClass == ELFCLASS32 ? "32" : "64") + "-bit");
    }
    if (header.e_ident[EI_DATA] != ownByteOrder) {
        return refuse("an ELF file of the other byte order");
    }
    if (ownMachine != EM_NONE && header.e_machine != ownMachine) {
        return refuse("built for " + machineName(header.e_machine) + "; this host runs on " + machineName(ownMachine));
    }
    // Position-independent programs are ET_DYN too and pass here; judging them is left to the
    // loader.
    if (header.e_type != ET_DYN) {
        return refuse(header.e_type == ET_EXEC ? "an ELF program, not a shared library"
                      : header.e_type == ET_REL ? "an ELF object file, not a shared library (link it with -shared)"
                                                : "an ELF file, but not a shared library");
    }
    // For example, 9 entries of 56 bytes at offset 64 end at 568, so the file needs at least 568
    // bytes. The sum can only wrap when e_phoff is close to 2^64, and the separate test of e_phoff
    // against the file size catches that.
    uint64_t tableEnd = header.e_phoff + static_cast<uint64_t>(header.e_phnum) * header.e_phentsize;
    if (header.e_phnum == 0 || header.e_phentsize != sizeof(ProgramHeader) || header.e_phoff > fileSize ||
        tableEnd > fileSize) {
        return refuse("a damaged or cut-off ELF file: its program headers are not inside its " +
                      std::to_string(fileSize) + " bytes");
    }
    return {};
}

// Finds the highest file offset that a program header of whatever type reaches and compares it
// with the real size. A segment at offset 8192 with 1280 bytes in the file needs 9472 bytes; a
// file of 9000 is refused as cut off.
LibraryVerdict checkSegments(int file, const Header& header, uint64_t fileSize) {
    uint64_t needed = 0;
    for (uint16_t i = 0; i < header.e_phnum; ++i) {
        ProgramHeader segment{};
        if (!readAt(file, header.e_phoff + static_cast<uint64_t>(i) * sizeof segment, &segment, sizeof segment)) {
            return refuse("the file cannot be read");
        }
        // With no bytes in the file, as for purely zero-filled memory, the segment's offset does
        // not matter.
        if (segment.p_filesz == 0) continue;
        uint64_t end = static_cast<uint64_t>(segment.p_offset) + segment.p_filesz;
        if (end < segment.p_offset) end = UINT64_MAX;   // wrapped: certainly outside
        if (end > needed) needed = end;
    }
    if (needed > fileSize) {
        return refuse("cut off: its segments need " + std::to_string(needed) + " bytes but the file has " +
                      std::to_string(fileSize) + " (copy or build it again)");
    }
    return {};
}

}  // namespace

LibraryVerdict checkLibraryFile(const char* path) {
    // A bare name opened here would mean a file in the working directory, perhaps not the one the
    // loader's search finds.
    if (std::strchr(path, '/') == nullptr) {
        return {};
    }
    // O_NONBLOCK lets the open of a pipe without a writer return at once, so that the file type
    // test below can refuse it. O_NOCTTY keeps a terminal from becoming the controlling one.
    int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0 && errno == ENOENT) {
        return {ERROR_FILE_NOT_FOUND, "no such file"};
    }
    if (file < 0) {
        return {};   // unreadable: the loader says why
    }
    struct stat status {};
    LibraryVerdict verdict;
    // Zeroed, because a file shorter than the header fills only part of it. The magic is compared
    // before the short read is reported: a 20-byte file with the ELF magic is "cut off", while a
    // 20-byte text is "not an ELF shared library".
    Header header{};
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        verdict = refuse("not a plain file");
    } else if (status.st_size == 0) {
        verdict = refuse("an empty file, not an ELF shared library");
    } else if (bool whole = readAt(file, 0, &header, sizeof header);
               std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
        bool windows = header.e_ident[0] == 'M' && header.e_ident[1] == 'Z';
        verdict = refuse(windows ? "a Windows DLL, not an ELF shared library: build the module for Linux"
                                 : "not an ELF shared library");
    } else if (!whole) {
        verdict = refuse("cut off inside its ELF header");
    } else {
        uint64_t size = static_cast<uint64_t>(status.st_size);
        verdict = checkHeader(header, size);
        if (verdict.error == 0) verdict = checkSegments(file, header, size);
    }
    // Every branch above ends here, so the descriptor is closed whatever the verdict.
    close(file);
    return verdict;
}

// With path "fx/a.so", the message "fx/a.so: invalid ELF header" becomes "invalid ELF header". A
// message that starts with another name, such as that of a missing dependency, stays whole.
std::string loaderReason(const char* path, const char* message) {
    if (message == nullptr) return "the system loader refused it";
    size_t length = std::strlen(path);
    if (std::strncmp(message, path, length) == 0 && std::strncmp(message + length, ": ", 2) == 0) {
        message += length + 2;
    }
    return message;
}

}  // namespace platform::win32
