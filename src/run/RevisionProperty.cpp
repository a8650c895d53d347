#include <string>

#include "base/ErrorLog.h"
#include "run/WordConnector.h"
#include "word/Document.h"
#include "word/objects/CustomDocumentProperties.h"
#include "word/objects/PropertyText.h"
#include "word/package/Package.h"

namespace tarnwick {

namespace {

// The custom-properties part of the package, found through the package's
// relationships (nothing when the document has none).
word::PartXml customPropertiesPart(word::Document& document) {
    word::Package* package = document.package();
    if (!package) return {};
    for (const auto& rel : package->relationships("")) {
        if (rel.external || !rel.type.ends_with("/custom-properties")) continue;
        const std::string name = word::Package::resolveTarget("", rel.target);
        if (name.empty() || !package->hasPart(name)) return {};
        return word::PartXml{&document.partXml(name), [&document, name] { document.markPartChanged(name); }};
    }
    return {};
}

}  // namespace

void WordConnector::UpdateISO9001Version(const std::u16string& PropertName, double incriment) {
    auto log = RoutineLog("UpdateISO9001Version", Origin::ClassModule, "WordConnector", true);
    try {
        log.step(10);
        if (!mDocument) return;
        word::PartXml part = customPropertiesPart(*mDocument);
        if (!part) return;
        word::CustomDocumentProperties properties(std::move(part));
        const int count = properties.Count();
        for (int i = 1; i <= count; ++i) {
            log.step(20);
            if (properties.Name(i) != PropertName) continue;
            log.step(30);
            std::u16string value = properties.Value(i);
            log.step(40);
            // A value that is not a number stays as it is; writing it back
            // unchanged would only re-serialise it.
            auto number = word::proptext::parseNumber(word::proptext::trimBoth(value));
            if (!number) continue;
            log.step(50);
            const std::string sum = word::proptext::formatNumber(*number + incriment);
            properties.SetValue(i, std::u16string(sum.begin(), sum.end()));
        }
    } catch (const std::exception& e) {
        log.fail(e);
    }
}

}  // namespace tarnwick
