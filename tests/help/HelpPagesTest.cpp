// The shipped manual: every page reachable from the table of contents, no
// broken link or anchor, nothing loaded from outside the help folder, no
// scripts; and the build tree holds the same files beside the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& file) {
    // Binary mode reads the bytes as they are, with no line-end translation, so the build-tree
    // comparison is exact.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string lower(std::string s) {
    // Each char goes through unsigned char before tolower, because passing a negative char value
    // to tolower is undefined.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct Reference {
    std::string tag;        // "a", "img", "link" ...
    std::string attribute;  // "href" or "src"
    std::string value;
};

// Every href and src of a page, with the element that carries it. Pages are
// our own plain HTML: attributes are always written with double quotes.
std::vector<Reference> references(const std::string& html) {
    // Matches an opening tag up to the first '>'. A closing tag or a comment starts with '/' or
    // '!', not a letter, so neither matches.
    static const std::regex element(R"(<([A-Za-z][A-Za-z0-9]*)\b([^>]*)>)");
    // Only double-quoted values are seen, and the value keeps its case. For example, <IMG
    // SRC="A.png"> gives {"img", "src", "A.png"}.
    static const std::regex attribute(R"re(\b(href|src)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::vector<Reference> out;
    for (auto e = std::sregex_iterator(html.begin(), html.end(), element); e != std::sregex_iterator(); ++e) {
        const std::string attributes = (*e)[2];
        for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute);
             a != std::sregex_iterator(); ++a)
            out.push_back({lower((*e)[1]), lower((*a)[1]), (*a)[2]});
    }
    return out;
}

std::set<std::string> ids(const std::string& html) {
    // Both id and name count as anchor targets, matched anywhere in the page rather than per
    // element.
    static const std::regex id(R"re(\b(?:id|name)\s*=\s*"([^"]*)")re", std::regex::icase);
    std::set<std::string> out;
    for (auto m = std::sregex_iterator(html.begin(), html.end(), id); m != std::sregex_iterator(); ++m)
        out.insert((*m)[1]);
    return out;
}

bool hasScheme(const std::string& url) {
    static const std::regex scheme(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
    return std::regex_search(url, scheme);
}

// What is wrong with the manual in folder, one line per fault; pages counts
// the pages reached from index.html.
std::vector<std::string> checkManual(const fs::path& folder, size_t* pages = nullptr) {
    std::vector<std::string> faults;
    // Canonicalising the root as well keeps the lexically_relative comparison with canonical
    // targets consistent.
    const fs::path root = fs::weakly_canonical(folder);
    std::map<fs::path, std::string> reached;
    std::deque<fs::path> toVisit{root / "index.html"};
    std::vector<std::pair<fs::path, std::string>> anchors;  // page, #id wanted there
    if (!fs::is_regular_file(toVisit.front())) return {"no index.html"};
    while (!toVisit.empty()) {
        const fs::path page = toVisit.front();
        toVisit.pop_front();
        // A page queued by several links is read and checked only once.
        if (reached.count(page)) continue;
        const std::string html = readText(page);
        reached[page] = html;
        const std::string name = page.filename().string();
        const std::string low = lower(html);
        // Searched in the lower-cased text, so <SCRIPT and JavaScript: are caught too.
        if (low.find("<script") != std::string::npos || low.find("javascript:") != std::string::npos)
            faults.push_back(name + ": a script");
        if (low.find("<title>") == std::string::npos) faults.push_back(name + ": no title");
        // The help window applies a style sheet only when its link names the type.
        static const std::regex styleLink(R"re(<link\b[^>]*rel="stylesheet"[^>]*>)re", std::regex::icase);
        for (auto l = std::sregex_iterator(html.begin(), html.end(), styleLink); l != std::sregex_iterator(); ++l)
            if (lower(l->str()).find("type=\"text/css\"") == std::string::npos)
                faults.push_back(name + ": a style sheet link without type=\"text/css\"");
        for (const Reference& r : references(html)) {
            const std::string where = name + ": " + r.tag + " " + r.attribute + "=\"" + r.value + "\"";
            if (hasScheme(r.value) || r.value.starts_with("//")) {
                // A web address may be a link the reader follows in a browser,
                // never something the page loads.
                const std::string scheme = lower(r.value.substr(0, r.value.find(':')));
                if (r.tag != "a" || (scheme != "http" && scheme != "https" && scheme != "mailto"))
                    faults.push_back(where + " is not inside the help folder");
                continue;
            }
            const auto hash = r.value.find('#');
            const std::string file = r.value.substr(0, hash);
            // An empty file part, as in "#top", means the page itself.
            const fs::path target = file.empty() ? page : fs::weakly_canonical(page.parent_path() / file);
            const auto relative = target.lexically_relative(root);
            // "../secret.png" resolves above the root, so its relative path starts with "..". An
            // empty relative path covers targets that cannot be expressed from the root at all.
            if (file.starts_with("/") || relative.empty() || *relative.begin() == "..") {
                faults.push_back(where + " leaves the help folder");
                continue;
            }
            if (!fs::is_regular_file(target)) {
                faults.push_back(where + " leads to a missing file");
                continue;
            }
            if (hash != std::string::npos) anchors.emplace_back(target, r.value.substr(hash + 1));
            // Images and style sheets are checked for existence but never crawled, and neither is
            // a link to a non-HTML file.
            if (r.tag == "a" && target.extension() == ".html") toVisit.push_back(target);
        }
    }
    for (const auto& [page, id] : anchors) {
        // An anchor's target page may not have been visited, for example one reached only through
        // a non-a reference, so it is read here.
        const auto html = reached.count(page) ? reached[page] : readText(page);
        if (!ids(html).count(id)) faults.push_back(page.filename().string() + " has no #" + id);
    }
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().extension() == ".html" && !reached.count(entry.path()))
            faults.push_back(entry.path().filename().string() + " is not reachable from the table of contents");
    if (pages) *pages = reached.size();
    return faults;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

TEST(HelpPages, TheShippedManualIsWholeAndSelfContained) {
    size_t pages = 0;
    const auto faults = checkManual(fs::path(TARNWICK_SOURCE_DIR) / "help", &pages);
    EXPECT_TRUE(faults.empty()) << joined(faults);
    // Ten pages or more shows that the contents really link out, not that index.html merely
    // exists.
    EXPECT_GE(pages, 10u) << "the table of contents leads to the topic pages";
}

TEST(HelpPages, TheBuildTreeHoldsTheManualBesideThePrograms) {
    const fs::path source = fs::path(TARNWICK_SOURCE_DIR) / "help";
    const fs::path built = fs::path(TARNWICK_BINARY_DIR) / "help";
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path copy = built / entry.path().lexically_relative(source);
        // Compares every source file byte for byte with its copy at the same relative path under
        // the build tree.
        EXPECT_EQ(readText(copy), readText(entry.path())) << copy;
    }
    // Makes sure an empty or missing source folder cannot pass with no comparisons made.
    EXPECT_GT(files, 0u);
}

// The checker itself: each small manual holds one fault it must name.
struct BrokenManual {
    const char* name;
    std::map<std::string, std::string> files;
    // files maps a relative path to its content, and fault is a substring that must occur in the
    // joined report.
    const char* fault;
};

class HelpChecker : public ::testing::TestWithParam<BrokenManual> {};

std::string page(const std::string& body) {
    // A title is always present, so a case does not also fail the no-title check.
    return "<html><head><title>t</title></head><body>" + body + "</body></html>";
}

TEST_P(HelpChecker, NamesTheFault) {
    tarnwick::testing::TempFolder folder;
    for (const auto& [name, text] : GetParam().files) {
        // Parent folders are created first, so a case may place files in subfolders.
        fs::create_directories((folder.path() / name).parent_path());
        std::ofstream(folder.path() / name, std::ios::binary) << text;
    }
    const std::string faults = joined(checkManual(folder.path()));
    // Only the named substring is checked. RemoteStyleSheet, for instance, also lacks
    // type="text/css" and reports that as well.
    EXPECT_NE(faults.find(GetParam().fault), std::string::npos) << faults;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, HelpChecker,
    ::testing::Values(
        BrokenManual{"MissingPage", {{"index.html", page(R"(<a href="gone.html">x</a>)")}}, "missing file"},
        BrokenManual{"MissingAnchor",
                     {{"index.html", page(R"(<a href="a.html#nowhere">x</a>)")}, {"a.html", page(R"(<p id="here">)")}},
                     "a.html has no #nowhere"},
        BrokenManual{"MissingAnchorOnTheSamePage", {{"index.html", page(R"(<a href="#top">x</a>)")}}, "has no #top"},
        BrokenManual{
            "Unreachable", {{"index.html", page("")}, {"orphan.html", page("")}}, "orphan.html is not reachable"},
        BrokenManual{"RemoteImage",
                     {{"index.html", page(R"(<img src="https://example.org/a.png">)")}},
                     "not inside the help folder"},
        BrokenManual{"RemoteStyleSheet",
                     {{"index.html",
                       "<html><head><title>t</title><link rel=\"stylesheet\" "
                       "href=\"//cdn.example.org/s.css\"></head></html>"}},
                     "not inside the help folder"},
        BrokenManual{
            "OutsideTheFolder", {{"index.html", page(R"(<img src="../secret.png">)")}}, "leaves the help folder"},
        BrokenManual{
            "UntypedStyleSheet",
            {{"index.html", "<html><head><title>t</title><link rel=\"stylesheet\" href=\"s.css\"></head></html>"},
             {"s.css", "body { color: red; }"}},
            "without type=\"text/css\""},
        BrokenManual{"Script", {{"index.html", page("<script>alert(1)</script>")}}, "a script"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
