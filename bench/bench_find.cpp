// Matcher throughput: scans a generated story of about a million characters
// with each search type and reports characters per second and matches found,
// plus the one-off cost of loading the word-form lexicon.
//   build/bench/bench_find [characters]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "word/find/Matcher.h"
#include "word/find/WordFormLexicon.h"

using namespace tarnwick::word;
using Clock = std::chrono::steady_clock;

namespace {

// Generates deterministic text from a fixed word list with a linear congruential step (multiply by
// 1103515245, add 12345, starting at 12345), so every run scans the same story. Separate bit
// slices of one state choose the word (bits from 8 up), the sentence length (from 20), the ending
// (from 4) and the comma (from 12).
std::u16string makeStory(size_t chars) {
    static const char16_t* const kWords[] = {
        u"the",      u"of",        u"and",   u"a",       u"to",       u"in",     u"is",   u"you",  u"that",  u"it",
        u"he",       u"was",       u"for",   u"on",      u"are",      u"as",     u"with", u"his",  u"they",  u"sat",
        u"at",       u"be",        u"this",  u"have",    u"from",     u"or",     u"one",  u"had",  u"by",    u"word",
        u"but",      u"not",       u"what",  u"all",     u"were",     u"we",     u"when", u"your", u"can",   u"said",
        u"there",    u"use",       u"an",    u"each",    u"which",    u"she",    u"do",   u"how",  u"their", u"if",
        u"will",     u"up",        u"other", u"about",   u"out",      u"many",   u"then", u"them", u"these", u"so",
        u"some",     u"her",       u"would", u"make",    u"like",     u"him",    u"into", u"time", u"has",   u"look",
        u"two",      u"more",      u"write", u"go",      u"see",      u"number", u"no",   u"way",  u"could", u"people",
        u"my",       u"than",      u"first", u"water",   u"been",     u"call",   u"who",  u"oil",  u"its",   u"now",
        u"find",     u"long",      u"down",  u"day",     u"did",      u"get",    u"come", u"made", u"may",   u"part",
        u"Contract", u"Agreement", u"Smith", u"sitting", u"children", u"better", u"2024",
    };
    // The element count of kWords, used as the modulus that picks a word index.
    constexpr size_t kCount = sizeof(kWords) / sizeof(kWords[0]);
    std::u16string s;
    // The 64 spare characters cover the last word and its punctuation. These can carry the length
    // past chars before the loop test runs again.
    s.reserve(chars + 64);
    unsigned seed = 12345;
    size_t inSentence = 0;
    // The test runs only after a word and its separator are appended, so the story can end a few
    // characters past chars, always on a separator.
    while (s.size() < chars) {
        seed = seed * 1103515245u + 12345u;
        s += kWords[(seed >> 8) % kCount];
        ++inSentence;
        // A sentence ends once its word count exceeds 8 plus 0 to 11, so it holds 9 to 20 words.
        // About one ending in five is ".\r", whose paragraph mark the ^13 wildcard row needs. The
        // rest are ". ", and about one gap in nine inside a sentence is ", ".
        if (inSentence > 8 + (seed >> 20) % 12) {
            s += (seed >> 4) % 5 == 0 ? u".\r" : u". ";
            inSentence = 0;
        } else {
            s += (seed >> 12) % 9 == 0 ? u", " : u" ";
        }
    }
    return s;
}

// Widens the ASCII find text to UTF-16 one byte at a time, then times compiling once and scanning
// separately. It counts non-overlapping hits by restarting each search at the end of the previous
// hit.
void run(const char* label, const std::u16string& story, const char* find, const FindOptions& o) {
    std::u16string f;
    for (const char* p = find; *p; ++p) f.push_back(static_cast<char16_t>(*p));
    auto t0 = Clock::now();
    auto m = Matcher::compile(f, o);
    auto t1 = Clock::now();
    size_t count = 0;
    size_t pos = 0;
    while (auto hit = m->find(story, pos, story.size())) {
        ++count;
        pos = hit->start + hit->length;
    }
    auto t2 = Clock::now();
    double compileMs = std::chrono::duration<double, std::milli>(t1 - t0).count();
    double scanS = std::chrono::duration<double>(t2 - t1).count();
    // Throughput is the story length divided by scan seconds, in millions of characters per
    // second.
    std::printf("%-28s %-22s %8zu matches  %8.1f Mchar/s  compile %.3f ms\n", label, find, count,
                story.size() / scanS / 1e6, compileMs);
}

}  // namespace

int main(int argc, char** argv) {
    // The story length defaults to 1000000 characters when no argument is given.
    size_t chars = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    std::u16string story = makeStory(chars);
    std::printf("story of %zu characters\n", story.size());

    FindOptions normal;
    FindOptions matchCase;
    matchCase.matchCase = true;
    FindOptions whole;
    whole.wholeWord = true;
    FindOptions wild;
    wild.wildcards = true;
    FindOptions sounds;
    sounds.soundsLike = true;
    FindOptions forms;
    forms.allWordForms = true;

    // Case-sensitive "Agreement" and case-ignoring "agreement" should count the same hits, since
    // the word list spells it only capitalised. "zebra" is not in kWords, so that row measures a
    // scan that finds nothing.
    run("normal, match case", story, "Agreement", matchCase);
    run("normal, case ignored", story, "agreement", normal);
    run("normal, rare text", story, "zebra", normal);
    run("normal, whole word", story, "the", whole);
    // The only digits the story can hold come from the word "2024".
    run("normal, ^ codes", story, "^#^#^#^#", normal);
    run("wildcards, word", story, "<[A-Z][a-z]@>", wild);
    run("wildcards, lazy star", story, "C*t", wild);
    // Between two paragraph marks: the story's ".\r" endings supply the marks.
    run("wildcards, paragraph", story, "^13([!^13]@)^13", wild);
    run("sounds like", story, "smith", sounds);

    auto t0 = Clock::now();
    // A lexicon that fails to load prints the reason and exits with status 0, leaving the rows
    // already printed as the result.
    try {
        find::WordFormLexicon::instance();
    } catch (const std::exception& e) {
        std::printf("word-form lexicon not available: %s\n", e.what());
        return 0;
    }
    std::printf("word-form lexicon loaded in %.1f ms (once per process)\n",
                std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    // These rows run after the lexicon has been loaded and timed on its own. The story holds
    // "sitting" and "children" among its words.
    run("all word forms", story, "sit", forms);
    run("all word forms", story, "child", forms);
    return 0;
}
