// The document engine's throughput over a folder of documents, one thread:
// a search-only pass and a replacing pass of three rows (body, headers,
// footers), each against its floor measured in the same run:
//   scan floor    - inflate the text parts and join their text (the least a search must do);
//   rewrite floor - re-write each package with only its main part inflated and
//                   deflated anew, every other entry copied raw, written durably (fsync before the
//                   rename, as the engine's save does): the least a change must do.
// Peak memory is printed after each pass (it must not grow with the number of documents).
//
// usage: bench_engine FOLDER   (make the folder with bench/make_corpus.py)
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "model/Entry.h"
#include "run/RunMode.h"
#include "run/WordConnector.h"
#include "word/Document.h"
#include "word/package/Package.h"
#include "word/package/Zip.h"

namespace fs = std::filesystem;
using namespace tarnwick;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the bytes as safely as the engine's save does: a temporary file,
// flushed to disk (fsync), then renamed over the original. Without the fsync
// the floor would skip a cost every durable save must pay.
void spit(const fs::path& p, const std::string& bytes) {
    fs::path tmp = p;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        std::perror("open");
        std::exit(1);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            std::perror("write");
            std::exit(1);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        std::perror("fsync");
        std::exit(1);
    }
    fs::rename(tmp, p);
}

long peakKiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

double timed(const std::vector<fs::path>& files, const std::function<void(const fs::path&)>& each) {
    auto t0 = std::chrono::steady_clock::now();
    for (const fs::path& f : files) each(f);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return static_cast<double>(files.size()) / s;
}

// Joins the text of every w:t of an XML part (no DOM: the least any search does).
size_t joinText(const std::string& xml, std::u16string& out) {
    size_t n = 0, at = 0;
    while ((at = xml.find("<w:t", at)) != std::string::npos) {
        at += 4;
        if (xml[at] != '>' && xml[at] != ' ') continue;
        size_t open = xml.find('>', at);
        size_t close = xml.find("</w:t>", open);
        if (open == std::string::npos || close == std::string::npos) break;
        for (size_t i = open + 1; i < close; ++i) out.push_back(static_cast<unsigned char>(xml[i]));
        n += close - open - 1;
        at = close;
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_engine FOLDER\n");
        return 2;
    }
    std::vector<fs::path> sources;
    for (const auto& e : fs::directory_iterator(argv[1]))
        if (e.path().extension() == ".docx") sources.push_back(e.path());
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        std::fprintf(stderr, "no .docx files in %s\n", argv[1]);
        return 2;
    }
    fs::path work = fs::temp_directory_path() / "tarnwick-bench-engine";
    fs::remove_all(work);
    fs::create_directories(work);
    std::vector<fs::path> files;
    auto refresh = [&] {
        files.clear();
        for (const fs::path& s : sources) {
            fs::copy_file(s, work / s.filename(), fs::copy_options::overwrite_existing);
            files.push_back(work / s.filename());
        }
    };
    refresh();

    std::vector<Entry> rows(3);
    rows[0].FindWhat = u"Contoso";
    rows[0].ReplaceWith = u"Fabrikam";
    rows[1].FindWhat = u"delivery date";
    rows[1].ReplaceWith = u"due date";
    rows[2].FindWhat = u"Northwind";
    rows[2].ReplaceWith = u"Southwind Traders";
    long total = 0;
    RunMode mode = RunMode::Replace;

    auto enginePass = [&](const fs::path& f) {
        word::Document doc(f, u"", u"");
        WordConnector connector;
        for (Entry& row : rows) {
            word::Range body = doc.Range();
            total += connector.SearchAndReplace11(body, row, mode);
            word::Section& s = doc.Sections(1);
            for (int i = 1; i <= 3; ++i) {
                word::Range h = s.Headers().Item(i).Range();
                if (h.End() > 0) total += connector.SearchAndReplace11(h, row, mode);
                word::Range ft = s.Footers().Item(i).Range();
                if (ft.End() > 0) total += connector.SearchAndReplace11(ft, row, mode);
            }
        }
        if (writesDocuments(mode)) doc.Save();
    };

    // Scan floor.
    size_t chars = 0;
    double scanFloor = timed(files, [&](const fs::path& f) {
        word::ZipArchive zip(slurp(f));
        std::u16string text;
        for (size_t i = 0; i < zip.entries().size(); ++i) {
            const std::string& n = zip.entries()[i].name;
            if (n == "word/document.xml" || n.rfind("word/header", 0) == 0 || n.rfind("word/footer", 0) == 0)
                chars += joinText(zip.inflate(i, word::Package::kMaxPartSize), text);
        }
    });
    long memScan = peakKiB();

    mode = RunMode::SearchOnly;
    double search = timed(files, enginePass);
    long memSearch = peakKiB();
    long found = total;

    // Rewrite floor.
    double rewriteFloor = timed(files, [&](const fs::path& f) {
        word::ZipArchive zip(slurp(f));
        word::ZipWriter w;
        for (size_t i = 0; i < zip.entries().size(); ++i) {
            if (zip.entries()[i].name == "word/document.xml")
                w.addDeflated(zip.entries()[i], zip.inflate(i, word::Package::kMaxPartSize), 6);
            else
                w.copyRaw(zip, i);
        }
        spit(f, w.finish(zip.comment()));
    });
    refresh();

    mode = RunMode::Replace;
    total = 0;
    double replace = timed(files, enginePass);
    long memReplace = peakKiB();

    std::printf("documents: %zu (text characters: %zu), occurrences found: %ld, replaced pass counted: %ld\n",
                files.size(), chars, found, total);
    std::printf("scan floor        %8.1f documents/s\n", scanFloor);
    std::printf("search pass       %8.1f documents/s  (%.2f x scan floor)\n", search, search / scanFloor);
    std::printf("rewrite floor     %8.1f documents/s\n", rewriteFloor);
    std::printf("replacing pass    %8.1f documents/s  (%.2f x rewrite floor)\n", replace, replace / rewriteFloor);
    std::printf("peak memory KiB   scan %ld, search %ld, replace %ld\n", memScan, memSearch, memReplace);
    fs::remove_all(work);
    return 0;
}
