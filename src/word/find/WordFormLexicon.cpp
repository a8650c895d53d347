/*
 * Builds the word-form lexicon from WordNet's per-part-of-speech exception and index files plus a
 * plain word list, then expands a word into every form of its lexeme. load parses each .exc file
 * into two maps (form to bases, base to forms), keeps index lemmas and word-list entries as sorted
 * string_views into buffers held in mData, and adds kExtraForms. lexemeOf picks a single base, and
 * addForms fills the slots for each part of speech from the irregular forms plus rule-generated
 * candidates. A generated candidate is kept only if acceptGenerated finds it in the word list and,
 * for bases with irregular forms, cannot be read another way. instance caches one loaded lexicon
 * per pair of paths.
 */
#include "word/find/WordFormLexicon.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "word/EngineError.h"

namespace tarnwick::word::find {

namespace {

// Indexed by Pos, so the order must stay verb, noun, adj, adv; the names build file names such as
// "verb.exc" and "index.verb".
const char* const kPosNames[] = {"verb", "noun", "adj", "adv"};

// Irregular forms that WordNet's exception lists lack: (pos, form, base).
struct ExtraForm {
    WordFormLexicon::Pos pos;
    const char* form;
    const char* base;
};
// load merges these into both maps after the exception lists, so "people" finds base "person" and
// the noun lexeme of "person" lists "people".
const ExtraForm kExtraForms[] = {
    {WordFormLexicon::kNoun, "people", "person"},
};

// Debian ships the lexicon's files in these packages; the message names the
// one to install, since a missing file nearly always means a missing package.
constexpr const char* kWordNetPackage = "wordnet-base";
constexpr const char* kWordListPackage = "wamerican";

[[noreturn]] void unreadable(const std::filesystem::path& path, const char* package) {
    throw EngineError(kErrLexicon,
                      "The word-form lexicon for \"Find All Word Form\" could not be loaded: cannot read \"" +
                          path.string() + "\" (install the Debian package " + package + ")");
}

// Throws if the file cannot be opened, its size cannot be read, it is 64 MiB or larger (data stays
// empty), a read fails, or the result is empty. A short read is trimmed to gcount.
std::string readWhole(const std::filesystem::path& path, const char* package) {
    std::ifstream in(path, std::ios::binary);
    if (!in) unreadable(path, package);
    std::error_code ec;
    auto size = std::filesystem::file_size(path, ec);
    std::string data;
    if (!ec && size < (size_t{64} << 20)) {
        data.resize(static_cast<size_t>(size));
        in.read(data.data(), static_cast<std::streamsize>(data.size()));
        data.resize(static_cast<size_t>(in.gcount()));
    }
    if (ec || in.bad() || data.empty()) unreadable(path, package);
    return data;
}

// Calls f once per '\n'-separated line, dropping one trailing '\r'. A last line without a newline
// is still passed, and a final newline adds no empty line. The views point into data and die with
// it.
template <class F>
void forEachLine(const std::string& data, F&& f) {
    size_t pos = 0;
    while (pos < data.size()) {
        size_t nl = data.find('\n', pos);
        if (nl == std::string::npos) nl = data.size();
        std::string_view line(data.data() + pos, nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        f(line);
        pos = nl + 1;
    }
}

bool isVowel(char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u';
}
bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}
// Consonant-vowel-consonant at the end: the last consonant doubles before a
// suffix in a stressed syllable (stop -> stopped); the word list decides.
bool endsCvc(std::string_view b) {
    // "stop" gives t-o-p, which is true. "show" ends in w and "play" ends in y, so both are false.
    if (b.size() < 3) return false;
    char c1 = b[b.size() - 3], v = b[b.size() - 2], c2 = b.back();
    return !isVowel(c1) && isVowel(v) && !isVowel(c2) && c2 != 'w' && c2 != 'x' && c2 != 'y';
}
bool consonantY(std::string_view b) {
    // "try" is true; "play" is false because a vowel comes before the y.
    return b.size() >= 2 && b.back() == 'y' && !isVowel(b[b.size() - 2]);
}
std::string chop(std::string_view b, size_t n) {
    return std::string(b.substr(0, b.size() - n));
}

// Candidates are in order of preference; addForms keeps the first that is accepted. "bus" gives
// {"busses","buses"}, "city" gives {"cities"}, "hero" gives {"heroes","heros"}, and "cat" gives
// {"cats"}.
std::vector<std::string> pluralCandidates(std::string_view b) {
    std::string s(b);
    if (endsWith(b, "s") || endsWith(b, "x") || endsWith(b, "z") || endsWith(b, "ch") || endsWith(b, "sh")) {
        if (endsCvc(b)) return {s + b.back() + "es", s + "es"};
        return {s + "es"};
    }
    if (consonantY(b)) return {chop(b, 1) + "ies"};
    if (endsWith(b, "o")) return {s + "es", s + "s"};
    return {s + "s"};
}

// Examples: "tie"+"ing" gives "tying"; "make"+"ing" gives {"making","makeing"}; "bake"+"ed" gives
// "baked"; "try"+"ed" gives "tried"; "stop"+"ed" gives {"stopped","stoped"}; "zinc"+"ed" gives
// {"zincked","zinced"}. "free"+"ing" falls through to "freeing".
std::vector<std::string> suffixCandidates(std::string_view b, const std::string& suffix) {
    // suffix: "ed", "ing", "er" or "est"
    std::string s(b);
    if (suffix == "ing") {
        if (endsWith(b, "ie")) return {chop(b, 2) + "ying"};
        if (endsWith(b, "e") && !endsWith(b, "ee") && !endsWith(b, "oe") && !endsWith(b, "ye")) {
            return {chop(b, 1) + "ing", s + "ing"};
        }
    } else if (endsWith(b, "e")) {
        return {s + suffix.substr(1)};
    }
    if (suffix != "ing" && consonantY(b)) return {chop(b, 1) + "i" + suffix};
    if (endsCvc(b)) return {s + b.back() + suffix, s + suffix};
    if (endsWith(b, "c")) return {s + "k" + suffix, s + suffix};
    return {s + suffix};
}

void addUnique(std::vector<std::string>& v, const std::string& s) {
    // A linear scan that keeps the order of first insertion, which is the preference order within
    // a slot.
    if (std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
}

// Verbs whose past changes an "o" or "u" of the base to "a" take the base as
// participle (come, came, come; run, ran, run); the exception lists do not
// record a participle equal to its base.
bool participleIsBase(const std::string& base, const std::string& past) {
    // "come"/"came" differ only at index 1, o against a, so the result is true. "sing"/"sang"
    // fails because the base letter is i.
    if (base.size() != past.size()) return false;
    size_t diff = 0, at = 0;
    for (size_t i = 0; i < base.size(); ++i) {
        if (base[i] != past[i]) {
            ++diff;
            at = i;
        }
    }
    return diff == 1 && past[at] == 'a' && (base[at] == 'o' || base[at] == 'u');
}

// A past participle that the exception lists hold: of two forms that differ
// in one vowel, the one with "u" ("sung" beside "sang", "begun" beside
// "began"); otherwise a form ending in "n" or "ne" ("gone", "seen", "sawn").
bool looksParticiple(const std::string& base, const std::string& form, const std::vector<std::string>& others) {
    // For "sing" with {"sang","sung"}, "sung" differs from "sang" by a u where "sang" has an a, so
    // it is a participle; "sang" meets the reverse case and is past.
    if (participleIsBase(base, form)) return false;  // ran
    for (const auto& o : others) {
        if (o.size() != form.size() || o == form) continue;
        size_t diff = 0, at = 0;
        for (size_t i = 0; i < o.size(); ++i) {
            if (o[i] != form[i]) {
                ++diff;
                at = i;
            }
        }
        if (diff != 1) continue;
        if (form[at] == 'u' && o[at] == 'a') return true;
        if (form[at] == 'a' && o[at] == 'u') return false;
    }
    // The fallback when no one-vowel partner decides: for "go" with {"went","gone"}, "went" is
    // past and "gone" is a participle.
    return endsWith(form, "n") || endsWith(form, "ne");
}

}  // namespace

// Checks only the slots; base is not looked at.
bool Lexeme::empty() const {
    for (const auto& f : forms) {
        if (!f.empty()) return false;
    }
    return true;
}

// "sat" filling kVerbPast (2) and kVerbPastParticiple (3) gives mask 12.
int Lexeme::slotsOf(std::string_view form) const {
    int mask = 0;
    for (int s = 0; s < kSlotCount; ++s) {
        for (const auto& f : forms[s]) {
            if (f == form) mask |= 1 << s;
        }
    }
    return mask;
}

LexiconPaths LexiconPaths::fromEnvironment() {
    LexiconPaths p{"/usr/share/wordnet", "/usr/share/dict/american-english"};
    // An empty variable counts as unset.
    if (const char* dir = std::getenv("TARNWICK_WORDNET_DIR"); dir && *dir) p.wordnetDir = dir;
    if (const char* list = std::getenv("TARNWICK_WORDLIST"); list && *list) p.wordList = list;
    return p;
}

const WordFormLexicon& WordFormLexicon::instance() {
    // Each set of files is loaded once and kept for the process, since matchers
    // hold references into it. A failed load leaves nothing behind, so the next
    // call tries again (the user may have installed the package meanwhile).
    static std::mutex guard;
    static std::map<std::pair<std::filesystem::path, std::filesystem::path>, std::unique_ptr<const WordFormLexicon>>
        loaded;
    // The environment is read on every call, so a changed variable loads and caches a separate
    // lexicon. Entries in the std::map never move, so returned references stay valid.
    const LexiconPaths paths = LexiconPaths::fromEnvironment();
    const std::lock_guard lock(guard);
    // operator[] inserts a null entry first. If load throws, the entry stays null and the next
    // call loads again.
    auto& lexicon = loaded[{paths.wordnetDir, paths.wordList}];
    if (!lexicon) lexicon = std::make_unique<const WordFormLexicon>(load(paths));
    return *lexicon;
}

bool WordFormLexicon::isWord(std::string_view w) const {
    return std::binary_search(mWords.begin(), mWords.end(), w);
}

bool WordFormLexicon::isLemma(Pos pos, std::string_view w) const {
    return std::binary_search(mLemmas[pos].begin(), mLemmas[pos].end(), w);
}

WordFormLexicon WordFormLexicon::load(const LexiconPaths& paths) {
    WordFormLexicon lex;
    for (int pos = 0; pos < kPosCount; ++pos) {
        // Each line is a form followed by one or more bases, separated by spaces. Bases equal to
        // the form and empty tokens from doubled spaces are skipped. The maps own copies, so this
        // buffer can be freed.
        std::string exc = readWhole(paths.wordnetDir / (std::string(kPosNames[pos]) + ".exc"), kWordNetPackage);
        forEachLine(exc, [&](std::string_view line) {
            size_t sp = line.find(' ');
            if (sp == std::string_view::npos) return;
            std::string form(line.substr(0, sp));
            size_t at = sp + 1;
            while (at < line.size()) {
                size_t next = line.find(' ', at);
                if (next == std::string_view::npos) next = line.size();
                std::string base(line.substr(at, next - at));
                if (!base.empty() && base != form) {
                    lex.mBasesOfForm[pos][form].push_back(base);
                    lex.mFormsOfBase[pos][base].push_back(form);
                }
                at = next + 1;
            }
        });
        // Kept in mData because mLemmas holds views into it. The unique_ptr keeps the string's
        // address fixed when mData grows or when lex is moved out by return.
        const std::string& index = *lex.mData.emplace_back(std::make_unique<std::string>(
            readWhole(paths.wordnetDir / ("index." + std::string(kPosNames[pos])), kWordNetPackage)));
        forEachLine(index, [&](std::string_view line) {
            if (line.empty() || line[0] == ' ') return;  // the licence header
            // The lemma is the first token; a line without a space becomes a lemma whole.
            lex.mLemmas[pos].push_back(line.substr(0, line.find(' ')));
        });
        // isLemma uses binary_search, which needs sorted order.
        if (!std::is_sorted(lex.mLemmas[pos].begin(), lex.mLemmas[pos].end())) {
            std::sort(lex.mLemmas[pos].begin(), lex.mLemmas[pos].end());
        }
    }
    for (const auto& e : kExtraForms) {
        lex.mBasesOfForm[e.pos][e.form].push_back(e.base);
        lex.mFormsOfBase[e.pos][e.base].push_back(e.form);
    }
    const std::string& words =
        *lex.mData.emplace_back(std::make_unique<std::string>(readWhole(paths.wordList, kWordListPackage)));
    // A guess of about one word per 8 bytes, to limit reallocation.
    lex.mWords.reserve(words.size() / 8);
    forEachLine(words, [&](std::string_view line) {
        // Proper names (capitalised) and possessives are no inflected forms.
        if (line.empty()) return;
        for (char c : line) {
            // Any character outside a-z and '-' drops the line, so "Paris" and "dog's" never reach
            // mWords.
            if (!(c >= 'a' && c <= 'z') && c != '-') return;
        }
        lex.mWords.push_back(line);
    });
    // isWord relies on this sort; duplicate entries do no harm to binary_search.
    std::sort(lex.mWords.begin(), lex.mWords.end());
    // Adjective and adverb lemmas may be missing without error; only words, verbs and nouns are
    // required.
    if (lex.mWords.empty() || lex.mLemmas[kVerb].empty() || lex.mLemmas[kNoun].empty()) {
        throw EngineError(kErrLexicon, "The word-form lexicon could not be loaded: its files hold no words");
    }
    return lex;
}

// Each rule that matches replaces the suffix with the rule's ending, and the stem is kept only if
// it is a lemma of pos. Results follow rule order without duplicates. For the noun "boxes",
// ("s","") gives "boxe" (no lemma) and ("xes","x") gives "box". For the verb "stopped", ("ed","")
// gives "stopp", and the doubled-letter step yields "stop".
std::vector<std::string> WordFormLexicon::basesByRules(Pos pos, const std::string& form) const {
    struct Rule {
        const char* suffix;
        const char* ending;
    };
    static const Rule kNounRules[] = {{"s", ""},      {"ses", "s"},   {"xes", "x"},   {"zes", "z"},
                                      {"ches", "ch"}, {"shes", "sh"}, {"men", "man"}, {"ies", "y"}};
    static const Rule kVerbRules[] = {{"s", ""},   {"ies", "y"}, {"es", "e"},  {"es", ""},
                                      {"ed", "e"}, {"ed", ""},   {"ing", "e"}, {"ing", ""}};
    static const Rule kAdjRules[] = {{"er", ""}, {"est", ""}, {"er", "e"}, {"est", "e"}, {"ier", "y"}, {"iest", "y"}};
    std::vector<std::string> out;
    auto apply = [&](const Rule* begin, const Rule* end) {
        for (const Rule* r = begin; r != end; ++r) {
            // The form must be longer than the suffix, so no rule yields an empty stem.
            if (!endsWith(form, r->suffix) || form.size() <= std::char_traits<char>::length(r->suffix)) continue;
            std::string stem = chop(form, std::char_traits<char>::length(r->suffix)) + r->ending;
            if (isLemma(pos, stem)) addUnique(out, stem);
            // stopped -> stop, bigger -> big
            if (*r->ending == 0 && stem.size() >= 3 && stem.back() == stem[stem.size() - 2]) {
                std::string single = chop(stem, 1);
                if (isLemma(pos, single)) addUnique(out, single);
            }
        }
    };
    switch (pos) {
        case kNoun:
            apply(std::begin(kNounRules), std::end(kNounRules));
            break;
        case kVerb:
            apply(std::begin(kVerbRules), std::end(kVerbRules));
            break;
        case kAdj:
        // Adverbs reuse the adjective rules but are checked against adverb lemmas.
        case kAdv:
            apply(std::begin(kAdjRules), std::end(kAdjRules));
            break;
        default:
            break;
    }
    return out;
}

bool WordFormLexicon::acceptGenerated(Pos pos, const std::string& base, const std::string& form,
                                      bool baseHasIrregular) const {
    // The base itself and anything missing from the word list are never accepted.
    if (form == base || !isWord(form)) return false;
    if (!baseHasIrregular) return true;
    // Participial adjectives ("burned") are lemmas of their own in WordNet
    // and do not count against a form.
    if (isLemma(kVerb, form) || isLemma(kNoun, form)) return false;
    // Any rule-derived base other than this one rejects the form; no derived base at all accepts
    // it.
    for (const auto& other : basesByRules(pos, form)) {
        if (other != base) return false;
    }
    return true;
}

void WordFormLexicon::addForms(Pos pos, const std::string& base, Lexeme& lex) const {
    std::vector<std::string> irregular;
    if (auto it = mFormsOfBase[pos].find(base); it != mFormsOfBase[pos].end()) irregular = it->second;
    // Returns the first accepted candidate, or an empty string, so at most one regular form is
    // added per kind.
    auto firstAccepted = [&](const std::vector<std::string>& candidates, bool hasIrregular) -> std::string {
        for (const auto& c : candidates) {
            if (acceptGenerated(pos, base, c, hasIrregular)) return c;
        }
        return {};
    };
    switch (pos) {
        case kVerb: {
            auto& third = lex.forms[kVerbThird];
            auto& past = lex.forms[kVerbPast];
            auto& part = lex.forms[kVerbPastParticiple];
            auto& ing = lex.forms[kVerbIng];
            addUnique(lex.forms[kVerbBase], base);
            std::vector<std::string> pastLike;
            for (const auto& f : irregular) {
                if (endsWith(f, "ing")) {
                    addUnique(ing, f);
                } else if (endsWith(f, "s") && !f.empty() && f[0] == base[0] && f.size() <= base.size() + 2) {
                    addUnique(third, f);  // has, does
                } else {
                    pastLike.push_back(f);
                }
            }
            for (const auto& f : pastLike) addUnique(looksParticiple(base, f, pastLike) ? part : past, f);
            // Taken before the participle defaults, so only exception-list pasts make the "ed"
            // check strict.
            bool irregularPast = !past.empty() || !part.empty();
            // "come" with only "came" has part empty and past {"came"}, so "come" becomes its
            // participle.
            if (part.empty() && past.size() == 1 && participleIsBase(base, past.front())) {
                part.push_back(base);  // came, has come
            }
            if (part.empty()) part = past;  // one irregular past serves as participle too: sat
            if (third.empty()) {
                // Passing false skips the stricter check: any listed word other than the base is
                // accepted, e.g. "watches".
                if (auto g = firstAccepted(pluralCandidates(base), false); !g.empty()) third.push_back(g);
            }
            // A regular "-ed" form fills both past and participle.
            if (auto g = firstAccepted(suffixCandidates(base, "ed"), irregularPast); !g.empty()) {
                addUnique(past, g);
                addUnique(part, g);
            }
            if (auto g = firstAccepted(suffixCandidates(base, "ing"), !ing.empty()); !g.empty()) addUnique(ing, g);
            // Falls back to the participles, so past is empty only when part is empty too.
            if (past.empty()) past = part;
            break;
        }
        case kNoun: {
            addUnique(lex.forms[kNounSingular], base);
            for (const auto& f : irregular) addUnique(lex.forms[kNounPlural], f);
            // Here the stricter check applies only when the noun has irregular plurals.
            if (auto g = firstAccepted(pluralCandidates(base), !irregular.empty()); !g.empty()) {
                addUnique(lex.forms[kNounPlural], g);
            }
            break;
        }
        case kAdj:
        case kAdv: {
            int baseSlot = pos == kAdj ? kAdjBase : kAdvBase;
            addUnique(lex.forms[baseSlot], base);
            // Relies on the slot order base, comparative, superlative: "best" (ends in "st") goes
            // to base+2, and "better" goes to base+1.
            for (const auto& f : irregular) addUnique(lex.forms[baseSlot + (endsWith(f, "st") ? 2 : 1)], f);
            // A regular comparative counts only with its superlative: "opener"
            // alone is a noun, not a comparative of "open".
            auto er = suffixCandidates(base, "er");
            auto est = suffixCandidates(base, "est");
            bool hasIrregular = !irregular.empty();
            // Candidates are paired by index, since both lists come from the same spelling rule.
            // For "big", ("bigger","biggest") is tried before ("biger","bigest"), and the first
            // pair where both are accepted is kept.
            for (size_t i = 0; i < er.size() && i < est.size(); ++i) {
                if (acceptGenerated(pos, base, er[i], hasIrregular) &&
                    acceptGenerated(pos, base, est[i], hasIrregular)) {
                    addUnique(lex.forms[baseSlot + 1], er[i]);
                    addUnique(lex.forms[baseSlot + 2], est[i]);
                    break;
                }
            }
            break;
        }
        default:
            break;
    }
}

Lexeme WordFormLexicon::lexemeOf(std::string_view wordView) const {
    std::string word(wordView);
    Lexeme lex;
    std::string base;
    // A word that is a lemma of any part of speech wins before any inflection lookup.
    for (int p = 0; p < kPosCount && base.empty(); ++p) {
        if (isLemma(static_cast<Pos>(p), word)) base = word;
    }
    // For each part of speech, the exception map is tried before the rules, and the loop stops at
    // the first part of speech that gives a base.
    for (int p = 0; p < kPosCount && base.empty(); ++p) {
        if (auto it = mBasesOfForm[p].find(word); it != mBasesOfForm[p].end() && !it->second.empty()) {
            base = it->second.front();
        } else if (auto bases = basesByRules(static_cast<Pos>(p), word); !bases.empty()) {
            base = bases.front();
        }
    }
    // An unknown word gives a lexeme with an empty base and no forms.
    if (base.empty()) return lex;
    lex.base = base;
    for (int p = 0; p < kPosCount; ++p) {
        Pos pos = static_cast<Pos>(p);
        // Forms are gathered for every part of speech where the base is a lemma or has exceptions,
        // so one lexeme can fill both verb and noun slots.
        if (isLemma(pos, base) || mFormsOfBase[p].count(base)) addForms(pos, base, lex);
    }
    return lex;
}

}  // namespace tarnwick::word::find
