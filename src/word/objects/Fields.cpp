/*
 * Collects the main story's fields by walking w:body once, turning each w:fldChar begin,
 * w:fldSimple and w:hyperlink into a Field record that points straight at the XML nodes. Complex
 * fields are tracked with a stack of open fields, so nesting sets each record's parent and splits
 * the outer field's w:instrText into parts, one per stretch between nested fields. Records without
 * an end character are dropped and parent indexes are renumbered afterwards. rescanCode repeats
 * the same stack logic over one field's stretch of the document, and Field's methods read and
 * rewrite the XML those nodes point at.
 */
#include "word/objects/Fields.h"

#include <cstdint>

#include "base/Utf.h"
#include "word/EngineError.h"
#include "word/objects/FieldCode.h"
#include "word/xml/XmlNames.h"

namespace tarnwick::word {
namespace {

using xml::Ns;

}  // namespace

// Besides deleted or moved-from content, text boxes and drawing fallbacks, the W property
// containers (run, paragraph, section, table and content-control properties) also count as
// outside, so every walk here skips them too.
bool outsideStory(pugi::xml_node n) {
    if (n.type() != pugi::node_element) return false;
    auto local = xml::localName(n);
    if (xml::isTextBox(n)) return true;
    if (local == "del" || local == "moveFrom") return xml::nsOf(n) == Ns::W;
    if (local == "Fallback") return xml::nsOf(n) == Ns::MC;
    if (local == "textbox") return xml::nsOf(n) == Ns::V;
    if (local == "rPr" || local == "pPr" || local == "sectPr" || local == "tblPr" || local == "sdtPr")
        return xml::nsOf(n) == Ns::W;
    return false;
}

bool Field::Locked() const {
    // A w:hyperlink element has no begin character to carry w:fldLock, so it is never locked and
    // cannot be locked.
    if (mEncoding == Encoding::HyperlinkElement) return false;
    auto a = xml::attr(mBegin, Ns::W, "fldLock");
    return a && xml::onOffValue(a.value());
}

bool Field::setLocked(bool locked) {
    // Returns false without touching the XML when the state already matches.
    if (mEncoding == Encoding::HyperlinkElement || Locked() == locked) return false;
    auto a = xml::attr(mBegin, Ns::W, "fldLock");
    if (locked) {
        if (a)
            a.set_value("1");
        else
            mBegin.append_attribute((xml::prefixFor(mBegin, Ns::W, "w:") + "fldLock").c_str()) = "1";
    } else {
        // Reached only when Locked() was true, so the attribute exists.
        mBegin.remove_attribute(a);
    }
    return true;
}

std::vector<std::u16string> Field::codeParts() const {
    std::vector<std::u16string> parts;
    if (mEncoding == Encoding::Simple) {
        parts.push_back(text::fromUtf8(xml::attr(mBegin, Ns::W, "instr").value()));
        return parts;
    }
    // Always a single fixed part, so parsing it yields the HYPERLINK keyword and no arguments.
    if (mEncoding == Encoding::HyperlinkElement) {
        // Word shows the element as a HYPERLINK field; its address is the Hyperlinks object's business.
        parts.emplace_back(u" HYPERLINK ");
        return parts;
    }
    // Each part joins the text of its w:instrText elements in document order; a field split over
    // runs such as " REF " and "x " gives " REF x ".
    for (const auto& part : mCode) {
        std::u16string t;
        for (auto n : part) t += text::fromUtf8(n.text().get());
        parts.push_back(std::move(t));
    }
    // A complex field with no w:instrText still gets one empty part, so callers may use front() on
    // every field.
    if (parts.empty()) parts.emplace_back();
    return parts;
}

std::u16string Field::codeText() const {
    std::u16string all;
    for (const auto& p : codeParts()) all += p;
    return all;
}

int Field::Type() const {
    if (mEncoding == Encoding::HyperlinkElement) return wdFieldHyperlink;
    auto parts = codeParts();
    auto parsed = parseFieldCode(parts.front());
    // With an empty keyword, more than one code part gives wdFieldUnknown and a single part gives
    // wdFieldEmpty.
    if (parsed.keyword.text.empty()) {
        // A code that starts with a nested field ({ { REF x } }) has no name of its own.
        return parts.size() > 1 ? wdFieldUnknown : wdFieldEmpty;
    }
    return fieldTypeOf(parsed.keyword.text);
}

bool Field::setCodePart(size_t index, std::u16string_view value) {
    if (mEncoding == Encoding::HyperlinkElement) return false;
    std::string utf8 = text::toUtf8(value);
    if (mEncoding == Encoding::Simple) {
        if (index != 0) return false;
        auto a = xml::attr(mBegin, Ns::W, "instr");
        // Rewriting with the same text is reported as no change.
        if (a && utf8 == a.value()) return false;
        if (!a) a = mBegin.append_attribute((xml::prefixFor(mBegin, Ns::W, "w:") + "instr").c_str());
        a.set_value(utf8.c_str());
        return true;
    }
    if (index >= mCode.size()) {
        // Only a field with no code at all can gain a first part, and only with non-empty text;
        // every other index past the end is refused.
        if (index != 0 || !mCode.empty() || value.empty()) return false;
        // A code without any w:instrText: give it one, in a run after the begin character's run.
        auto beginRun = mBegin.parent();
        // The new run takes the begin run's element name and a copy of its rPr, so it keeps the
        // same prefix and formatting.
        auto run = beginRun.parent().insert_child_after(beginRun.name(), beginRun);
        if (auto rPr = xml::child(beginRun, Ns::W, "rPr")) run.append_copy(rPr);
        auto instr = run.append_child((xml::prefixFor(beginRun, Ns::W, "w:") + "instrText").c_str());
        xml::setPreservedText(instr, utf8);
        mCode.push_back({instr});
        return true;
    }
    auto& part = mCode[index];
    // The comparison uses the joined text of the part, so a part split over several w:instrText
    // elements that already reads as value is left alone.
    if (codeParts()[index] == value) return false;
    xml::setPreservedText(part.front(), utf8);
    // The whole new text goes into the first element of the part and the rest are emptied, so the
    // part's joined text equals value.
    for (size_t i = 1; i < part.size(); ++i) part[i].text().set("");
    return true;
}

pugi::xml_node Field::ffData() const {
    if (mEncoding != Encoding::Complex) return {};
    return xml::child(mBegin, Ns::W, "ffData");
}

Fields::Fields(PartXml mainPart) : mPart(std::move(mainPart)) {
    refresh();
}

Field& Fields::Item(int index) {
    if (index < 1 || index > Count())
        throw EngineError(kErrNoSuchMember, "The requested member of the collection does not exist.");
    return mFields[static_cast<size_t>(index - 1)];
}

void Fields::refresh() {
    mFields.clear();
    auto root = mPart.root();
    if (!root) return;
    auto body = xml::child(root, Ns::W, "body");
    if (!body) return;

    // One entry per open complex field; inResult turns on at its separate character, after which
    // w:instrText no longer counts as its code.
    struct Open {
        size_t index;
        bool inResult = false;
        bool partOpen = false;  // the current own-code part may take more w:instrText
    };
    std::vector<Open> stack;
    // Parallel to mFields: whether each record has seen its end; simple fields and hyperlink
    // elements are complete at once.
    std::vector<bool> complete;

    // The callback's return value decides whether the walk descends into the node; field
    // characters and w:instrText are leaves, while w:fldSimple and w:hyperlink are entered so that
    // fields inside them are found.
    xml::walk(body, [&](pugi::xml_node n) {
        if (n.type() != pugi::node_element) return false;
        if (outsideStory(n)) return false;
        auto local = xml::localName(n);
        if (local == "fldChar" && xml::nsOf(n) == Ns::W) {
            std::string_view kind = xml::attr(n, Ns::W, "fldCharType").value();
            if (kind == "begin") {
                Field f;
                f.mEncoding = Field::Encoding::Complex;
                f.mBegin = n;
                // A nested begin ends the parent's current code part, so its next w:instrText
                // starts a new one.
                if (!stack.empty()) {
                    f.mParent = static_cast<int>(stack.back().index);
                    stack.back().partOpen = false;
                }
                mFields.push_back(std::move(f));
                complete.push_back(false);
                stack.push_back({mFields.size() - 1});
            } else if (kind == "separate") {
                // A separate or end character with no open field is ignored.
                if (!stack.empty()) {
                    mFields[stack.back().index].mSeparate = n;
                    stack.back().inResult = true;
                }
            } else if (kind == "end") {
                if (!stack.empty()) {
                    mFields[stack.back().index].mEnd = n;
                    complete[stack.back().index] = true;
                    stack.pop_back();
                    // After a nested field closes, the outer field's following code also starts a
                    // new part.
                    if (!stack.empty()) stack.back().partOpen = false;
                }
            }
            return false;
        }
        if (local == "instrText" && xml::nsOf(n) == Ns::W) {
            // Code is collected only for the innermost open field and only before its separate
            // character.
            if (!stack.empty() && !stack.back().inResult) {
                auto& f = mFields[stack.back().index];
                if (!stack.back().partOpen) {
                    f.mCode.emplace_back();
                    stack.back().partOpen = true;
                }
                f.mCode.back().push_back(n);
            }
            return false;
        }
        if (local == "fldSimple" && xml::nsOf(n) == Ns::W) {
            Field f;
            f.mEncoding = Field::Encoding::Simple;
            f.mBegin = n;
            // A simple field or hyperlink element inside an open complex field gets it as parent
            // but is never pushed, so it never opens a code part.
            if (!stack.empty()) f.mParent = static_cast<int>(stack.back().index);
            mFields.push_back(std::move(f));
            complete.push_back(true);
            return true;
        }
        if (local == "hyperlink" && xml::nsOf(n) == Ns::W) {
            Field f;
            f.mEncoding = Field::Encoding::HyperlinkElement;
            f.mBegin = n;
            if (!stack.empty()) f.mParent = static_cast<int>(stack.back().index);
            mFields.push_back(std::move(f));
            complete.push_back(true);
            return true;
        }
        return true;
    });

    // Fields without an end are damaged; Word would not count them. Parent
    // indexes are renumbered for the fields that stay.
    std::vector<int> newIndex(mFields.size(), -1);
    std::vector<Field> kept;
    for (size_t i = 0; i < mFields.size(); ++i) {
        if (!complete[i]) continue;
        newIndex[i] = static_cast<int>(kept.size());
        kept.push_back(std::move(mFields[i]));
    }
    for (auto& f : kept) {
        int p = f.mParent;
        while (p >= 0 && newIndex[static_cast<size_t>(p)] < 0) p = -1;
        f.mParent = p >= 0 ? newIndex[static_cast<size_t>(p)] : -1;
    }
    mFields = std::move(kept);
}

}  // namespace tarnwick::word

namespace tarnwick::word {

void Fields::rescanCode(int index) {
    Field& f = Item(index);
    // Only a complex field with an end character has a stretch to walk.
    if (f.mEncoding != Field::Encoding::Complex || !f.mEnd) return;
    // Records of this field and the fields nested in it, in begin order.
    size_t first = static_cast<size_t>(index - 1);
    size_t last = first;
    auto nestedIn = [&](size_t j) {
        for (int p = mFields[j].mParent; p >= 0; p = mFields[static_cast<size_t>(p)].mParent)
            if (static_cast<size_t>(p) == first) return true;
        return false;
    };
    while (last + 1 < mFields.size() && nestedIn(last + 1)) ++last;
    // Only complex records in the range are refilled; simple fields and hyperlinks keep their
    // records.
    for (size_t j = first; j <= last; ++j)
        if (mFields[j].mEncoding == Field::Encoding::Complex) mFields[j].mCode.clear();

    struct Open {
        size_t index;
        bool inResult = false;
        bool partOpen = false;
    };
    // The walk starts just past this field's begin character, so the field is already open at the
    // bottom of the stack.
    std::vector<Open> stack{{first}};
    size_t next = first + 1;
    // Document order from the begin character to the end character.
    pugi::xml_node n = f.mBegin;
    // Steps to the next node in document order: into the first child when descending is allowed,
    // otherwise to the next sibling of the node or of its nearest ancestor that has one.
    auto advance = [&](pugi::xml_node x, bool descend) {
        if (descend && x.first_child()) return x.first_child();
        while (x && !x.next_sibling()) x = x.parent();
        return x ? x.next_sibling() : pugi::xml_node();
    };
    n = advance(n, false);
    while (n && n != f.mEnd && !stack.empty()) {
        // Only story elements are entered; outside subtrees and non-element nodes are stepped over
        // whole.
        bool descend = n.type() == pugi::node_element && !outsideStory(n);
        if (descend && xml::is(n, Ns::W, "fldChar")) {
            descend = false;
            std::string_view kind = xml::attr(n, Ns::W, "fldCharType").value();
            if (kind == "begin") {
                stack.back().partOpen = false;
                // A nested begin is matched to the next record in the range by node identity,
                // since both follow begin order.
                if (next <= last && mFields[next].mBegin == n)
                    stack.push_back({next++});
                else
                    stack.push_back({SIZE_MAX});  // not a field of the list (damaged): its code is nobody's
            } else if (kind == "separate") {
                stack.back().inResult = true;
            } else if (kind == "end") {
                // Popping the entry of a nested field returns control to its parent; the loop
                // stops before this field's own end character.
                stack.pop_back();
                if (!stack.empty()) stack.back().partOpen = false;
            }
        } else if (descend && xml::is(n, Ns::W, "instrText")) {
            descend = false;
            auto& top = stack.back();
            if (!top.inResult && top.index != SIZE_MAX) {
                auto& code = mFields[top.index].mCode;
                if (!top.partOpen) {
                    code.emplace_back();
                    top.partOpen = true;
                }
                code.back().push_back(n);
            }
        }
        n = advance(n, descend);
    }
}

}  // namespace tarnwick::word
