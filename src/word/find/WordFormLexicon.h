#pragma once
// The English word-form lexicon behind "find all word forms": irregular forms
// from WordNet's exception lists, regular forms from English inflection
// rules, a generated form kept only when the word list knows it.
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarnwick::word::find {

// The inflection slots of a lexeme. The order is the order of preference when
// a form fills several slots (see WordFormMatcher).
enum WordFormSlot : int {
    kVerbBase,
    kVerbThird,  // sits
    kVerbPast,   // sat
    kVerbPastParticiple,
    kVerbIng,  // sitting
    kNounSingular,
    kNounPlural,
    kAdjBase,
    kAdjComparative,
    kAdjSuperlative,
    kAdvBase,
    kAdvComparative,
    kAdvSuperlative,
    kSlotCount
};

// Every form of one lexeme, by slot; within a slot the preferred form first
// (the exception list's forms before generated ones).
struct Lexeme {
    std::string base;
    std::array<std::vector<std::string>, kSlotCount> forms;
    bool empty() const;
    // Bit i set when `form` fills slot i.
    int slotsOf(std::string_view form) const;
};

struct LexiconPaths {
    std::filesystem::path wordnetDir;  // holds noun.exc verb.exc adj.exc adv.exc and index.*
    std::filesystem::path wordList;    // one word a line
    // /usr/share/wordnet and /usr/share/dict/american-english, unless the
    // environment names others (TARNWICK_WORDNET_DIR, TARNWICK_WORDLIST).
    static LexiconPaths fromEnvironment();
};

class WordFormLexicon {
public:
    enum Pos { kVerb, kNoun, kAdj, kAdv, kPosCount };

    // The process-wide lexicon of the files LexiconPaths::fromEnvironment
    // names, loaded on first use. Throws EngineError (kErrLexicon), naming the
    // file and the Debian package that provides it, when a file cannot be
    // read; a later call tries again.
    static const WordFormLexicon& instance();
    // Loads a lexicon from the given files; throws EngineError (kErrLexicon).
    static WordFormLexicon load(const LexiconPaths& paths);

    // The lexeme a word belongs to (lower-case ASCII), chosen by one rule:
    // a word that is itself a base form of the lexicon stands for its own
    // lexeme ("saw" is the tool and the verb to saw, not a form of "see");
    // otherwise the first base found, trying parts of speech in the order
    // verb, noun, adjective, adverb, and within each the exception list before
    // the suffix rules ("leaves" -> "leave", "better" -> its own base form).
    // A word the lexicon does not know gives an empty lexeme.
    Lexeme lexemeOf(std::string_view word) const;

    bool isWord(std::string_view w) const;
    bool isLemma(Pos pos, std::string_view w) const;

private:
    void addForms(Pos pos, const std::string& base, Lexeme& lexeme) const;
    std::vector<std::string> basesByRules(Pos pos, const std::string& form) const;
    // A generated regular form is kept when it is a real word, and, for a base
    // that also has irregular forms, only when it cannot be read as another
    // word ("see" + "d" = "seed" is a word of its own).
    bool acceptGenerated(Pos pos, const std::string& base, const std::string& form, bool baseHasIrregular) const;

    // Sorted views into the loaded files, kept in mData (no allocation per word).
    std::vector<std::unique_ptr<std::string>> mData;
    std::array<std::vector<std::string_view>, kPosCount> mLemmas;
    std::array<std::unordered_map<std::string, std::vector<std::string>>, kPosCount> mBasesOfForm;
    std::array<std::unordered_map<std::string, std::vector<std::string>>, kPosCount> mFormsOfBase;
    std::vector<std::string_view> mWords;
};

}  // namespace tarnwick::word::find
