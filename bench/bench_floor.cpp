// The floor of a batch run: every package of a folder tree re-written with
// only its main part inflated and deflated anew (every other entry copied
// raw), saved under a temporary name, flushed to disk and renamed over the
// original, one document after the other, as every safe save must. No engine
// work at all: what any replacing run pays.
//
// usage: bench_floor FOLDER
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "word/package/Zip.h"

namespace fs = std::filesystem;
using tarnwick::word::ZipArchive;
using tarnwick::word::ZipWriter;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_floor FOLDER\n");
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    int documents = 0;
    for (const auto& entry : fs::recursive_directory_iterator(argv[1])) {
        if (!entry.is_regular_file() || entry.path().extension() != ".docx") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ZipArchive zip(std::move(bytes));
        ZipWriter writer;
        for (size_t i = 0; i < zip.entries().size(); ++i) {
            const auto& e = zip.entries()[i];
            if (e.name == "word/document.xml") {
                writer.addDeflated(e, zip.inflate(i, 1ull << 30), 6);
            } else {
                writer.copyRaw(zip, i);
            }
        }
        const std::string out = writer.finish(zip.comment());
        const fs::path temp = entry.path().string() + ".floor-tmp";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size()) || ::fsync(fd) != 0) {
            std::perror(temp.c_str());
            return 1;
        }
        ::close(fd);
        fs::rename(temp, entry.path());
        ++documents;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("floor: %d documents in %.2f s: %.1f documents/s\n", documents, seconds, documents / seconds);
    return 0;
}
