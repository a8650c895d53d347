// The floor of a batch run: every package of a folder tree re-written with
// only its main part inflated and deflated anew (every other entry copied
// raw), saved under a temporary name and renamed over the original, one
// document after the other. No engine work at all: what any run must pay.
//
// usage: bench_floor FOLDER
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/word/package/Zip.h"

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
        std::ofstream(temp, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
        fs::rename(temp, entry.path());
        ++documents;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("floor: %d documents in %.2f s: %.1f documents/s\n", documents, seconds, documents / seconds);
    return 0;
}
