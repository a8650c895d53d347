#include "lists/workbook/XlsWriter.h"

#include <algorithm>
#include <bit>
#include <string>
#include <unordered_map>

#include "base/CompoundFile.h"
#include "base/LittleEndian.h"

namespace tarnwick::workbook {
namespace {

// Record numbers (BIFF8).
enum : uint16_t {
    kBOF = 0x0809,
    kEOF = 0x000A,
    kINTERFACEHDR = 0x00E1,
    kMMS = 0x00C1,
    kINTERFACEEND = 0x00E2,
    kCODEPAGE = 0x0042,
    kDSF = 0x0161,
    kTABID = 0x013D,
    kFNGROUPCOUNT = 0x009C,
    kWINDOWPROTECT = 0x0019,
    kPROTECT = 0x0012,
    kPASSWORD = 0x0013,
    kPROT4REV = 0x01AF,
    kPROT4REVPASS = 0x01BC,
    kBACKUP = 0x0040,
    kHIDEOBJ = 0x008D,
    kWINDOW1 = 0x003D,
    kDATEMODE = 0x0022,
    kPRECISION = 0x000E,
    kREFRESHALL = 0x01B7,
    kBOOKBOOL = 0x00DA,
    kFONT = 0x0031,
    kXF = 0x00E0,
    kSTYLE = 0x0293,
    kUSESELFS = 0x0160,
    kBOUNDSHEET = 0x0085,
    kCOUNTRY = 0x008C,
    kSST = 0x00FC,
    kCONTINUE = 0x003C,
    kEXTSST = 0x00FF,
    kCALCMODE = 0x000D,
    kCALCCOUNT = 0x000C,
    kREFMODE = 0x000F,
    kITERATION = 0x0011,
    kDELTA = 0x0010,
    kSAVERECALC = 0x005F,
    kPRINTHEADERS = 0x002A,
    kPRINTGRIDLINES = 0x002B,
    kGRIDSET = 0x0082,
    kGUTS = 0x0080,
    kDEFAULTROWHEIGHT = 0x0225,
    kWSBOOL = 0x0081,
    kDIMENSIONS = 0x0200,
    kLABELSST = 0x00FD,
    kBOOLERR = 0x0205,
    kNUMBER = 0x0203,
    kWINDOW2 = 0x023E,
};

constexpr size_t kMaxRecordData = 8224;
constexpr uint16_t kCellXf = 15;
constexpr size_t kLongString = 8000;  // the one cell format: general, default font

class Bytes {
public:
    std::vector<uint8_t> data;
    void u8(unsigned v) { data.push_back(static_cast<uint8_t>(v)); }
    void u16(unsigned v) { appendLe16(data, static_cast<uint16_t>(v)); }
    void u32(uint32_t v) { appendLe32(data, v); }
    void f64(double v) { appendLe64(data, std::bit_cast<uint64_t>(v)); }
    void raw(const std::vector<uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); }
};

void record(Bytes& stream, uint16_t type, const Bytes& body = {}) {
    stream.u16(type);
    stream.u16(static_cast<unsigned>(body.data.size()));
    stream.raw(body.data);
}

void record16(Bytes& stream, uint16_t type, unsigned value) {
    Bytes b;
    b.u16(value);
    record(stream, type, b);
}

bool needsHighBytes(const std::u16string& s) {
    return std::any_of(s.begin(), s.end(), [](char16_t c) { return c > 0xFF; });
}

// Characters of a string, compressed (one byte each) or not.
void putChars(Bytes& b, const std::u16string& s, size_t from, size_t count, bool high) {
    for (size_t i = from; i < from + count; ++i) {
        if (high)
            b.u16(s[i]);
        else
            b.u8(s[i]);
    }
}

// A ShortXLUnicodeString (sheet and font names).
void putShortString(Bytes& b, const std::u16string& s) {
    const bool high = needsHighBytes(s);
    b.u8(static_cast<unsigned>(s.size()));
    b.u8(high ? 1 : 0);
    putChars(b, s, 0, s.size(), high);
}

void bof(Bytes& stream, unsigned dt) {
    Bytes b;
    b.u16(0x0600);  // BIFF8
    b.u16(dt);
    b.u16(0x0DBB);  // build
    b.u16(0x07CC);  // year
    b.u32(0);       // file history
    b.u32(0x0006);  // lowest version that can read all records
    record(stream, kBOF, b);
}

void font(Bytes& stream) {
    Bytes b;
    b.u16(200);     // 10 pt
    b.u16(0);       // plain
    b.u16(0x7FFF);  // automatic colour
    b.u16(400);     // normal weight
    b.u16(0);       // no super/subscript
    b.u8(0);        // no underline
    b.u8(0);        // family
    b.u8(0);        // character set
    b.u8(0);
    putShortString(b, u"Arial");
    record(stream, kFONT, b);
}

void xf(Bytes& stream, bool style) {
    Bytes b;
    b.u16(0);                        // font 0
    b.u16(0);                        // format "General"
    b.u16(style ? 0xFFF5 : 0x0001);  // style XF (parent 0xFFF) or locked cell XF (parent 0)
    b.u8(0x20);                      // bottom-aligned
    b.u8(0);                         // no rotation
    b.u8(0);                         // no indent
    b.u8(style ? 0xF4 : 0x00);       // attribute groups
    b.u32(0);                        // no borders
    b.u32(0);
    b.u16(0x20C0);  // pattern colours: automatic
    record(stream, kXF, b);
}

struct SstPlan {
    std::vector<std::u16string> strings;  // unique, in order of first use
    std::unordered_map<std::u16string, uint32_t> index;
    uint32_t total = 0;  // text cells
};

struct BucketPos {
    size_t payload;
    size_t offset;
};

// SST and CONTINUE payloads; a string never starts without room for its
// header and one character, and a string continued in a CONTINUE record
// repeats its option byte there.
std::vector<Bytes> sstPayloads(const SstPlan& plan, uint16_t perBucket, std::vector<BucketPos>& buckets) {
    std::vector<Bytes> payloads(1);
    payloads[0].u32(plan.total);
    payloads[0].u32(static_cast<uint32_t>(plan.strings.size()));
    for (size_t k = 0; k < plan.strings.size(); ++k) {
        const auto& s = plan.strings[k];
        // Long strings are written uncompressed: FreeXL fails on a compressed
        // string that runs over more than one CONTINUE record.
        const bool high = needsHighBytes(s) || s.size() > kLongString;
        const size_t charBytes = high ? 2 : 1;
        // A string too long for any one record starts a record of its own:
        // FreeXL misreads such a string when it begins inside a record.
        const bool spansRecords = 3 + s.size() * charBytes > kMaxRecordData;
        if (payloads.back().data.size() + 3 + charBytes > kMaxRecordData ||
            (spansRecords && payloads.size() > 1 && !payloads.back().data.empty()) ||
            (spansRecords && payloads.size() == 1 && payloads.back().data.size() > 8))
            payloads.emplace_back();
        if (k % perBucket == 0) buckets.push_back({payloads.size() - 1, payloads.back().data.size()});
        payloads.back().u16(static_cast<unsigned>(s.size()));
        payloads.back().u8(high ? 1 : 0);
        size_t i = 0;
        while (i < s.size()) {
            const size_t room = (kMaxRecordData - payloads.back().data.size()) / charBytes;
            if (room == 0) {
                payloads.emplace_back();
                payloads.back().u8(high ? 1 : 0);
                continue;
            }
            const size_t take = std::min(room, s.size() - i);
            putChars(payloads.back(), s, i, take, high);
            i += take;
        }
    }
    return payloads;
}

void writeSst(Bytes& stream, const SstPlan& plan) {
    const size_t unique = plan.strings.size();
    const uint16_t perBucket = static_cast<uint16_t>(std::max<size_t>(8, (unique + 127) / 128));
    std::vector<BucketPos> buckets;
    const auto payloads = sstPayloads(plan, perBucket, buckets);

    std::vector<size_t> payloadStart;  // stream position of each record header
    for (size_t p = 0; p < payloads.size(); ++p) {
        payloadStart.push_back(stream.data.size());
        record(stream, p == 0 ? kSST : kCONTINUE, payloads[p]);
    }
    Bytes ext;
    ext.u16(perBucket);
    for (const auto& bucket : buckets) {
        ext.u32(static_cast<uint32_t>(payloadStart[bucket.payload] + 4 + bucket.offset));
        ext.u16(static_cast<unsigned>(4 + bucket.offset));
        ext.u16(0);
    }
    record(stream, kEXTSST, ext);
}

void cellHeader(Bytes& b, uint32_t row, uint32_t column) {
    b.u16(row - 1);
    b.u16(column - 1);
    b.u16(kCellXf);
}

}  // namespace

std::optional<WorkbookError> encodeBiff8(const Sheet& sheet, std::vector<uint8_t>& out) {
    if (sheet.usedRows() > kXlsMaxRows)
        return WorkbookError{kErrWorkbook, "The list has more rows than an Excel 97-2003 workbook can hold (65,536)"};
    if (sheet.usedColumns() > kXlsMaxColumns)
        return WorkbookError{kErrWorkbook, "The table has more columns than an Excel 97-2003 workbook can hold (256)"};

    SstPlan sst;
    for (const auto& [row, cells] : sheet.rows()) {
        for (const auto& [column, value] : cells) {
            if (value.type != CellType::Text || value.text.empty()) continue;
            if (value.text.size() > kXlsMaxTextLength)
                return WorkbookError{kErrWorkbook,
                                     "A text is longer than a workbook cell can hold (32,767 characters)"};
            ++sst.total;
            if (sst.index.emplace(value.text, static_cast<uint32_t>(sst.strings.size())).second)
                sst.strings.push_back(value.text);
        }
    }

    // Strings that run over several records go last: FreeXL loses its
    // place in the table after such a string.
    std::stable_partition(sst.strings.begin(), sst.strings.end(),
                          [](const std::u16string& t) { return t.size() <= kLongString / 2; });
    for (uint32_t i = 0; i < sst.strings.size(); ++i) sst.index[sst.strings[i]] = i;

    Bytes g;
    bof(g, 0x0005);
    record16(g, kINTERFACEHDR, 0x04B0);
    record16(g, kMMS, 0);
    record(g, kINTERFACEEND);
    record16(g, kCODEPAGE, 1200);  // texts are Unicode
    record16(g, kDSF, 0);
    record16(g, kTABID, 1);
    record16(g, kFNGROUPCOUNT, 14);
    record16(g, kWINDOWPROTECT, 0);
    record16(g, kPROTECT, 0);
    record16(g, kPASSWORD, 0);
    record16(g, kPROT4REV, 0);
    record16(g, kPROT4REVPASS, 0);
    record16(g, kBACKUP, 0);
    record16(g, kHIDEOBJ, 0);
    {
        Bytes b;
        b.u16(0x0168);  // window position and size in twips
        b.u16(0x001E);
        b.u16(0x4B00);
        b.u16(0x2D00);
        b.u16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
        b.u16(0);       // active sheet
        b.u16(0);       // first visible tab
        b.u16(1);       // selected sheets
        b.u16(0x0258);  // tab bar width
        record(g, kWINDOW1, b);
    }
    record16(g, kDATEMODE, 0);
    record16(g, kPRECISION, 1);
    record16(g, kREFRESHALL, 0);
    record16(g, kBOOKBOOL, 0);
    for (int i = 0; i < 4; ++i) font(g);
    for (int i = 0; i < 15; ++i) xf(g, true);
    xf(g, false);
    {
        Bytes b;
        b.u16(0x8000);  // built-in style of XF 0
        b.u8(0);        // "Normal"
        b.u8(0xFF);
        record(g, kSTYLE, b);
    }
    record16(g, kUSESELFS, 1);
    const size_t boundSheetPos = g.data.size() + 4;  // lbPlyPos, patched below
    {
        Bytes b;
        b.u32(0);
        b.u8(0);  // visible
        b.u8(0);  // worksheet
        putShortString(b, u"Sheet1");
        record(g, kBOUNDSHEET, b);
    }
    {
        Bytes b;
        b.u16(1);
        b.u16(1);
        record(g, kCOUNTRY, b);
    }
    writeSst(g, sst);
    record(g, kEOF);

    const auto sheetPos = static_cast<uint32_t>(g.data.size());
    for (int i = 0; i < 4; ++i)
        g.data[boundSheetPos + static_cast<size_t>(i)] = static_cast<uint8_t>(sheetPos >> (8 * i));

    bof(g, 0x0010);
    record16(g, kCALCMODE, 1);
    record16(g, kCALCCOUNT, 100);
    record16(g, kREFMODE, 1);
    record16(g, kITERATION, 0);
    {
        Bytes b;
        b.f64(0.001);
        record(g, kDELTA, b);
    }
    record16(g, kSAVERECALC, 1);
    record16(g, kPRINTHEADERS, 0);
    record16(g, kPRINTGRIDLINES, 0);
    record16(g, kGRIDSET, 1);
    {
        Bytes b;
        b.u32(0);
        b.u32(0);
        record(g, kGUTS, b);
    }
    {
        Bytes b;
        b.u16(0);
        b.u16(0x00FF);
        record(g, kDEFAULTROWHEIGHT, b);
    }
    record16(g, kWSBOOL, 0x04C1);
    {
        Bytes b;
        b.u32(0);
        b.u32(sheet.usedRows());
        b.u16(0);
        b.u16(sheet.usedColumns());
        b.u16(0);
        record(g, kDIMENSIONS, b);
    }
    for (const auto& [row, cells] : sheet.rows()) {
        for (const auto& [column, value] : cells) {
            Bytes b;
            cellHeader(b, row, column);
            switch (value.type) {
                case CellType::Empty:
                    continue;
                case CellType::Text:
                    if (value.text.empty()) continue;  // an empty text leaves the cell empty
                    b.u32(sst.index.at(value.text));
                    record(g, kLABELSST, b);
                    break;
                case CellType::Logical:
                    b.u8(value.logical ? 1 : 0);
                    b.u8(0);  // a Boolean, not an error
                    record(g, kBOOLERR, b);
                    break;
                case CellType::Number:
                    b.f64(value.number);
                    record(g, kNUMBER, b);
                    break;
            }
        }
    }
    {
        Bytes b;
        b.u16(0x06B6);  // grid lines, headers, zeros, default header colour, outline symbols, selected, paged
        b.u16(0);       // top row
        b.u16(0);       // left column
        b.u32(0x40);    // header colour: automatic
        b.u16(0);
        b.u16(0);
        b.u32(0);
        record(g, kWINDOW2, b);
    }
    record(g, kEOF);
    out = std::move(g.data);
    return std::nullopt;
}

std::optional<WorkbookError> encodeXls(const Sheet& sheet, std::vector<uint8_t>& file) {
    std::vector<uint8_t> stream;
    if (auto err = encodeBiff8(sheet, stream)) return err;
    std::string container;
    if (auto err = writeCompoundFile({{{"Workbook"}, false, std::string(stream.begin(), stream.end())}}, container)) {
        if (err->kind == CompoundError::Kind::NoLibrary) return WorkbookError{kErrWorkbook, err->description};
        return WorkbookError{kErrWorkbook, "The workbook container could not be built"};
    }
    file.assign(container.begin(), container.end());
    return std::nullopt;
}

}  // namespace tarnwick::workbook
