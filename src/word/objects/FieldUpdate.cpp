/*
 * Computes the result text of a field from its code and writes it into the document's XML.
 * computeFieldResult parses the code and resolves a value from the FieldContext. The sources are
 * built-in and custom properties, document variables in settings, bookmarks, the file name and a
 * clock. It then applies the \@, \# and \* switches in that order. updateField calls it for a
 * field that may be updated and replaces the old result runs with one new run. If no result comes
 * back, or the existing runs have another shape, it sets w:dirty on the field instead.
 */
#include "word/objects/FieldUpdate.h"

#include <unicode/uchar.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "base/TextCompare.h"
#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/objects/Bookmarks.h"
#include "word/objects/BuiltInDocumentProperties.h"
#include "word/objects/CustomDocumentProperties.h"
#include "word/objects/FieldCode.h"
#include "word/objects/FieldPictures.h"
#include "word/objects/Fields.h"
#include "word/objects/PropertyText.h"
#include "word/xml/Glyphs.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

using xml::Ns;

// These texts are given as the field result, so the message appears in the document instead of a
// value.
constexpr char16_t kUnknownProperty[] = u"Error! Unknown document property name.";
constexpr char16_t kNoReference[] = u"Error! Reference source not found.";
constexpr char16_t kNoVariable[] = u"Error! No document variable supplied.";

// DOCPROPERTY's names for the built-in properties -> BuiltInDocumentProperties index.
struct Category {
    const char16_t* name;
    int index;
};
// Each index is the one BuiltInDocumentProperties::Value and SetValue take; computeFieldResult
// treats 10, 11 and 12 as dates.
constexpr std::array<Category, 25> kCategories = {{
    {u"AUTHOR", 3},
    {u"BYTES", 22},
    {u"CATEGORY", 18},
    {u"CHARACTERS", 16},
    {u"CHARACTERSWITHSPACES", 30},
    {u"COMMENTS", 5},
    {u"COMPANY", 21},
    {u"CREATETIME", 11},
    {u"HYPERLINKBASE", 29},
    {u"KEYWORDS", 4},
    {u"LASTPRINTED", 10},
    {u"LASTSAVEDBY", 7},
    {u"LASTSAVEDTIME", 12},
    {u"LINES", 23},
    {u"MANAGER", 20},
    {u"NAMEOFAPPLICATION", 9},
    {u"PAGES", 14},
    {u"PARAGRAPHS", 24},
    {u"REVISIONNUMBER", 8},
    {u"SECURITY", 17},
    {u"SUBJECT", 2},
    {u"TEMPLATE", 6},
    {u"TITLE", 1},
    {u"TOTALEDITINGTIME", 13},
    {u"WORDS", 15},
}};

// An unknown format, such as MERGEFORMAT, leaves the text as it is. Caps raises a letter only at
// the start or after a space, tab or hyphen: o'neil-smith becomes O'neil-Smith.
std::u16string applyCase(std::u16string s, std::u16string_view format) {
    if (text::equalsIgnoringCase(format, u"Upper")) {
        for (auto& c : s) c = static_cast<char16_t>(u_toupper(c));
    } else if (text::equalsIgnoringCase(format, u"Lower")) {
        for (auto& c : s) c = static_cast<char16_t>(u_tolower(c));
    } else if (text::equalsIgnoringCase(format, u"FirstCap")) {
        for (auto& c : s)
            if (u_isalpha(c)) {
                c = static_cast<char16_t>(u_toupper(c));
                break;
            }
    } else if (text::equalsIgnoringCase(format, u"Caps")) {
        bool start = true;
        for (auto& c : s) {
            if (u_isalpha(c)) {
                if (start) c = static_cast<char16_t>(u_toupper(c));
                start = false;
            } else {
                start = c == u' ' || c == u'\t' || c == u'-';
            }
        }
    }
    return s;
}

std::optional<std::time_t> dateOf(std::u16string_view value) {
    return proptext::parseDateText(value);
}

std::optional<std::u16string> docVariable(const PartXml& settings, std::u16string_view name) {
    // With no docVars element the loop sees no children and the lookup gives nullopt. Otherwise
    // the first w:docVar whose name matches, case ignored, wins.
    auto vars = xml::child(settings.root(), Ns::W, "docVars");
    for (auto v = vars.first_child(); v; v = v.next_sibling())
        if (xml::is(v, Ns::W, "docVar") &&
            text::equalsIgnoringCase(text::fromUtf8(xml::attr(v, Ns::W, "name").value()), name))
            return text::fromUtf8(xml::attr(v, Ns::W, "val").value());
    return std::nullopt;
}

// Elements a computed result may replace: plain text runs and proofing marks.
bool replaceableResult(pugi::xml_node n) {
    // Text nodes pass; comments and other non-element nodes stop the replacement.
    if (n.type() != pugi::node_element) return n.type() == pugi::node_pcdata;  // white space between runs
    if (xml::is(n, Ns::W, "proofErr")) return true;
    if (!xml::is(n, Ns::W, "r")) return false;
    // A run passes only if each child element is in the main namespace and one of the listed
    // text-like kinds. A run holding field characters, drawings or any other content therefore
    // blocks the rewrite.
    for (auto c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        auto l = xml::localName(c);
        if (xml::nsOf(c) != Ns::W) return false;
        if (l != "rPr" && l != "t" && l != "tab" && l != "br" && l != "cr" && l != "lastRenderedPageBreak" &&
            l != "noBreakHyphen" && l != "softHyphen")
            return false;
    }
    return true;
}

// The text of the result runs from `from` up to `to`, as the story shows it.
std::u16string runsText(pugi::xml_node from, pugi::xml_node to) {
    xml::TagNames names(xml::wordPrefix(from));
    std::u16string s;
    // A null `to` reads through the last sibling. Hidden runs are skipped, so the comparison with
    // a computed result uses only the visible text.
    for (auto n = from; n && n != to; n = n.next_sibling()) {
        if (names.tag(n) != xml::Tag::R || xml::isHiddenRun(n, names)) continue;
        for (auto c = n.first_child(); c; c = c.next_sibling()) {
            xml::Tag t = names.tag(c);
            if (t == xml::Tag::T)
                s += text::fromUtf8(c.text().get());
            else if (auto glyph = xml::glyphOf(c, t, names))
                s += *glyph;
        }
    }
    return s;
}

// Fills a new run with the text, control characters as their elements; a
// result stays inside its paragraph, so paragraph marks become line breaks.
void fillRun(pugi::xml_node run, std::u16string_view value, const xml::TagNames& names) {
    std::u16string chunk;
    auto flush = [&] {
        if (chunk.empty()) return;
        xml::setPreservedText(run.append_child(names.q("t").c_str()), text::toUtf8(chunk));
        chunk.clear();
    };
    for (char16_t c : value) {
        // Example: "a\rb" becomes a t holding a, the element for a vertical tab, then a t holding
        // b. Pending text is flushed before each element so the order is kept.
        auto element = xml::elementOf(c == u'\r' || c == u'\n' ? u'\v' : c);
        if (element) {
            flush();
            xml::insertGlyphElement(run, pugi::xml_node(), *element, names);
        } else if (c >= 0x20) {
            chunk.push_back(c);
        }  // nothing else of the control range can be stored
    }
    flush();
}

// rPr: the run properties to give the new run (may sit in a detached copy).
pugi::xml_node newResultRun(pugi::xml_node parent, pugi::xml_node before, pugi::xml_node rPr,
                            std::u16string_view value) {
    // The new run uses the prefix the parent already binds to the main namespace, falling back to
    // "w:".
    std::string w = xml::prefixFor(parent, Ns::W, "w:");
    auto run = before ? parent.insert_child_before((w + "r").c_str(), before) : parent.append_child((w + "r").c_str());
    // rPr is copied before any text so it stays the run's first child.
    if (rPr) run.append_copy(rPr);
    fillRun(run, value, xml::TagNames(w));
    return run;
}

bool markDirty(pugi::xml_node begin) {
    auto a = xml::attr(begin, Ns::W, "dirty");
    // A dirty flag that is already on gives false, so the caller reports Unchanged rather than
    // MarkedDirty.
    if (a && xml::onOffValue(a.value())) return false;
    if (a)
        a.set_value("true");
    else
        begin.append_attribute((xml::prefixFor(begin, Ns::W, "w:") + "dirty").c_str()) = "true";
    return true;
}

void clearDirty(pugi::xml_node begin) {
    if (auto a = xml::attr(begin, Ns::W, "dirty")) begin.remove_attribute(a);
}

UpdateOutcome dirty(pugi::xml_node begin) {
    return markDirty(begin) ? UpdateOutcome::MarkedDirty : UpdateOutcome::Unchanged;
}

}  // namespace

std::optional<std::u16string> computeFieldResult(std::u16string_view code, FieldContext& ctx) {
    auto parsed = parseFieldCode(code);
    int type = fieldTypeOf(parsed.keyword.text);
    std::vector<FieldToken> args = parsed.arguments;
    // An unknown keyword that names an existing bookmark is read as REF, with that name as the
    // first argument: MyMark acts like REF MyMark.
    if (type == wdFieldUnknown && ctx.bookmarks && ctx.bookmarks->Exists(parsed.keyword.text)) {
        type = wdFieldRef;
        args.insert(args.begin(), parsed.keyword);
    }
    const FieldSwitch* datePicture = parsed.findSwitch(u"\\@");
    std::optional<std::u16string> result;
    bool isDate = false;
    std::optional<std::time_t> when;

    // A read that throws EngineError counts as no value.
    auto builtIn = [&](int index) -> std::optional<std::u16string> {
        if (!ctx.builtIn) return std::nullopt;
        try {
            return ctx.builtIn->Value(index);
        } catch (const EngineError&) {
            return std::nullopt;
        }
    };
    // With an argument, the field sets the property and shows that argument. TITLE "Draft" stores
    // Draft as the title and shows Draft. A failed set gives no result.
    auto setOrRead = [&](int index) -> std::optional<std::u16string> {
        if (!args.empty() && ctx.builtIn) {
            // AUTHOR "name" and its kind set the property as Word does on update.
            try {
                ctx.builtIn->SetValue(index, args.front().text);
            } catch (const EngineError&) {
                return std::nullopt;
            }
            return args.front().text;
        }
        return builtIn(index);
    };

    switch (type) {
        case wdFieldDocProperty: {
            if (args.empty()) return std::u16string(kUnknownProperty);
            std::u16string name = args.front().text;
            int index = 0;
            // Category names are searched first, so DOCPROPERTY Title reads the built-in title
            // even when a custom property has the same name.
            for (const auto& c : kCategories)
                if (text::equalsIgnoringCase(c.name, name)) index = c.index;
            // A category match with no built-in collection, or a failed read, gives the
            // unknown-property text.
            if (index) {
                result = builtIn(index);
                if (!result) return std::u16string(kUnknownProperty);
                isDate = index == 10 || index == 11 || index == 12;
            } else if (ctx.custom && ctx.custom->IndexOf(name)) {
                result = ctx.custom->Value(ctx.custom->IndexOf(name));
            } else if (ctx.builtIn && ctx.builtIn->IndexOf(name)) {
                int i = ctx.builtIn->IndexOf(name);
                result = builtIn(i);
                if (!result) return std::u16string(kUnknownProperty);
                isDate = ctx.builtIn->PropertyType(i) == BuiltInDocumentProperties::Type::Date;
            } else {
                return std::u16string(kUnknownProperty);
            }
            // A \@ picture reformats a property value only when that value parses as a date;
            // otherwise the text is kept.
            if (datePicture && datePicture->argument) {
                if (auto t = dateOf(*result)) {
                    isDate = true;
                    when = t;
                }
            }
            break;
        }
        case wdFieldDocVariable: {
            if (args.empty()) return std::u16string(kNoVariable);
            auto v = docVariable(ctx.settings, args.front().text);
            // A missing variable makes the error text the result instead of returning early.
            result = v ? *v : std::u16string(kNoVariable);
            break;
        }
        case wdFieldFileName:
            // \p gives the full path; otherwise only the file name.
            if (parsed.findSwitch(u"\\p"))
                result = text::fromUtf8(ctx.fullName.string());
            else
                result = text::fromUtf8(ctx.fullName.filename().string());
            break;
        case wdFieldAuthor:
            result = setOrRead(3);
            break;
        case wdFieldTitle:
            result = setOrRead(1);
            break;
        case wdFieldSubject:
            result = setOrRead(2);
            break;
        case wdFieldKeyWord:
            result = setOrRead(4);
            break;
        case wdFieldComments:
            result = setOrRead(5);
            break;
        case wdFieldRef: {
            if (args.empty() || !ctx.bookmarks) return std::u16string(kNoReference);
            auto t = ctx.bookmarks->Text(args.front().text);
            if (!t) return std::u16string(kNoReference);
            while (!t->empty() && t->back() == u'\r') t->pop_back();
            if (t->find(u'\r') != std::u16string::npos) return std::nullopt;  // several paragraphs
            result = *t;
            break;
        }
        case wdFieldDate:
        case wdFieldTime: {
            // Without a clock there is no result, and updateField marks the field dirty.
            if (!ctx.now) return std::nullopt;
            when = ctx.now();
            isDate = true;
            // With no \@ argument the default picture's text is returned at once, so \# and \*
            // switches are not applied to it.
            if (!datePicture || !datePicture->argument)
                return formatDateTime(*when, type == wdFieldDate ? u"M/d/yyyy" : u"h:mm AM/PM");
            break;
        }
        case wdFieldCreateDate:
        case wdFieldSaveDate: {
            // Indices 11 and 12 are the CREATETIME and LASTSAVEDTIME categories. A value that does
            // not parse as a date gives no result.
            auto v = builtIn(type == wdFieldCreateDate ? 11 : 12);
            if (!v) return std::nullopt;
            when = dateOf(*v);
            if (!when) return std::nullopt;
            isDate = true;
            if (!datePicture || !datePicture->argument) result = formatDateTime(*when, u"M/d/yyyy h:mm:ss AM/PM");
            break;
        }
        default:
            // A field type not handled here gives no result, so updateField marks it dirty.
            return std::nullopt;
    }
    // The date picture replaces any text set earlier, using the parsed time.
    if (isDate && when && datePicture && datePicture->argument)
        result = formatDateTime(*when, datePicture->argument->text);
    if (!result) return std::nullopt;
    if (const auto* numeric = parsed.findSwitch(u"\\#"); numeric && numeric->argument)
        if (auto n = proptext::parseNumber(*result)) result = formatNumberPicture(*n, numeric->argument->text);
    for (const auto& sw : parsed.switches)
        if (sw.name == u"\\*" && sw.argument) result = applyCase(*result, sw.argument->text);
    return result;
}

UpdateOutcome updateField(Field& field, FieldContext& ctx) {
    // Hyperlink elements, HYPERLINK fields and form fields are returned untouched, never marked
    // dirty.
    if (field.encoding() == Field::Encoding::HyperlinkElement) return UpdateOutcome::Unchanged;
    int type = field.Type();
    if (type == wdFieldHyperlink || type == wdFieldFormTextInput || type == wdFieldFormCheckBox ||
        type == wdFieldFormDropDown)
        return UpdateOutcome::Unchanged;
    if (field.Locked()) return UpdateOutcome::Unchanged;
    auto parts = field.codeParts();
    // A code built from several parts holds nested fields that are not resolved here, so the field
    // is only marked dirty.
    if (parts.size() > 1) return dirty(field.begin());  // a code built from nested fields
    auto result = computeFieldResult(parts.front(), ctx);
    if (!result) return dirty(field.begin());

    if (field.encoding() == Field::Encoding::Simple) {
        // For a simple field the begin node itself holds the result runs, and every child must be
        // replaceable.
        auto simple = field.begin();
        for (auto c = simple.first_child(); c; c = c.next_sibling())
            if (!replaceableResult(c)) return dirty(simple);
        // When the text already matches, the runs stay as they are and only a dirty flag is
        // cleared. A simple field with no children always gets a new run, even for an empty
        // result.
        if (runsText(simple.first_child(), {}) == *result && simple.first_child()) {
            if (!xml::attr(simple, Ns::W, "dirty")) return UpdateOutcome::Unchanged;
            clearDirty(simple);
            return UpdateOutcome::Computed;
        }
        // The first run's rPr is copied into a detached document because removing the children
        // below destroys the original.
        pugi::xml_document keep;
        if (auto firstRun = xml::child(simple, Ns::W, "r"))
            if (auto rPr = xml::child(firstRun, Ns::W, "rPr")) keep.append_copy(rPr);
        while (simple.first_child()) simple.remove_child(simple.first_child());
        newResultRun(simple, {}, keep.first_child(), *result);
        clearDirty(simple);
        return UpdateOutcome::Computed;
    }

    auto begin = field.begin();
    auto beginRun = begin.parent();
    auto endRun = field.end().parent();
    // The end character must open its run, so that the result can go before it.
    auto firstOwn = [](pugi::xml_node run) {
        for (auto c = run.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element && !xml::is(c, Ns::W, "rPr")) return c;
        return pugi::xml_node();
    };
    // Example: if a run holds text and then the end fldChar, or begin and end share one run, the
    // result cannot go in front of the end, so the field is only marked dirty.
    if (firstOwn(endRun) != field.end() || endRun == beginRun) return dirty(begin);
    // Without a separator, a run with a separate fldChar and the begin run's rPr is added before
    // the end run, followed by the result run.
    if (!field.separate()) {
        auto parent = endRun.parent();
        std::string w = xml::prefixFor(parent, Ns::W, "w:");
        auto sepRun = parent.insert_child_before((w + "r").c_str(), endRun);
        if (auto rPr = xml::child(beginRun, Ns::W, "rPr")) sepRun.append_copy(rPr);
        sepRun.append_child((w + "fldChar").c_str()).append_attribute((w + "fldCharType").c_str()) = "separate";
        newResultRun(parent, endRun, xml::child(beginRun, Ns::W, "rPr"), *result);
        clearDirty(begin);
        return UpdateOutcome::Computed;
    }
    auto sepRun = field.separate().parent();
    // The separator and end runs must be siblings, so that everything between them is the old
    // result.
    if (sepRun.parent() != endRun.parent() || sepRun == endRun) return dirty(begin);
    // The separator must close its run.
    pugi::xml_node lastOwn;
    for (auto c = sepRun.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) lastOwn = c;
    if (lastOwn != field.separate()) return dirty(begin);
    // Reaching a null sibling means the end run does not follow the separator; a run with other
    // content also stops the update.
    for (auto n = sepRun.next_sibling(); n != endRun; n = n.next_sibling())
        if (!n || !replaceableResult(n)) return dirty(begin);
    if (runsText(sepRun.next_sibling(), endRun) == *result) {
        if (!xml::attr(begin, Ns::W, "dirty")) return UpdateOutcome::Unchanged;
        clearDirty(begin);
        return UpdateOutcome::Computed;
    }
    // The new run takes its formatting from the first old result run, or from the begin run when
    // there is none.
    pugi::xml_node formatFrom = beginRun;
    for (auto n = sepRun.next_sibling(); n != endRun; n = n.next_sibling())
        if (xml::is(n, Ns::W, "r")) {
            formatFrom = n;
            break;
        }
    pugi::xml_document keep;
    if (auto rPr = xml::child(formatFrom, Ns::W, "rPr")) keep.append_copy(rPr);
    auto parent = endRun.parent();
    while (sepRun.next_sibling() != endRun) parent.remove_child(sepRun.next_sibling());
    newResultRun(parent, endRun, keep.first_child(), *result);
    clearDirty(begin);
    return UpdateOutcome::Computed;
}

}  // namespace tarnwick::word
