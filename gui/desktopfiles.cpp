// Writes the installed form of the desktop integration (the MIME package, the
// desktop entry starting "tarnwick" from PATH, the icons) into a share/
// folder of the build tree, for `cmake --install` to copy.
#include <cstdio>
#include <filesystem>

#include "base/AtomicFile.h"
#include "gui/desktop/DesktopFiles.h"

int main(int argc, char** argv) {
    using namespace tarnwick::gui;
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <share folder>\n", argv[0]);
        return 2;
    }
    const std::filesystem::path share = argv[1];
    const QString program = QStringLiteral("tarnwick");
    for (const auto& file : desktopFiles(projectFileType(program), program)) {
        const auto target = share / file.relative;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        if (!ec)
            ec = tarnwick::replaceFileAtomically(
                target, std::string_view(file.content.constData(), size_t(file.content.size())));
        if (ec) {
            std::fprintf(stderr, "%s: %s\n", target.c_str(), ec.message().c_str());
            return 1;
        }
    }
    return 0;
}
