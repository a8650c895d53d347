// Files dropped on the main window from a file manager: a project is opened,
// a folder or a text file chooses the documents, a list file on the
// Replacement tab is imported. Only a single local file or folder of those
// kinds is taken; anything else is refused, so the pointer shows it cannot drop.
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "gui/Trap.h"
#include "gui/mainwindow/FileTab.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";

enum class Dropped { Nothing, Project, Folder, DocumentList, ListFile };

struct DropTarget {
    Dropped kind = Dropped::Nothing;
    QString path;
};

DropTarget whatIsDropped(const QMimeData* data, bool onReplacementTab) {
    // File managers hand over text/uri-list; a text that merely looks like a path is not a file.
    if (!data || !data->hasFormat(QStringLiteral("text/uri-list"))) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.front().isLocalFile()) return {};
    const QFileInfo info(urls.front().toLocalFile());
    const QString path = info.absoluteFilePath();
    if (info.isDir()) return {Dropped::Folder, path};
    if (!info.isFile()) return {};
    const QString type = info.suffix().toLower();
    if (type == QLatin1String("mfs")) return {Dropped::Project, path};
    if (type == QLatin1String("txt")) return {Dropped::DocumentList, path};
    const bool listFile = type == QLatin1String("csv") || type == QLatin1String("tab") ||
                          type == QLatin1String("xls") || type == QLatin1String("xlsx");
    if (listFile && onReplacementTab) return {Dropped::ListFile, path};
    return {};
}

}  // namespace

void frmMain::acceptFileDrops() {
    setAcceptDrops(true);
    // A text box would take a dropped file as the text of its address: the
    // window takes it instead, wherever it is dropped.
    for (QLineEdit* text : findChildren<QLineEdit*>()) text->setAcceptDrops(false);
}

bool frmMain::takesDrop(const QMimeData* data) const {
    return !isRunning() && whatIsDropped(data, mTabs->currentWidget() == mReplacement).kind != Dropped::Nothing;
}

void frmMain::dragEnterEvent(QDragEnterEvent* event) {
    if (takesDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmMain::dragMoveEvent(QDragMoveEvent* event) {
    if (takesDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void frmMain::dropEvent(QDropEvent* event) {
    if (!takesDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    const DropTarget target = whatIsDropped(event->mimeData(), mTabs->currentWidget() == mReplacement);
    event->acceptProposedAction();
    // The file manager waits for the drop to end: questions come after it.
    QTimer::singleShot(0, this, [this, target] {
        trap("Form_OLEDragDrop", kWindow, [&](RoutineLog& log) {
            log.step(10);
            switch (target.kind) {
                case Dropped::Project:
                    OpenProject(target.path);
                    break;
                case Dropped::Folder:
                    mFiles->scanFolder(target.path);
                    mTabs->setCurrentWidget(mFiles);
                    break;
                case Dropped::DocumentList:
                    mFiles->listDocumentsFrom(target.path);
                    mTabs->setCurrentWidget(mFiles);
                    break;
                case Dropped::ListFile:
                    log.step(20);
                    if (askToSaveChanges() != SetAside::Stay) importList(target.path);
                    break;
                case Dropped::Nothing:
                    break;
            }
        });
    });
}

}  // namespace tarnwick::gui
