// The floor of a batch run: every package of a folder tree re-written with
// only its main part inflated and deflated anew (every other entry copied
// raw), saved under a temporary name, flushed to disk and renamed over the
// original, one document after the other, as every safe save must. No engine
// work at all: what any replacing run pays. The main part is deflated at the
// given level (default 1, the level the engine saves at) with the engine's
// own deflate, so the floor moves with the library the product uses.
//
// usage: bench_floor FOLDER [LEVEL]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "word/package/Zip.h"

namespace fs = std::filesystem;
using tarnwick::word::ZipArchive;
using tarnwick::word::ZipWriter;

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: bench_floor FOLDER [LEVEL]\n");
        return 2;
    }
    const int level = argc == 3 ? std::atoi(argv[2]) : 1;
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
                writer.addDeflated(e, zip.inflate(i, 1ull << 30), level);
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
    std::printf("floor (level %d): %d documents in %.2f s: %.1f documents/s\n", level, documents, seconds,
                documents / seconds);
    return 0;
}
