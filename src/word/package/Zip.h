#pragma once
// The zip layer of a package: reads a zip directory from memory and writes a
// new zip that copies untouched entries byte for byte (local header, data
// and data descriptor) and stores changed entries deflated anew.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::word {

struct ZipEntry {
    std::string name;
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;  // 0 stored, 8 deflated
    uint16_t modTime = 0;
    uint16_t modDate = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    std::string centralExtra;
    std::string comment;
    uint64_t localHeaderOffset = 0;
    uint64_t dataOffset = 0;     // start of the compressed data
    uint64_t rawEnd = 0;         // end of the entry's bytes (data descriptor included)
    uint64_t centralOffset = 0;  // the entry's central directory record
    uint64_t centralSize = 0;
};

class ZipArchive {
public:
    // Parses the directory. Throws EngineError (kErrOpenFailed) with a
    // description naming the fault.
    explicit ZipArchive(std::string bytes);

    const std::vector<ZipEntry>& entries() const { return mEntries; }
    // The entry's data inflated and checked (CRC, size, bound).
    std::string inflate(size_t index, uint64_t bound) const;
    std::string_view rawEntry(size_t index) const;  // local header through data descriptor
    const std::string& comment() const { return mComment; }
    const std::string& bytes() const { return mBytes; }

private:
    std::string mBytes;
    std::vector<ZipEntry> mEntries;
    std::string mComment;
};

// Writes a zip entry by entry.
class ZipWriter {
public:
    // Room for an archive of about that many bytes, so that appending the entries does not move it again and again.
    void reserve(size_t bytes) { mOut.reserve(bytes); }
    // Copies an entry of another archive unchanged.
    void copyRaw(const ZipArchive& from, size_t index);
    // Stores new content for an entry (deflated), keeping the given entry's
    // name, times and attributes; a default entry for a new part.
    void addDeflated(const ZipEntry& like, std::string_view content, int level);
    std::string finish(std::string_view comment);

private:
    std::string mOut;
    std::string mCentral;
    size_t mCount = 0;
};

// Deflated bytes, held in a buffer of the compressor's bound that is not
// filled with zeros first: the compressor writes it at once.
struct DeflatedBytes {
    std::unique_ptr<char[]> buffer;
    size_t size = 0;
    std::string_view view() const { return {buffer.get(), size}; }
};

// Raw deflate of content at a libdeflate level (1 fastest to 12 smallest);
// used by the writer and the benchmarks' floors.
DeflatedBytes deflateRaw(std::string_view content, int level);
uint32_t crc32Of(std::string_view content);

}  // namespace tarnwick::word
