/*
 * Keeps each document's listed records as one serialized block, held in memory until a byte budget
 * would be passed and after that in a temporary file. read takes back the block that the Span
 * returned by append names. A record is written as its raw fixed-size fields in the host's byte
 * order, then four length-prefixed UTF-16 texts, and read decodes the same layout in the same
 * order. Reader checks every read against the end of the block and throws when a read would run
 * past it.
 */
#include "RecordSpool.h"

#include <cstring>
#include <stdexcept>

namespace tarnwick::cli {
namespace {

template <typename T>
void putRaw(std::string& out, T value) {
    // Copies the value's object bytes as they lie in memory, so the layout holds only for reading
    // back within this process.
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putText(std::string& out, const std::u16string& text) {
    // A 32-bit count of UTF-16 units comes first, then the units themselves: a 3-unit text takes 4
    // + 6 = 10 bytes.
    putRaw(out, static_cast<uint32_t>(text.size()));
    out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

class Reader {
public:
    explicit Reader(const std::string& bytes) : mBytes(bytes) {}
    template <typename T>
    T raw() {
        T value{};
        need(sizeof value);
        std::memcpy(&value, mBytes.data() + mAt, sizeof value);
        mAt += sizeof value;
        return value;
    }
    std::u16string text() {
        const auto units = raw<uint32_t>();
        // The bytes for the count are checked before the string is allocated, so a damaged count
        // cannot ask for more than the block holds.
        need(static_cast<size_t>(units) * sizeof(char16_t));
        std::u16string t(units, u'\0');
        std::memcpy(t.data(), mBytes.data() + mAt, t.size() * sizeof(char16_t));
        mAt += t.size() * sizeof(char16_t);
        return t;
    }

private:
    void need(size_t n) const {
        // Written as a subtraction so that mAt + n cannot wrap. mAt never passes the size, because
        // every advance is checked first.
        if (mBytes.size() - mAt < n) throw std::runtime_error("The listed replacements could not be read back");
    }
    const std::string& mBytes;
    size_t mAt = 0;
};

}  // namespace

RecordSpool::~RecordSpool() {
    if (mFile) std::fclose(mFile);
}

RecordSpool::Span RecordSpool::append(const std::vector<ReplacementRecord>& records) {
    // Sized first: a document's records are written once, with no growing copies.
    size_t size = 0;
    for (const ReplacementRecord& r : records) {
        // Each record needs its three fixed fields, one byte for notPreviewed and a 4-byte count
        // for each text: with row, place and n of 4, 1 and 4 bytes, that is 26 bytes before the
        // text units.
        size += sizeof r.row + sizeof r.place + sizeof r.n + 1 + 4 * sizeof(uint32_t);
        for (const std::u16string* t : {&r.before, &r.found, &r.replacement, &r.after})
            size += t->size() * sizeof(char16_t);
    }
    std::string bytes;
    bytes.reserve(size);
    for (const ReplacementRecord& r : records) {
        putRaw(bytes, r.row);
        putRaw(bytes, r.place);
        putRaw(bytes, r.n);
        putRaw(bytes, static_cast<uint8_t>(r.notPreviewed));
        for (const std::u16string* t : {&r.before, &r.found, &r.replacement, &r.after}) putText(bytes, *t);
    }
    Span span{0, bytes.size(), static_cast<uint32_t>(records.size()), false};
    // A document with no records takes no space anywhere. read returns an empty list for its count
    // of 0 without using the offset.
    if (bytes.empty()) return span;
    // The file is made only once, when the memory blocks would pass the budget: with a 4 MiB
    // budget and 3.5 MiB held, a 1 MiB block opens it. A failed tmpfile is not tried again.
    if (mMemoryBytes + bytes.size() > mBudget && !mFile && !mFileFailed) {
        mFile = std::tmpfile();
        mFileFailed = mFile == nullptr;
    }
    if (mFile && !mFileFailed) {
        // After a read has moved the position, the write first seeks back to the end. A seek that
        // fails is treated like a failed write.
        const bool atEnd = !mFileRead || std::fseek(mFile, 0, SEEK_END) == 0;
        mFileRead = false;
        if (atEnd && std::fwrite(bytes.data(), 1, bytes.size(), mFile) == bytes.size()) {
            // In the file, offset is the byte where the block starts, tracked in mFileEnd rather
            // than asked of the stream.
            span.offset = mFileEnd;
            mFileEnd += bytes.size();
            return span;
        }
        // What the file holds stays readable; the rest is kept in memory.
        mFileFailed = true;
    }
    // Each document's records stay a block of their own: one growing string
    // would copy all that came before every time it grows.
    span.offset = mMemory.size();
    // Once the file has failed, every later block stays in memory, even past the budget.
    span.inMemory = true;
    mMemoryBytes += bytes.size();
    mMemory.push_back(std::move(bytes));
    return span;
}

std::vector<ReplacementRecord> RecordSpool::read(const Span& span) const {
    std::vector<ReplacementRecord> records;
    if (span.count == 0) return records;
    std::string fromFile;
    if (!span.inMemory) {
        fromFile.resize(span.bytes);
        // Marks the position as moved, so that the next append seeks to the end before it writes.
        mFileRead = true;
        // Any flush, seek or short-read failure throws, rather than returning part of a document's
        // records.
        if (std::fflush(mFile) != 0 || std::fseek(mFile, static_cast<long>(span.offset), SEEK_SET) != 0 ||
            std::fread(fromFile.data(), 1, fromFile.size(), mFile) != fromFile.size())
            throw std::runtime_error("The listed replacements could not be read back");
    } else if (span.offset >= mMemory.size()) {
        throw std::runtime_error("The listed replacements could not be read back");
    }
    // For a block in memory, offset is the block's index in mMemory, not a byte position.
    Reader in(span.inMemory ? mMemory[span.offset] : fromFile);
    records.reserve(span.count);
    for (uint32_t i = 0; i < span.count; ++i) {
        ReplacementRecord r;
        r.row = in.raw<uint32_t>();
        r.place = in.raw<uint8_t>();
        r.n = in.raw<uint32_t>();
        r.notPreviewed = in.raw<uint8_t>() != 0;
        for (std::u16string* t : {&r.before, &r.found, &r.replacement, &r.after}) *t = in.text();
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace tarnwick::cli
