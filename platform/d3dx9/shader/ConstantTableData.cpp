/*
 * Turns a list of shader constants into the bytes of a constant table and back. Offsets count from
 * the first byte, where the header sits, so the reader can take an offset of 0 for the creator,
 * target or default value as "none". Writing reserves the fixed records first and fills them in
 * once the offsets of their strings and types are known. Reading checks that a record or string
 * ends within the given size before using it, and gives up the whole table at the first check that
 * fails.
 */
#include "d3dx9/shader/ConstantTableData.h"

#include <cstring>

namespace platform::d3dx9 {

namespace {

struct TableHeader {
    uint32_t size;  // of this header
    uint32_t creator;
    uint32_t version;
    uint32_t constants;
    uint32_t constantInfo;
    uint32_t flags;
    uint32_t target;
};
struct ConstantInfo {
    uint32_t name;
    uint16_t registerSet;
    uint16_t registerIndex;
    uint16_t registerCount;
    uint16_t reserved;
    uint32_t typeInfo;
    uint32_t defaultValue;
};
struct TypeInfo {
    uint16_t parameterClass;
    uint16_t type;
    uint16_t rows;
    uint16_t columns;
    uint16_t elements;
    uint16_t structMembers;
    uint32_t structMemberInfo;
};
static_assert(sizeof(TableHeader) == 28 && sizeof(ConstantInfo) == 20 && sizeof(TypeInfo) == 16);

// At most this many constants are read from a table: more registers than any model has.
constexpr uint32_t kMaxConstants = 4096;

// Hands out offsets rather than pointers, because each growth may move the buffer.
class Writer {
public:
    // Rounds the length up to a multiple of 4 so that the next block starts aligned: 5 bytes take
    // (5 + 3) & ~3 = 8. The new bytes, padding included, are zero.
    uint32_t reserve(size_t bytes) {
        uint32_t at = uint32_t(data.size());
        data.resize(data.size() + ((bytes + 3) & ~size_t(3)), 0);
        return at;
    }
    uint32_t text(const std::string& s) {
        uint32_t at = reserve(s.size() + 1);
        std::memcpy(data.data() + at, s.c_str(), s.size() + 1);
        return at;
    }
    template <typename T> void put(uint32_t at, const T& value) { std::memcpy(data.data() + at, &value, sizeof value); }
    std::vector<unsigned char> data;
};

// Accepts a string only when its terminating zero lies within the bytes. The first test also keeps
// size - at from wrapping below zero.
bool readText(const unsigned char* bytes, size_t size, uint32_t at, std::string& out) {
    if (at >= size) {
        return false;
    }
    const void* end = std::memchr(bytes + at, 0, size - at);
    if (!end) {
        return false;
    }
    out.assign(reinterpret_cast<const char*>(bytes + at), static_cast<const unsigned char*>(end) - (bytes + at));
    return true;
}

}  // namespace

std::vector<unsigned char> writeConstantTable(const ConstantTableContents& contents) {
    Writer writer;
    const uint32_t header = writer.reserve(sizeof(TableHeader));
    // The reader steps through these records by index, so they need one unbroken run, taken before
    // any string or type is appended.
    const uint32_t infos = writer.reserve(sizeof(ConstantInfo) * contents.constants.size());
    TableHeader table{sizeof(TableHeader), 0, contents.version, uint32_t(contents.constants.size()), infos, 0, 0};
    for (size_t i = 0; i < contents.constants.size(); ++i) {
        const ShaderConstant& c = contents.constants[i];
        ConstantInfo info{};
        info.name = writer.text(c.name);
        info.registerSet = uint16_t(c.registerSet);
        info.registerIndex = uint16_t(c.registerIndex);
        info.registerCount = uint16_t(c.registerCount);
        info.typeInfo = writer.reserve(sizeof(TypeInfo));
        TypeInfo type{uint16_t(c.parameterClass), uint16_t(c.type), uint16_t(c.rows), uint16_t(c.columns),
                      uint16_t(c.elements), 0, 0};
        writer.put(info.typeInfo, type);
        if (!c.defaultValue.empty()) {
            // The reader takes registerCount * 4 floats from this offset, so the vector must have
            // that length to come back unchanged.
            info.defaultValue = writer.reserve(c.defaultValue.size() * sizeof(float));
            std::memcpy(writer.data.data() + info.defaultValue, c.defaultValue.data(),
                        c.defaultValue.size() * sizeof(float));
        }
        writer.put(uint32_t(infos + i * sizeof(ConstantInfo)), info);
    }
    table.creator = writer.text(contents.creator);
    table.target = writer.text(contents.target);
    // The header goes in last, when the offsets of creator and target are known.
    writer.put(header, table);
    return writer.data;
}

std::optional<ConstantTableContents> readConstantTable(const unsigned char* bytes, size_t size) {
    TableHeader table;
    if (size < sizeof table) {
        return std::nullopt;
    }
    std::memcpy(&table, bytes, sizeof table);
    // The end of the records is computed in 64 bits, so that a large offset cannot wrap round and
    // pass the test.
    if (table.size != sizeof table || table.constants > kMaxConstants ||
        uint64_t(table.constantInfo) + uint64_t(table.constants) * sizeof(ConstantInfo) > size) {
        return std::nullopt;
    }
    ConstantTableContents contents;
    contents.version = table.version;
    if ((table.creator && !readText(bytes, size, table.creator, contents.creator)) ||
        (table.target && !readText(bytes, size, table.target, contents.target))) {
        return std::nullopt;
    }
    for (uint32_t i = 0; i < table.constants; ++i) {
        ConstantInfo info;
        // Copied out rather than read through a cast pointer, since an offset in the table need
        // not be aligned.
        std::memcpy(&info, bytes + table.constantInfo + i * sizeof(ConstantInfo), sizeof info);
        TypeInfo type;
        if (uint64_t(info.typeInfo) + sizeof type > size) {
            return std::nullopt;
        }
        std::memcpy(&type, bytes + info.typeInfo, sizeof type);
        ShaderConstant c;
        // The raw numbers are held to the last enumerator of each enumeration before the casts
        // below.
        if (!readText(bytes, size, info.name, c.name) || info.registerSet > D3DXRS_SAMPLER ||
            type.parameterClass > D3DXPC_STRUCT || type.type > D3DXPT_UNSUPPORTED) {
            return std::nullopt;
        }
        c.registerSet = D3DXREGISTER_SET(info.registerSet);
        c.registerIndex = info.registerIndex;
        c.registerCount = info.registerCount;
        c.parameterClass = D3DXPARAMETER_CLASS(type.parameterClass);
        c.type = D3DXPARAMETER_TYPE(type.type);
        c.rows = type.rows;
        c.columns = type.columns;
        // A constant that is no array may be stored with 0 elements; it is counted as one.
        c.elements = type.elements ? type.elements : 1;
        if (info.defaultValue) {
            // The length follows from the registers, not from the type: 3 registers mean 12
            // floats, or 48 bytes.
            size_t floats = size_t(c.registerCount) * 4;
            if (uint64_t(info.defaultValue) + floats * sizeof(float) > size) {
                return std::nullopt;
            }
            c.defaultValue.resize(floats);
            std::memcpy(c.defaultValue.data(), bytes + info.defaultValue, floats * sizeof(float));
        }
        contents.constants.push_back(std::move(c));
    }
    return contents;
}

}  // namespace platform::d3dx9
