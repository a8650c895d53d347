#pragma once
// What a Linux desktop needs to know the project files and open them with the
// program: a shared-mime-info package for the type, a desktop entry that
// opens a file of the type, and the icon in the hicolor theme. The same files
// are written per user at every start and installed with the program.
#include <QByteArray>
#include <QString>
#include <filesystem>
#include <vector>

namespace tarnwick::gui {

struct FileType {
    QString progId;       // names the desktop entry, the icon and the MIME type
    QString extension;    // without its dot
    QString description;  // the type's comment
};

// The project file type as the program registers it; progId is the
// executable's base name.
FileType projectFileType(const QString& progId);

// "application/x-<progId>-project".
QString mimeTypeName(const FileType& type);
// "<progId>.desktop", the entry's desktop file ID.
QString desktopFileId(const FileType& type);

// The Exec key's form of one argument (Desktop Entry rules): quoted when it
// holds a reserved character, '%' doubled, then escaped as a string value.
QString desktopExecArgument(const QString& argument);

QByteArray mimePackageXml(const FileType& type);
// program: what Exec starts, an absolute path or a name found on PATH.
QByteArray desktopEntry(const FileType& type, const QString& program);

struct DesktopFile {
    std::filesystem::path relative;  // below a share/ (XDG data) folder
    QByteArray content;
};

// The MIME package, the desktop entry and the icons, placed as an XDG data
// folder holds them (mime/packages/, applications/, icons/hicolor/).
std::vector<DesktopFile> desktopFiles(const FileType& type, const QString& program);

}  // namespace tarnwick::gui
