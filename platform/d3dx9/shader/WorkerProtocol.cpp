/*
 * Packs each message into one byte string and unpacks it on the other side of the socket. Fields
 * carry no names or tags, so each encode and its decode must list the same fields in the same
 * order, and a change to one needs the same change in the other. The decoders read through
 * MessageReader, stop at the first field that does not fit, and also refuse bytes left over at the
 * end.
 */
#include "d3dx9/shader/WorkerProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform::d3dx9::worker {

MessageWriter& MessageWriter::word(uint32_t value) {
    // Copied in the machine's own byte order, which works as long as both ends run on the same
    // kind of machine.
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
}

MessageWriter& MessageWriter::text(const std::string& value) {
    // The length counts bytes and no NUL is added: "abc" takes 4 + 3 = 7 bytes, and a text may
    // itself contain NULs.
    word(uint32_t(value.size()));
    bytes_ += value;
    return *this;
}

MessageWriter& MessageWriter::words(const std::vector<uint32_t>& values) {
    word(uint32_t(values.size()));
    bytes_.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(uint32_t));
    return *this;
}

bool MessageReader::word(uint32_t& value) {
    // at_ never passes the end, so this subtraction cannot wrap below zero.
    if (bytes_.size() - at_ < sizeof value) {
        return false;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
}

bool MessageReader::text(std::string& value) {
    uint32_t size = 0;
    // The size is checked against what is left before anything is copied. On failure the length
    // word may already be consumed, so the reader is of no further use.
    if (!word(size) || bytes_.size() - at_ < size) {
        return false;
    }
    value.assign(bytes_, at_, size);
    at_ += size;
    return true;
}

bool MessageReader::words(std::vector<uint32_t>& values) {
    uint32_t count = 0;
    // Dividing the bytes left, rather than multiplying count by 4, cannot overflow where size_t is
    // 32 bits: there a count of 0x40000001 would multiply to just 4. It also bounds the resize
    // below.
    if (!word(count) || (bytes_.size() - at_) / sizeof(uint32_t) < count) {
        return false;
    }
    values.resize(count);
    if (count > 0) {  // an empty vector's data() is null, which memcpy may not be given
        std::memcpy(values.data(), bytes_.data() + at_, size_t(count) * sizeof(uint32_t));
    }
    at_ += size_t(count) * sizeof(uint32_t);
    return true;
}

std::string encode(const CompileRequest& request) {
    MessageWriter out;
    out.word(uint32_t(request.kind)).text(request.name).text(request.text).word(uint32_t(request.defines.size()));
    for (const auto& [name, definition] : request.defines) {
        out.text(name).text(definition);
    }
    out.text(request.entryPoint).text(request.profile).word(request.rowMajorMatrices ? 1 : 0);
    return out.bytes();
}

bool decode(const std::string& bytes, CompileRequest& request) {
    MessageReader in(bytes);
    uint32_t kind = 0, defines = 0, rowMajor = 0;
    if (!in.word(kind) || !in.text(request.name) || !in.text(request.text) || !in.word(defines)) {
        return false;
    }
    // CompileKind has a fixed underlying type, so any value can be cast; the range is checked in
    // the last line. A false return can leave request partly filled.
    request.kind = CompileKind(kind);
    request.defines.clear();
    // Entries are added one at a time, so an oversized count fails at the first missing entry
    // instead of reserving memory for it.
    for (uint32_t i = 0; i < defines; ++i) {
        std::pair<std::string, std::string> define;
        if (!in.text(define.first) || !in.text(define.second)) {
            return false;
        }
        request.defines.push_back(std::move(define));
    }
    if (!in.text(request.entryPoint) || !in.text(request.profile) || !in.word(rowMajor)) {
        return false;
    }
    request.rowMajorMatrices = rowMajor != 0;
    return in.atEnd() && kind >= uint32_t(CompileKind::Hlsl) && kind <= uint32_t(CompileKind::Assembly);
}

std::string encode(const CompileResult& result) {
    // bytes() refers into the temporary writer, which lives until the return value has been copied
    // from it.
    return MessageWriter().words(result.tokens).text(result.text).text(result.errors).bytes();
}

bool decode(const std::string& bytes, CompileResult& result) {
    MessageReader in(bytes);
    return in.words(result.tokens) && in.text(result.text) && in.text(result.errors) && in.atEnd();
}

std::string encode(const IncludeQuestion& question) {
    return MessageWriter().text(question.requested).text(question.includer).word(question.system ? 1 : 0).bytes();
}

bool decode(const std::string& bytes, IncludeQuestion& question) {
    MessageReader in(bytes);
    uint32_t system = 0;
    bool read = in.text(question.requested) && in.text(question.includer) && in.word(system) && in.atEnd();
    // Set even when reading failed, so question means something only if the result is true.
    question.system = system != 0;
    return read;
}

std::string encode(const IncludeAnswer& answer) {
    return MessageWriter().word(answer.found ? 1 : 0).text(answer.name).text(answer.text).text(answer.error).bytes();
}

bool decode(const std::string& bytes, IncludeAnswer& answer) {
    MessageReader in(bytes);
    uint32_t found = 0;
    bool read = in.word(found) && in.text(answer.name) && in.text(answer.text) && in.text(answer.error) && in.atEnd();
    answer.found = found != 0;
    return read;
}

}  // namespace platform::d3dx9::worker
