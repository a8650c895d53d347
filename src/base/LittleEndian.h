#pragma once
// Integers stored lowest byte first, as every binary format the programs
// read and write stores them (compound files, zip archives, workbook
// records, encryption headers, the reader process's answers).
//
//   uint32_t size = readLe32(bytes, 8);  // the caller has checked that 12 bytes are there
//   appendLe16(out, 0x0809);
//
// The functions take any buffer of bytes with operator[] (std::string,
// std::vector<uint8_t>, std::span) and leave bounds to the caller, who knows
// what a short buffer means; LeReader checks them itself.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tarnwick {

template <typename T, typename Bytes>
T readLe(const Bytes& bytes, std::size_t at) {
    T value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        value = static_cast<T>(static_cast<T>(value << 8) | static_cast<std::uint8_t>(bytes[at + i]));
    return value;
}

template <typename Bytes>
std::uint16_t readLe16(const Bytes& bytes, std::size_t at) {
    return readLe<std::uint16_t>(bytes, at);
}
template <typename Bytes>
std::uint32_t readLe32(const Bytes& bytes, std::size_t at) {
    return readLe<std::uint32_t>(bytes, at);
}
template <typename Bytes>
std::uint64_t readLe64(const Bytes& bytes, std::size_t at) {
    return readLe<std::uint64_t>(bytes, at);
}

template <typename T, typename Bytes>
void appendLe(Bytes& out, T value) {
    using Byte = typename Bytes::value_type;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<Byte>(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i))));
}

template <typename Bytes>
void appendLe16(Bytes& out, std::uint16_t value) {
    appendLe(out, value);
}
template <typename Bytes>
void appendLe32(Bytes& out, std::uint32_t value) {
    appendLe(out, value);
}
template <typename Bytes>
void appendLe64(Bytes& out, std::uint64_t value) {
    appendLe(out, value);
}

// Reads a buffer from the front; every read says whether the bytes were
// there, and a failed read takes nothing.
class LeReader {
public:
    explicit LeReader(std::span<const std::uint8_t> bytes) : mBytes(bytes) {}

    template <typename T>
    bool read(T& value) {
        if (remaining() < sizeof(T)) return false;
        value = readLe<T>(mBytes, mAt);
        mAt += sizeof(T);
        return true;
    }
    // count bytes as they stand.
    bool bytes(std::size_t count, std::string& out) {
        if (remaining() < count) return false;
        out.assign(reinterpret_cast<const char*>(mBytes.data() + mAt), count);
        mAt += count;
        return true;
    }
    std::size_t remaining() const { return mBytes.size() - mAt; }

private:
    std::span<const std::uint8_t> mBytes;
    std::size_t mAt = 0;
};

}  // namespace tarnwick
