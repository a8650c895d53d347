// The document objects over arbitrary main-part XML and field codes: field
// scanning, code parsing, result computation and update, form fields,
// bookmarks and hyperlinks must never crash, whatever the markup.
#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/objects/Bookmarks.h"
#include "word/objects/FieldCode.h"
#include "word/objects/FieldUpdate.h"
#include "word/objects/Fields.h"
#include "word/objects/FormFields.h"
#include "word/objects/Hyperlinks.h"

using namespace tarnwick::word;

namespace {
void run(const std::string& input);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    try {
        run(input);
    } catch (const EngineError&) {
        // Refusals as values of the object model are fine; crashes are not.
    }
    return 0;
}

namespace {
void run(const std::string& input) {
    parseFieldCode(tarnwick::text::fromUtf8(input));

    pugi::xml_document doc;
    if (!doc.load_buffer(input.data(), input.size())) return;
    PartXml part{&doc, {}};
    Bookmarks bookmarks({part});
    FieldContext ctx;
    ctx.bookmarks = &bookmarks;
    ctx.fullName = "/fuzz/doc.docx";
    ctx.now = [] { return std::time_t{0}; };
    Fields fields(part);
    for (int i = 1; i <= fields.Count(); ++i) {
        auto& f = fields.Item(i);
        computeFieldResult(f.codeText(), ctx);
        f.setLocked(false);
        updateField(f, ctx);
        f.setCodePart(0, u" TITLE ");
        fields.rescanCode(i);
    }
    FormFields forms(part);
    for (int i = 1; i <= forms.Count(); ++i)
        if (forms.DropDown(i).Valid() && forms.DropDown(i).ListEntries().Count() > 0)
            forms.DropDown(i).ListEntries().SetName(1, u"x");
    for (int i = 1; i <= bookmarks.Count(); ++i) {
        auto name = bookmarks.Name(i);
        bookmarks.Text(name);
    }
    Hyperlinks links(part, PartXml{});
    for (int i = 1; i <= links.Count(); ++i) links.Address(i);
}
}  // namespace
