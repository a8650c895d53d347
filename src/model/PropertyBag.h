#pragma once
// The named-value bag: names with typed values (text, Boolean, 32-bit
// integer, byte block) serialised into one byte block and read back by exact
// name. Project files, the defaults file and entry records are bags.
//
// Encoding, version 1 (all integers little-endian):
//   "TWPB"            4 bytes, magic
//   version           u8  (1)
//   reserved          u8  (0)
//   count             u32 number of values
//   count times:
//     type            u8  1 text, 2 Boolean, 3 int32, 4 byte block
//     name length     u32, then the name (UTF-8)
//     value           text:    u32 length, then UTF-8 bytes
//                     Boolean: u8 0 or 1
//                     int32:   4 bytes two's complement
//                     bytes:   u32 length, then the bytes
// Nothing may follow the last value. The reader checks every length against
// the bytes that remain before it allocates, so damaged input is an error
// value, never a crash or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tarnwick {

using ByteBlock = std::vector<uint8_t>;

enum class BagErrorCode {
    None,
    Truncated,           // the input ends inside the header or a value
    BadMagic,            // not a bag
    UnsupportedVersion,  // a bag of a later version
    UnknownType,         // a type tag this version does not know
    BadLength,           // a length or count larger than the bytes that remain
    BadUtf8,             // a name or text that is not UTF-8
    BadBoolean,          // a Boolean other than 0 or 1
    DuplicateName,       // the same name twice
    TrailingBytes,       // bytes after the last value
    NotByteArray,        // a file header that does not announce a one-dimensional byte array
};

struct BagError {
    BagErrorCode code = BagErrorCode::None;
    size_t offset = 0;  // where in the input the fault was found
    explicit operator bool() const { return code != BagErrorCode::None; }
    std::string describe() const;
};

struct BagReadResult;
struct BagFieldsResult;

class PropertyBag {
public:
    enum class Type : uint8_t { Text = 1, Boolean = 2, Int32 = 3, Bytes = 4 };
    using Value = std::variant<std::u16string, bool, int32_t, ByteBlock>;
    struct Property {
        std::string name;  // UTF-8
        Value value;
    };

    static constexpr uint8_t kVersion = 1;

    // Writes a value; a name written before keeps its place and takes the new value.
    void WriteProperty(std::string_view name, Value value);
    void writeText(std::string_view name, std::u16string_view text) { WriteProperty(name, std::u16string(text)); }
    void writeBoolean(std::string_view name, bool value) { WriteProperty(name, value); }
    void writeInt32(std::string_view name, int32_t value) { WriteProperty(name, value); }
    void writeBytes(std::string_view name, ByteBlock bytes) { WriteProperty(name, std::move(bytes)); }

    // The value under exactly this name; nullptr when there is none.
    const Value* ReadProperty(std::string_view name) const;
    // The value when it is present and of that type.
    std::optional<std::u16string> readText(std::string_view name) const;
    std::optional<bool> readBoolean(std::string_view name) const;
    std::optional<int32_t> readInt32(std::string_view name) const;
    const ByteBlock* readBytes(std::string_view name) const;

    bool contains(std::string_view name) const { return ReadProperty(name) != nullptr; }
    size_t size() const { return mProperties.size(); }
    // In the order of first writing (or of the input).
    const std::vector<Property>& properties() const { return mProperties; }

    // The serialised bag. Throws std::length_error for a value longer than
    // 4 GiB - 1 bytes, which the encoding cannot hold.
    ByteBlock Contents() const;
    // Reads a serialised bag; damaged input gives an error, never an exception.
    static BagReadResult fromContents(std::span<const uint8_t> bytes);
    // The same, read in place (see BagField).
    static BagFieldsResult fieldsOf(std::span<const uint8_t> bytes);

private:
    // Appends a value under a name not yet in the bag.
    void append(std::string name, Value value);

    std::vector<Property> mProperties;
    // name -> position in mProperties, so a project of many rows is written
    // and read in linear time.
    std::unordered_map<std::string, size_t> mIndex;
};

struct BagReadResult {
    std::optional<PropertyBag> bag;  // set when error is None
    BagError error;
    bool ok() const { return !error; }
};

// A value of a bag read in place: name and data point into the input, which
// must outlive it. A project of long texts or many rows is read this way, so
// that nothing is copied but what is kept, and only once.
struct BagField {
    std::string_view name;  // UTF-8
    PropertyBag::Type type = PropertyBag::Type::Boolean;
    std::span<const uint8_t> data;  // Text (well-formed UTF-8) and Bytes
    bool boolean = false;           // Boolean
    int32_t int32 = 0;              // Int32
    std::string_view utf8() const { return {reinterpret_cast<const char*>(data.data()), data.size()}; }
};

struct BagFieldsResult {
    std::vector<BagField> fields;  // in the order of the input; empty on error
    BagError error;
    bool ok() const { return !error; }
};

// The file form of a project: a header saying that a one-dimensional byte
// array follows, with its length, then the block.
//   u16 dimensions (1), u32 length in bytes, i32 lower bound (0)
// Bytes after the block are ignored.
constexpr size_t kByteArrayHeaderSize = 10;

struct ByteArrayReadResult {
    std::span<const uint8_t> block;  // points into the input; valid when ok()
    BagError error;
    bool ok() const { return !error; }
};

ByteBlock encodeByteArrayFile(std::span<const uint8_t> block);
ByteArrayReadResult decodeByteArrayFile(std::span<const uint8_t> file);

}  // namespace tarnwick
