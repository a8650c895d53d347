/*
 * Encodes a PropertyBag as one byte block in the layout described in the header, and reads such
 * blocks back while checking every length against the bytes that remain. Contents writes the
 * properties in insertion order. fieldsOf reads in place, producing BagFields that point into the
 * input. fromContents runs fieldsOf and then copies each field into a fresh bag. Every failure is
 * reported as a BagError with the byte offset where reading stopped. encodeByteArrayFile and
 * decodeByteArrayFile add and remove the 10-byte array header that wraps a project file.
 */
#include "model/PropertyBag.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_set>

#include "base/Utf.h"

namespace tarnwick {
namespace {

constexpr uint8_t kMagic[4] = {'T', 'W', 'P', 'B'};
// Magic, version, reserved byte and u32 count make 10 bytes. fieldsOf checks the input against
// this size first, so its header reads cannot fail.
constexpr size_t kHeaderSize = 4 + 1 + 1 + 4;
// type + name length + the smallest value (a Boolean)
constexpr size_t kSmallestRecord = 1 + 4 + 1;

// Little-endian: 0x01020304 is written as 04 03 02 01.
void putU32(ByteBlock& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Throws instead of letting the cast wrap a size of 2^32 or more into a short length.
uint32_t checkedLength(size_t n) {
    if (n > std::numeric_limits<uint32_t>::max()) throw std::length_error("value too long for a property bag");
    return static_cast<uint32_t>(n);
}

void putBlock(ByteBlock& out, std::string_view bytes) {
    putU32(out, checkedLength(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// A cursor over the input that never reads past its end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> in) : mIn(in) {}
    size_t offset() const { return mPos; }
    size_t remaining() const { return mIn.size() - mPos; }

    bool u8(uint8_t& v) {
        if (remaining() < 1) return false;
        v = mIn[mPos++];
        return true;
    }
    bool u32(uint32_t& v) {
        if (remaining() < 4) return false;
        v = 0;
        // Assembles the low byte first, mirroring putU32.
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(mIn[mPos + static_cast<size_t>(i)]) << (8 * i);
        mPos += 4;
        return true;
    }
    // take does not check n. Every caller has already made sure that n fits in remaining().
    std::span<const uint8_t> take(size_t n) {
        auto s = mIn.subspan(mPos, n);
        mPos += n;
        return s;
    }

private:
    std::span<const uint8_t> mIn;
    size_t mPos = 0;
};

std::string_view asChars(std::span<const uint8_t> s) {
    return {reinterpret_cast<const char*>(s.data()), s.size()};
}

}  // namespace

// Example: code DuplicateName with offset 10 gives "Damaged data: the same name twice at byte 10".
std::string BagError::describe() const {
    const char* what = "no error";
    switch (code) {
        case BagErrorCode::None:
            break;
        case BagErrorCode::Truncated:
            what = "the data ends too early";
            break;
        case BagErrorCode::BadMagic:
            what = "not a property bag";
            break;
        case BagErrorCode::UnsupportedVersion:
            what = "property bag of an unsupported version";
            break;
        case BagErrorCode::UnknownType:
            what = "unknown value type";
            break;
        case BagErrorCode::BadLength:
            what = "length beyond the end of the data";
            break;
        case BagErrorCode::BadUtf8:
            what = "name or text is not valid UTF-8";
            break;
        case BagErrorCode::BadBoolean:
            what = "Boolean value other than 0 or 1";
            break;
        case BagErrorCode::DuplicateName:
            what = "the same name twice";
            break;
        case BagErrorCode::TrailingBytes:
            what = "unexpected bytes after the last value";
            break;
        case BagErrorCode::NotByteArray:
            what = "the file does not hold a one-dimensional byte array";
            break;
    }
    // Only None comes back without the prefix and offset.
    if (code == BagErrorCode::None) return what;
    return std::string("Damaged data: ") + what + " at byte " + std::to_string(offset);
}

void PropertyBag::append(std::string name, Value value) {
    // The position is taken before push_back, so it equals the new element's index. The name must
    // be new, since emplace leaves an existing entry untouched.
    mIndex.emplace(name, mProperties.size());
    mProperties.push_back(Property{std::move(name), std::move(value)});
}

void PropertyBag::WriteProperty(std::string_view name, Value value) {
    // Building a std::string key costs one copy per lookup. A known name keeps its position and
    // only its value changes.
    const auto it = mIndex.find(std::string(name));
    if (it != mIndex.end()) {
        mProperties[it->second].value = std::move(value);
        return;
    }
    append(std::string(name), std::move(value));
}

const PropertyBag::Value* PropertyBag::ReadProperty(std::string_view name) const {
    const auto it = mIndex.find(std::string(name));
    // The pointer aims into mProperties, so a later write that appends may reallocate the vector
    // and leave it dangling.
    return it == mIndex.end() ? nullptr : &mProperties[it->second].value;
}

std::optional<std::u16string> PropertyBag::readText(std::string_view name) const {
    const auto* v = ReadProperty(name);
    // A value of another type gives nullopt, just as a missing name does.
    if (const auto* t = v ? std::get_if<std::u16string>(v) : nullptr) return *t;
    return std::nullopt;
}

std::optional<bool> PropertyBag::readBoolean(std::string_view name) const {
    const auto* v = ReadProperty(name);
    if (const auto* b = v ? std::get_if<bool>(v) : nullptr) return *b;
    return std::nullopt;
}

std::optional<int32_t> PropertyBag::readInt32(std::string_view name) const {
    const auto* v = ReadProperty(name);
    if (const auto* i = v ? std::get_if<int32_t>(v) : nullptr) return *i;
    return std::nullopt;
}

// Returns a pointer into the bag instead of a copy, which spares copying large blocks.
const ByteBlock* PropertyBag::readBytes(std::string_view name) const {
    const auto* v = ReadProperty(name);
    return v ? std::get_if<ByteBlock>(v) : nullptr;
}

ByteBlock PropertyBag::Contents() const {
    ByteBlock out(std::begin(kMagic), std::end(kMagic));
    out.push_back(kVersion);
    out.push_back(0);
    putU32(out, checkedLength(mProperties.size()));
    for (const auto& p : mProperties) {
        // Value's alternatives are in the same order as Type's values, so variant index 0 (text)
        // becomes tag 1 and index 3 (bytes) becomes tag 4.
        const auto type = static_cast<Type>(p.value.index() + 1);
        out.push_back(static_cast<uint8_t>(type));
        putBlock(out, p.name);
        switch (type) {
            case Type::Text:
                putBlock(out, text::toUtf8(std::get<std::u16string>(p.value)));
                break;
            case Type::Boolean:
                out.push_back(std::get<bool>(p.value) ? 1 : 0);
                break;
            case Type::Int32:
                // The bits are kept as they are: -1 is written as FF FF FF FF, and fieldsOf casts
                // them back.
                putU32(out, static_cast<uint32_t>(std::get<int32_t>(p.value)));
                break;
            case Type::Bytes: {
                const auto& b = std::get<ByteBlock>(p.value);
                putU32(out, checkedLength(b.size()));
                out.insert(out.end(), b.begin(), b.end());
                break;
            }
        }
    }
    return out;
}

BagFieldsResult PropertyBag::fieldsOf(std::span<const uint8_t> bytes) {
    Reader r(bytes);
    // Every failure returns empty fields, so callers never see a partly read list.
    auto fail = [](BagErrorCode code, size_t offset) { return BagFieldsResult{{}, BagError{code, offset}}; };

    // Example: the two bytes "TW" match the start of the magic and give Truncated at 2, while "XY"
    // gives BadMagic at 0. An empty input compares zero bytes and is Truncated at 0.
    if (bytes.size() < kHeaderSize) {
        // A short input that does not even start like a bag is not a bag.
        const size_t n = std::min(bytes.size(), sizeof kMagic);
        if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), kMagic))
            return fail(BagErrorCode::BadMagic, 0);
        return fail(BagErrorCode::Truncated, bytes.size());
    }
    if (!std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) return fail(BagErrorCode::BadMagic, 0);
    // Skips the magic that was just compared. The 10-byte minimum makes the next three reads
    // succeed.
    r.take(4);
    uint8_t version = 0, reserved = 0;
    r.u8(version);
    r.u8(reserved);
    // The reserved byte is for later versions; this one writes 0 only.
    if (version != kVersion || reserved != 0)
        return fail(BagErrorCode::UnsupportedVersion, version != kVersion ? 4 : 5);
    uint32_t count = 0;
    r.u32(count);
    // Each value needs at least kSmallestRecord bytes, so a count the input
    // cannot hold is refused before anything is reserved.
    if (count > r.remaining() / kSmallestRecord) return fail(BagErrorCode::BadLength, 6);

    BagFieldsResult out;
    out.fields.reserve(count);
    // A row's record has a score of names: looking back over them is quicker
    // than hashing them. A project's own bag has one name per row.
    constexpr uint32_t kFewNames = 32;
    std::unordered_set<std::string_view> seen;
    if (count > kFewNames) seen.reserve(count);
    // The names are string_views into the input, which outlives this call. Up to kFewNames values
    // are compared linearly against the fields read so far; more than that use the hash set
    // reserved above.
    const auto isNew = [&](std::string_view name) {
        if (count > kFewNames) return seen.insert(name).second;
        return std::none_of(out.fields.begin(), out.fields.end(), [&](const BagField& f) { return f.name == name; });
    };
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = r.offset();
        uint8_t tag = 0;
        if (!r.u8(tag)) return fail(BagErrorCode::Truncated, at);
        // Only tags 1 to 4 (Text to Bytes) are accepted. Without this check the cast below and the
        // switch would meet a value they do not handle.
        if (tag < static_cast<uint8_t>(Type::Text) || tag > static_cast<uint8_t>(Type::Bytes))
            return fail(BagErrorCode::UnknownType, at);
        const size_t nameAt = r.offset();
        uint32_t nameLength = 0;
        if (!r.u32(nameLength)) return fail(BagErrorCode::Truncated, nameAt);
        // The length is compared with the remaining bytes before take, so a huge length is an
        // error and not an out-of-range view.
        if (nameLength > r.remaining()) return fail(BagErrorCode::BadLength, nameAt);
        BagField field;
        field.name = asChars(r.take(nameLength));
        field.type = static_cast<Type>(tag);
        // The offset skips the 4-byte length, so it points at the name's first byte.
        if (!text::isValidUtf8(field.name)) return fail(BagErrorCode::BadUtf8, nameAt + 4);
        if (!isNew(field.name)) return fail(BagErrorCode::DuplicateName, nameAt);

        const size_t valueAt = r.offset();
        switch (field.type) {
            case Type::Text:
            case Type::Bytes: {
                uint32_t n = 0;
                if (!r.u32(n)) return fail(BagErrorCode::Truncated, valueAt);
                if (n > r.remaining()) return fail(BagErrorCode::BadLength, valueAt);
                field.data = r.take(n);
                // Only Text is checked as UTF-8. A Bytes value may hold anything.
                if (field.type == Type::Text && !text::isValidUtf8(field.utf8()))
                    return fail(BagErrorCode::BadUtf8, valueAt + 4);
                break;
            }
            case Type::Boolean: {
                uint8_t b = 0;
                if (!r.u8(b)) return fail(BagErrorCode::Truncated, valueAt);
                if (b > 1) return fail(BagErrorCode::BadBoolean, valueAt);
                field.boolean = b == 1;
                break;
            }
            case Type::Int32: {
                uint32_t v = 0;
                if (!r.u32(v)) return fail(BagErrorCode::Truncated, valueAt);
                // Reinterprets the four bytes as two's complement, the inverse of Contents.
                field.int32 = static_cast<int32_t>(v);
                break;
            }
        }
        out.fields.push_back(field);
    }
    // Reading every counted value must consume the input exactly. Any leftover byte is reported at
    // its offset.
    if (r.remaining() != 0) return fail(BagErrorCode::TrailingBytes, r.offset());
    return out;
}

BagReadResult PropertyBag::fromContents(std::span<const uint8_t> bytes) {
    auto read = fieldsOf(bytes);
    if (!read.ok()) return BagReadResult{std::nullopt, read.error};
    PropertyBag bag;
    bag.mProperties.reserve(read.fields.size());
    // fieldsOf has already refused duplicate names, so append's precondition holds, and the input
    // order becomes the bag's order.
    for (const auto& f : read.fields) {
        Value value;
        switch (f.type) {
            case Type::Text:
                value = text::fromUtf8(f.utf8());
                break;
            case Type::Boolean:
                value = f.boolean;
                break;
            case Type::Int32:
                value = f.int32;
                break;
            case Type::Bytes:
                value = ByteBlock(f.data.begin(), f.data.end());
                break;
        }
        bag.append(std::string(f.name), std::move(value));
    }
    return BagReadResult{std::move(bag), BagError{}};
}

// Example: a 3-byte block becomes 01 00, then 03 00 00 00, then 00 00 00 00, then the 3 bytes, 13
// bytes in all.
ByteBlock encodeByteArrayFile(std::span<const uint8_t> block) {
    ByteBlock out;
    out.reserve(kByteArrayHeaderSize + block.size());
    out.push_back(1);  // one dimension
    out.push_back(0);
    putU32(out, checkedLength(block.size()));
    putU32(out, 0);  // lower bound
    out.insert(out.end(), block.begin(), block.end());
    return out;
}

ByteArrayReadResult decodeByteArrayFile(std::span<const uint8_t> file) {
    Reader r(file);
    uint8_t d0 = 0, d1 = 0;
    // Truncated reports the file's size, the point where the data ran out.
    if (!r.u8(d0) || !r.u8(d1)) return {{}, BagError{BagErrorCode::Truncated, file.size()}};
    if (d0 != 1 || d1 != 0) return {{}, BagError{BagErrorCode::NotByteArray, 0}};
    uint32_t length = 0, lowerBound = 0;
    if (!r.u32(length) || !r.u32(lowerBound)) return {{}, BagError{BagErrorCode::Truncated, file.size()}};
    // BadLength points at offset 2, where the length field starts. Any bytes after the block are
    // left unread.
    if (length > r.remaining()) return {{}, BagError{BagErrorCode::BadLength, 2}};
    return {r.take(length), BagError{}};
}

}  // namespace tarnwick
