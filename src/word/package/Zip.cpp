/*
 * Reads a zip's central directory into ZipEntry records, using bounds-checked little-endian reads
 * and zip64 fields, and inflates single entries with libdeflate, checking declared size and CRC.
 * ZipWriter builds a new archive by appending entries to one buffer and directory records to
 * another. Each entry is either copied raw with its directory record patched to the new offset or
 * freshly deflated. finish() appends the directory and the end record. Reading accepts zip64;
 * writing refuses anything that would need it.
 */
#include "word/package/Zip.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "base/LittleEndian.h"
#include "base/TextCompare.h"
#include "word/EngineError.h"

namespace tarnwick::word {
namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64EndSig = 0x06064b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr uint32_t kDescriptorSig = 0x08074b50;

[[noreturn]] void damaged(const std::string& why) {
    throw EngineError(kErrOpenFailed, "The document is damaged: " + why + ".");
}

// True when n bytes from at lie inside a buffer of the size. Written so that
// no sum can wrap: offsets come from the file and may be anything up to 2^64-1.
bool fits(uint64_t size, uint64_t at, uint64_t n) {
    // Example: with size 100, at 98 and n 4, at fits but 100 - 98 = 2 < 4, so false; an at of
    // 2^64-1 fails the first test before any subtraction.
    return at <= size && size - at >= n;
}

// The little-endian field at, which must lie inside the file.
template <typename T>
T rd(const std::string& b, uint64_t at) {
    // A read outside the file throws rather than touching bytes past the buffer.
    if (!fits(b.size(), at, sizeof(T))) damaged("the zip structure runs past the end of the file");
    return readLe<T>(b, at);
}
uint16_t rd16(const std::string& b, uint64_t at) {
    return rd<uint16_t>(b, at);
}
uint32_t rd32(const std::string& b, uint64_t at) {
    return rd<uint32_t>(b, at);
}
uint64_t rd64(const std::string& b, uint64_t at) {
    return rd<uint64_t>(b, at);
}

// Applies the zip64 extended information of a central record to the fields
// that carry the 0xFFFFFFFF escape.
void readZip64Extra(const std::string& extra, ZipEntry& e, bool usize, bool csize, bool offset) {
    // Walks the extra field's blocks (two-byte id, two-byte length, data); a block claiming more
    // bytes than remain ends the walk.
    size_t i = 0;
    while (fits(extra.size(), i, 4)) {
        const uint16_t id = readLe16(extra, i);
        const uint16_t len = readLe16(extra, i + 2);
        if (!fits(extra.size(), i + 4, len)) break;
        // Block id 1 holds only the escaped fields, in the order uncompressed size, compressed
        // size, offset; with only the offset escaped, its first 8 bytes are the offset.
        if (id == 1) {
            size_t p = i + 4, end = i + 4 + len;
            auto take = [&](uint64_t& field) {
                if (!fits(end, p, 8)) damaged("a zip64 field is too short");
                field = rd64(extra, p);
                p += 8;
            };
            if (usize) take(e.uncompressedSize);
            if (csize) take(e.compressedSize);
            if (offset) take(e.localHeaderOffset);
            return;
        }
        i += 4 + len;
    }
    // An escaped field with no id-1 block leaves the real value unknown.
    damaged("a zip64 entry lacks its size information");
}

// Deflate cannot expand data by more than about 1032:1; a declared size
// beyond that (plus slack for the stream's end) is a lie, refused before any
// memory is set aside for it.
constexpr uint64_t kMaxDeflateRatio = 1032;
constexpr uint64_t kRatioSlack = 64 * 1024;

// One decompressor and one compressor per thread: each is a few hundred KiB
// that every part would otherwise allocate and set up anew.
struct DeflateTools {
    libdeflate_decompressor* decompressor = nullptr;
    libdeflate_compressor* compressor = nullptr;
    int compressorLevel = -1;
    ~DeflateTools() {
        libdeflate_free_decompressor(decompressor);
        libdeflate_free_compressor(compressor);
    }
    libdeflate_decompressor* inflater() {
        if (!decompressor) decompressor = libdeflate_alloc_decompressor();
        if (!decompressor) throw EngineError(kErrOpenFailed, "The decompressor could not be started.");
        return decompressor;
    }
    // A compressor serves one level, so a different level frees and replaces it; a failed
    // allocation resets the level to -1 so the next call retries.
    libdeflate_compressor* deflater(int level) {
        if (compressorLevel != level) {
            libdeflate_free_compressor(compressor);
            compressor = libdeflate_alloc_compressor(level);
            compressorLevel = compressor ? level : -1;
        }
        if (!compressor) throw EngineError(kErrSaveFailed, "The compressor could not be started.");
        return compressor;
    }
};

DeflateTools& deflateTools() {
    // thread_local gives each thread its own pair, freed by the destructor when the thread ends.
    thread_local DeflateTools tools;
    return tools;
}

// The whole entry in one call into a buffer of exactly the declared size
// (the size bounds and the ratio check have limited it): an entry that needs
// more room is larger than declared, one that fills less is shorter.
std::string inflateData(std::string_view data, const ZipEntry& e) {
    const uint64_t declared = e.uncompressedSize;
    // Example: 10 data bytes declaring 1 GiB give 1073741824 / 1032 = 1040447, above 10 + 65536,
    // so the entry is refused before a gigabyte is allocated.
    if (declared / kMaxDeflateRatio > data.size() + kRatioSlack)
        damaged("the entry " + e.name + " cannot be decompressed (it declares more than its data can hold)");
    std::string out(static_cast<size_t>(declared), '\0');
    size_t produced = 0;
    const libdeflate_result rc = libdeflate_deflate_decompress(deflateTools().inflater(), data.data(), data.size(),
                                                               out.data(), out.size(), &produced);
    // A stream needing more room than the buffer fails here; a shorter one succeeds with a smaller
    // produced, caught on the next line.
    if (rc != LIBDEFLATE_SUCCESS) damaged("the entry " + e.name + " cannot be decompressed");
    if (produced != declared) damaged("the entry " + e.name + " has a wrong size");
    return out;
}

}  // namespace

uint32_t crc32Of(std::string_view content) {
    return libdeflate_crc32(0, content.data(), content.size());
}

DeflatedBytes deflateRaw(std::string_view content, int level) {
    libdeflate_compressor* c = deflateTools().deflater(level);
    // The bound is the worst-case output for this compressor and length, so the buffer never needs
    // to grow.
    const size_t bound = libdeflate_deflate_compress_bound(c, content.size());
    DeflatedBytes out{std::unique_ptr<char[]>(new char[bound]), 0};
    out.size = libdeflate_deflate_compress(c, content.data(), content.size(), out.buffer.get(), bound);
    // Even empty content makes a block; nothing at all means the bound was not enough.
    if (out.size == 0) throw EngineError(kErrSaveFailed, "A part could not be compressed.");
    return out;
}

ZipArchive::ZipArchive(std::string bytes) : mBytes(std::move(bytes)) {
    const std::string& b = mBytes;
    // 22 bytes is the end record alone with an empty comment.
    if (b.size() < 22) damaged("the file is too short to be a zip package");
    // The end record sits in the last 64 KiB + 22 bytes (its comment is at most 65535 bytes).
    uint64_t endPos = UINT64_MAX;
    // 65557 is 65535 + 22: the end record cannot start earlier than that before the file end.
    uint64_t lowest = b.size() > 65557 ? b.size() - 65557 : 0;
    // Scans backwards from the last possible start, so the candidate nearest the end wins; one
    // whose comment length would run past the file is passed over.
    for (uint64_t i = b.size() - 22 + 1; i-- > lowest;) {
        if (rd32(b, i) == kEndSig) {
            uint16_t commentLen = rd16(b, i + 20);
            if (i + 22 + commentLen <= b.size()) {
                endPos = i;
                break;
            }
        }
    }
    if (endPos == UINT64_MAX) damaged("the zip directory is missing (the file is truncated or not a zip package)");
    // End record fields: disk numbers at +4 and +6, entry count at +10, directory size at +12,
    // directory offset at +16, comment length at +20.
    uint64_t count = rd16(b, endPos + 10);
    uint64_t cdSize = rd32(b, endPos + 12);
    uint64_t cdOffset = rd32(b, endPos + 16);
    mComment = b.substr(endPos + 22, rd16(b, endPos + 20));
    if (rd16(b, endPos + 4) != 0 || rd16(b, endPos + 6) != 0) damaged("split zip archives are not supported");
    // Any of these at its all-ones escape sends the reader to the zip64 end record, found through
    // the 20-byte locator just before the end record; that record holds the count at +32, the size
    // at +40 and the offset at +48, hence 56 bytes.
    if (count == 0xffff || cdSize == 0xffffffff || cdOffset == 0xffffffff) {
        if (endPos < 20 || rd32(b, endPos - 20) != kZip64LocatorSig) damaged("the zip64 directory locator is missing");
        uint64_t z64 = rd64(b, endPos - 20 + 8);
        if (!fits(b.size(), z64, 56)) damaged("the zip64 directory locator points outside the file");
        if (rd32(b, z64) != kZip64EndSig) damaged("the zip64 directory record is missing");
        count = rd64(b, z64 + 32);
        cdSize = rd64(b, z64 + 40);
        cdOffset = rd64(b, z64 + 48);
    }
    if (!fits(b.size(), cdOffset, cdSize)) damaged("the zip directory lies outside the file");
    // Each directory record is at least 46 bytes, so a 460-byte directory may claim at most 460 /
    // 46 + 1 = 11 entries; a larger count is refused before reserve.
    if (count > cdSize / 46 + 1) damaged("the zip directory counts more entries than it can hold");
    mEntries.reserve(count);
    std::unordered_set<std::string> names;
    const uint64_t cdEnd = cdOffset + cdSize;  // cannot wrap: checked against the file above
    uint64_t p = cdOffset;
    for (uint64_t n = 0; n < count; ++n) {
        if (!fits(cdEnd, p, 46) || rd32(b, p) != kCentralSig) damaged("a zip directory record is broken");
        ZipEntry e;
        e.centralOffset = p;
        e.versionMadeBy = rd16(b, p + 4);
        e.versionNeeded = rd16(b, p + 6);
        e.flags = rd16(b, p + 8);
        e.method = rd16(b, p + 10);
        e.modTime = rd16(b, p + 12);
        e.modDate = rd16(b, p + 14);
        e.crc = rd32(b, p + 16);
        e.compressedSize = rd32(b, p + 20);
        e.uncompressedSize = rd32(b, p + 24);
        uint16_t nameLen = rd16(b, p + 28), extraLen = rd16(b, p + 30), commentLen = rd16(b, p + 32);
        e.internalAttributes = rd16(b, p + 36);
        e.externalAttributes = rd32(b, p + 38);
        e.localHeaderOffset = rd32(b, p + 42);
        uint64_t varLen = 46ull + nameLen + extraLen + commentLen;
        if (!fits(cdEnd, p, varLen)) damaged("a zip directory record runs past the directory");
        e.name = b.substr(p + 46, nameLen);
        e.centralExtra = b.substr(p + 46 + nameLen, extraLen);
        e.comment = b.substr(p + 46 + nameLen + extraLen, commentLen);
        e.centralSize = varLen;
        bool zu = e.uncompressedSize == 0xffffffff, zc = e.compressedSize == 0xffffffff,
             zo = e.localHeaderOffset == 0xffffffff;
        // Runs before the checks below, which need the real offset and sizes.
        if (zu || zc || zo) readZip64Extra(e.centralExtra, e, zu, zc, zo);
        if (e.flags & 1) damaged("the entry " + e.name + " is encrypted with zip encryption");
        if (e.method != 0 && e.method != 8)
            damaged("the entry " + e.name + " uses an unsupported compression method (" + std::to_string(e.method) +
                    ")");
        if (e.name.empty()) damaged("a zip entry has no name");
        // Names are compared lowercased, as Package looks them up, so "A.xml" and "a.xml" in one
        // zip are refused.
        if (!names.insert(text::lowerAscii(e.name)).second) damaged("the entry " + e.name + " occurs twice");
        uint64_t lh = e.localHeaderOffset;
        if (!fits(b.size(), lh, 30)) damaged("the local header of " + e.name + " lies outside the file");
        if (rd32(b, lh) != kLocalSig) damaged("the local header of " + e.name + " is missing");
        // The local header's own name and extra lengths (+26, +28) place the data; they may differ
        // from the directory's.
        e.dataOffset = lh + 30 + rd16(b, lh + 26) + rd16(b, lh + 28);
        if (!fits(b.size(), e.dataOffset, e.compressedSize))
            damaged("the data of " + e.name + " runs past the end of the file");
        e.rawEnd = e.dataOffset + e.compressedSize;
        if (e.flags & 8) {
            // A data descriptor follows: optional signature, CRC, sizes (8 bytes each for zip64).
            uint64_t d = e.rawEnd;
            bool sig = fits(b.size(), d, 4) && rd32(b, d) == kDescriptorSig;
            uint64_t len = (sig ? 4 : 0) + 4 + ((zu || zc) ? 16 : 8);
            // A descriptor running past the file makes the raw entry end at the file's end.
            e.rawEnd = fits(b.size(), d, len) ? d + len : b.size();
        }
        mEntries.push_back(std::move(e));
        p += varLen;
    }
}

std::string_view ZipArchive::rawEntry(size_t index) const {
    const ZipEntry& e = mEntries.at(index);
    // Covers the local header, data and any descriptor, so copyRaw reproduces the entry byte for
    // byte.
    return std::string_view(mBytes).substr(e.localHeaderOffset, e.rawEnd - e.localHeaderOffset);
}

// A declared size over bound is refused before allocation; stored entries must match their size,
// and every result must match the directory CRC.
std::string ZipArchive::inflate(size_t index, uint64_t bound) const {
    const ZipEntry& e = mEntries.at(index);
    if (e.uncompressedSize > bound)
        throw EngineError(kErrOpenFailed, "The document is damaged or too large: the part " + e.name +
                                              " would inflate beyond the engine's size limit.");
    std::string_view data = std::string_view(mBytes).substr(e.dataOffset, e.compressedSize);
    std::string out;
    if (e.method == 0) {
        if (data.size() != e.uncompressedSize) damaged("the stored entry " + e.name + " has a wrong size");
        out.assign(data);
    } else {
        out = inflateData(data, e);
    }
    if (crc32Of(out) != e.crc) damaged("the entry " + e.name + " fails its checksum");
    return out;
}

void ZipWriter::copyRaw(const ZipArchive& from, size_t index) {
    const ZipEntry& e = from.entries().at(index);
    uint64_t offset = mOut.size();
    if (offset >= 0xffffffffull)
        throw EngineError(kErrSaveFailed, "The package would need zip64, which is not written.");
    mOut.append(from.rawEntry(index));
    std::string_view central = std::string_view(from.bytes()).substr(e.centralOffset, e.centralSize);
    size_t at = mCentral.size();
    mCentral.append(central);
    // Bytes 42 to 45 of the copied record hold its offset; the all-ones escape there puts the real
    // offset in a zip64 extra that this writer does not patch.
    bool zip64Offset = e.localHeaderOffset >= 0xffffffffull ||
                       (static_cast<uint8_t>(central[42]) == 0xff && static_cast<uint8_t>(central[43]) == 0xff &&
                        static_cast<uint8_t>(central[44]) == 0xff && static_cast<uint8_t>(central[45]) == 0xff);
    if (zip64Offset) throw EngineError(kErrSaveFailed, "The package would need zip64, which is not written.");
    std::string off;
    appendLe32(off, static_cast<uint32_t>(offset));
    // Only the offset field of the copy changes; every other directory field stays as read.
    mCentral.replace(at + 42, 4, off);
    ++mCount;
}

void ZipWriter::addDeflated(const ZipEntry& like, std::string_view content, int level) {
    const DeflatedBytes deflated = deflateRaw(content, level);
    const std::string_view data = deflated.view();
    uint32_t crc = crc32Of(content);
    uint64_t offset = mOut.size();
    if (offset >= 0xffffffffull || data.size() >= 0xffffffffull || content.size() >= 0xffffffffull)
        throw EngineError(kErrSaveFailed, "The package would need zip64, which is not written.");
    // Bit 11 (UTF-8 names) is the only one kept; the data descriptor bit is cleared because CRC
    // and sizes are written in the header.
    uint16_t flags = static_cast<uint16_t>((like.flags & 0x0800) | 0x0000);  // keep only the UTF-8 name bit
    // Local header.
    appendLe32(mOut, kLocalSig);
    // Version needed 20, then flags, method 8 (deflate), times, CRC, sizes, name length and a zero
    // extra length.
    appendLe16(mOut, 20);
    appendLe16(mOut, flags);
    appendLe16(mOut, 8);
    appendLe16(mOut, like.modTime);
    appendLe16(mOut, like.modDate);
    appendLe32(mOut, crc);
    appendLe32(mOut, static_cast<uint32_t>(data.size()));
    appendLe32(mOut, static_cast<uint32_t>(content.size()));
    appendLe16(mOut, static_cast<uint16_t>(like.name.size()));
    appendLe16(mOut, 0);
    mOut += like.name;
    mOut += data;
    // Central record.
    appendLe32(mCentral, kCentralSig);
    // A zero versionMadeBy is written as 20.
    appendLe16(mCentral, like.versionMadeBy ? like.versionMadeBy : 20);
    appendLe16(mCentral, 20);
    appendLe16(mCentral, flags);
    appendLe16(mCentral, 8);
    appendLe16(mCentral, like.modTime);
    appendLe16(mCentral, like.modDate);
    appendLe32(mCentral, crc);
    appendLe32(mCentral, static_cast<uint32_t>(data.size()));
    appendLe32(mCentral, static_cast<uint32_t>(content.size()));
    appendLe16(mCentral, static_cast<uint16_t>(like.name.size()));
    appendLe16(mCentral, 0);
    appendLe16(mCentral, static_cast<uint16_t>(like.comment.size()));
    // Disk number start 0, then the internal and external attributes copied from like.
    appendLe16(mCentral, 0);
    appendLe16(mCentral, like.internalAttributes);
    appendLe32(mCentral, like.externalAttributes);
    appendLe32(mCentral, static_cast<uint32_t>(offset));
    mCentral += like.name;
    mCentral += like.comment;
    ++mCount;
}

std::string ZipWriter::finish(std::string_view comment) {
    // 0xffff is the count escape that a reader takes as zip64, so at most 0xfffe entries are
    // written.
    if (mCount > 0xfffe) throw EngineError(kErrSaveFailed, "The package has too many parts to be written.");
    uint64_t cdOffset = mOut.size();
    if (cdOffset + mCentral.size() >= 0xffffffffull)
        throw EngineError(kErrSaveFailed, "The package would need zip64, which is not written.");
    mOut += mCentral;
    appendLe32(mOut, kEndSig);
    appendLe16(mOut, 0);
    appendLe16(mOut, 0);
    appendLe16(mOut, static_cast<uint16_t>(mCount));
    appendLe16(mOut, static_cast<uint16_t>(mCount));
    appendLe32(mOut, static_cast<uint32_t>(mCentral.size()));
    appendLe32(mOut, static_cast<uint32_t>(cdOffset));
    // A comment longer than a 16-bit length allows is cut to 65535 bytes.
    std::string_view c = comment.substr(0, 0xffff);
    appendLe16(mOut, static_cast<uint16_t>(c.size()));
    mOut += c;
    // The buffer is moved out, so the writer holds nothing usable afterwards.
    return std::move(mOut);
}

}  // namespace tarnwick::word
