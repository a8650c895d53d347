// The floor of a search-only batch run: every package of a folder tree read,
// its main part, headers and footers inflated (with the engine's own inflate)
// and parsed, and the text of their w:t elements walked, one document after
// the other. Nothing is written: what any search of the body, headers and
// footers pays.
//
// usage: bench_scan_floor FOLDER
#include <pugixml.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "word/package/Zip.h"

namespace fs = std::filesystem;
using tarnwick::word::ZipArchive;

namespace {

bool isStoryPart(std::string_view name) {
    auto headerOrFooter = [&](std::string_view stem) {
        return name.substr(0, stem.size()) == stem && name.size() > 4 && name.substr(name.size() - 4) == ".xml";
    };
    return name == "word/document.xml" || headerOrFooter("word/header") || headerOrFooter("word/footer");
}

// Characters of every w:t below node (what a search has to look at).
size_t walkText(pugi::xml_node node) {
    size_t characters = 0;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        if (std::strcmp(c.name(), "w:t") == 0)
            characters += std::strlen(c.child_value());
        else
            characters += walkText(c);
    }
    return characters;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_scan_floor FOLDER\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    int documents = 0;
    size_t characters = 0;
    for (const auto& entry : fs::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file() || entry.path().extension() != ".docx") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ZipArchive zip(std::move(bytes));
        for (size_t i = 0; i < zip.entries().size(); ++i) {
            if (!isStoryPart(zip.entries()[i].name)) continue;
            const std::string xml = zip.inflate(i, 1ull << 30);
            pugi::xml_document doc;
            if (!doc.load_buffer(xml.data(), xml.size())) {
                std::fprintf(stderr, "%s: %s is not well-formed\n", entry.path().c_str(),
                             zip.entries()[i].name.c_str());
                return 1;
            }
            characters += walkText(doc.document_element());
        }
        ++documents;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("scan floor: %d documents (%zu characters) in %.2f s: %.1f documents/s\n", documents, characters,
                seconds, documents / seconds);
    return 0;
}
