// The main input: a document's bytes. Opened as a package, every story and
// every place is searched and one replacement made in each, the result
// saved to memory and opened again. Nothing may crash, hang or leak; a
// refusal (EngineError) is the one acceptable way out of a damaged file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/Paths.h"
#include "model/Entry.h"
#include "run/WordConnector.h"
#include "word/Document.h"
#include "word/EngineError.h"
#include "word/Range.h"

using namespace tarnwick;

namespace {

// One private folder per fuzzing process; RAM-backed when the machine has one.
const std::filesystem::path& workFolder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            std::filesystem::exists("/dev/shm") ? "/dev/shm/fuzz-package-XXXXXX" : "/tmp/fuzz-package-XXXXXX";
        if (!mkdtemp(pattern.data())) std::abort();
        setProgramFolder(pattern);  // the error log goes here, not beside the binary
        return std::filesystem::path(pattern);
    }();
    return folder;
}

void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Entry everyPlace(const std::u16string& find, const std::u16string& replace) {
    Entry e;
    e.FindWhat = find;
    e.ReplaceWith = replace;
    e.SearchType = u"Normal Search";
    e.Body = e.Header = e.Footer = e.InsideHyperlinkAddresses = e.InsideSubDocuments = true;
    e.ShapeTextBoxes = e.InlineShapestextBoxes = e.BuiltinProperties = e.CustomProperties = true;
    e.BookmarksName = e.DropdownChoices = e.InsideFildCode = true;
    return e;
}

// Every place pass of the run on the open document.
void searchEveryPlace(WordConnector& connector, Entry& row) {
    connector.FindAndReplaceinbody(row);
    connector.FindAndReplaceHeader(row);
    connector.FindAndReplaceFooter(row);
    connector.FindAndReplaceShape(row);
    connector.FindAndReplaceInlineShapes(row);
    connector.FindAndReplaceSubdocuments(row);
    connector.FindAndReplaceHyperLink(row);
    connector.FindAndReplaceBuiltinProperties(row);
    connector.FindAndReplaceCustomProperties(row);
    connector.findReplaceBookMarkName(row);
    connector.FindAndReplaceFormDropList(row);
    connector.FindReplaceCodes(row, true);
}

void run(const std::string& input) {
    const auto path = workFolder() / "input.docx";
    writeFile(path, input);

    std::string saved;
    {
        word::Document doc(path, u"", u"");
        WordConnector connector;
        connector.setDocument(&doc);
        // A one-letter find text hits wherever there is text; "e" is the most common letter.
        Entry row = everyPlace(u"e", u"E\r\tx");
        searchEveryPlace(connector, row);
        for (int i = 1; i <= doc.SectionsCount(); ++i) doc.Sections(i);
        connector.setDocument(nullptr);
        saved = doc.serialise();
    }

    // What we wrote must open again.
    writeFile(path, saved);
    word::Document again(path, u"", u"");
    (void)again.Range().Text();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        run(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const word::EngineError&) {
        // A damaged or unsupported document is refused; that is the expected way out.
    }
    return 0;
}
