/*
 * Builds the contents of the files a freedesktop desktop uses for the project type: a
 * shared-mime-info XML package, a Desktop Entry and the PNG and SVG icons from AppIcon. Every name
 * is derived from the FileType's progId (MIME type, desktop file ID, icon name, file names), so
 * the three kinds of file refer to one another. Text placed in XML is HTML-escaped, text placed in
 * the entry goes through the string-value escape, and the program in Exec gets Exec's quoting
 * first. desktopFiles gathers everything as paths relative to an XDG data folder and leaves the
 * writing to its caller.
 */
#include "gui/desktop/DesktopFiles.h"

#include "gui/desktop/AppIcon.h"

namespace tarnwick::gui {
namespace {

// toHtmlEscaped covers <, >, & and the double quote, which suffices for the element text and the
// double-quoted attribute values below.
QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// Desktop Entry string values escape these; anything else stands as itself.
QString escapedStringValue(const QString& text) {
    // A backslash in the value comes out doubled, and a newline becomes a backslash followed by n,
    // so each value stays on its one line.
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

}  // namespace

// The extension and description are fixed here and only progId varies, so every registration under
// the same executable name gives identical files.
FileType projectFileType(const QString& progId) {
    return {progId, QStringLiteral("mfs"), QStringLiteral("Marrowfin-Word Setting File")};
}

// For progId foo this gives application/x-foo-project.
QString mimeTypeName(const FileType& type) {
    return QStringLiteral("application/x-%1-project").arg(type.progId);
}

QString desktopFileId(const FileType& type) {
    return type.progId + QStringLiteral(".desktop");
}

// Example: /opt/my app/run holds a space, so it comes out in double quotes; 50%.sh holds no
// reserved character and becomes 50%%.sh unquoted. For a$b the dollar forces quotes and gets a
// backslash, and escapedStringValue then doubles that backslash.
QString desktopExecArgument(const QString& argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted too, as a pair of quotes, so that it still counts as one
    // argument.
    bool quote = argument.isEmpty();
    QString inner;
    for (const QChar c : argument) {
        if (reserved.contains(c)) quote = true;
        // Inside quotes these four keep their meaning only behind a backslash.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            inner += QLatin1Char('\\');
        // A lone '%' would start a field code.
        if (c == QLatin1Char('%')) inner += QLatin1Char('%');
        inner += c;
    }
    return escapedStringValue(quote ? QLatin1Char('"') + inner + QLatin1Char('"') : inner);
}

QByteArray mimePackageXml(const FileType& type) {
    // A project file begins with the header of a one-dimensional byte array
    // (u16 1 at offset 0) and holds a named-value bag ("TWPB") from offset
    // 10, so a renamed project is still recognised by its content.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
               "  <mime-type type=\"%1\">\n"
               "    <comment>%2</comment>\n"
               "    <icon name=\"%3\"/>\n"
               "    <glob pattern=\"*.%4\"/>\n"
               "    <magic priority=\"60\">\n"
               "      <match type=\"string\" offset=\"10\" value=\"TWPB\">\n"
               "        <match type=\"little16\" offset=\"0\" value=\"1\"/>\n"
               "      </match>\n"
               "    </magic>\n"
               "  </mime-type>\n"
               "</mime-info>\n")
        .arg(xmlEscaped(mimeTypeName(type)), xmlEscaped(type.description), xmlEscaped(type.progId),
             xmlEscaped(type.extension))
        .toUtf8();
}

// TryExec takes the program as a plain string value while Exec takes it in Exec's quoted form
// followed by %f, so the desktop passes a single file per start. Icon names the progId, which
// desktopFiles also uses as the icon files' name in hicolor.
QByteArray desktopEntry(const FileType& type, const QString& program) {
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Version=1.4\n"
               "Name=Marrowfin for Word\n"
               "GenericName=Find and Replace in Documents\n"
               "Comment=Finds and replaces text in many Word documents in one run\n"
               "TryExec=%1\n"
               "Exec=%2 %f\n"
               "Icon=%3\n"
               "Terminal=false\n"
               "Categories=Office;WordProcessor;\n"
               "MimeType=%4;\n"
               "StartupNotify=true\n")
        .arg(escapedStringValue(program), desktopExecArgument(program), type.progId, mimeTypeName(type))
        .toUtf8();
}

// The order is MIME package, desktop entry, one PNG per size in appIconSizes, then the SVG;
// registerFileType tells the first two apart by their first path component.
std::vector<DesktopFile> desktopFiles(const FileType& type, const QString& program) {
    const std::string id = type.progId.toStdString();
    std::vector<DesktopFile> files;
    files.push_back({std::filesystem::path("mime/packages") / (id + ".xml"), mimePackageXml(type)});
    files.push_back({std::filesystem::path("applications") / (id + ".desktop"), desktopEntry(type, program)});
    const std::filesystem::path hicolor = "icons/hicolor";
    for (const int size : appIconSizes()) {
        // For size 48 the folder is 48x48, giving icons/hicolor/48x48/apps/<progId>.png.
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        files.push_back({hicolor / folder / "apps" / (id + ".png"), appIconPng(size)});
    }
    files.push_back({hicolor / "scalable/apps" / (id + ".svg"), appIconSvg()});
    return files;
}

}  // namespace tarnwick::gui
