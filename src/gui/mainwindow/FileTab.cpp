/*
 * Holds the controls that decide which documents a run takes: a start folder scanned for a file
 * type, with or without subfolders, or a text file listing documents. The two radio buttons switch
 * which controls are enabled through optFileProcess_Click, and each edit emits modified. The file
 * type box keeps only whole patterns. Its validator lets partial ones through while typing,
 * fileTypeEdited remembers the last whole one and tints the field while a partial one shows, and
 * leaving the box puts the last whole one back. saveInto and showFrom copy all of this to and from
 * a clsProjectWord.
 */
#include "gui/mainwindow/FileTab.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QValidator>

#include "base/DocumentFormats.h"
#include "gui/GuiText.h"
#include "gui/Named.h"
#include "gui/Trap.h"
#include "gui/mainwindow/MainTexts.h"
#include "gui/mainwindow/Twips.h"
#include "run/FileSelection.h"

namespace tarnwick::gui {
namespace {

// Window name passed to trap together with each routine's name.
constexpr const char* kWindow = "frmMain";

// Any character but the ones that end a piece or would make it a wider match.
const QRegularExpression kPattern(QStringLiteral(R"(^\*\.[^;*?.\s/\\]+(;\*\.[^;*?.\s/\\]+)*$)"));

// Accepts what can still grow into a pattern, so typing is not stopped halfway.
class FileTypeValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Invalid makes the field refuse the keystroke; Intermediate keeps the text without it
    // counting as finished.
    State validate(QString& input, int&) const override {
        if (FileTab::isFileTypePattern(input)) return Acceptable;
        // Completed by one more piece: "*.doc;" + "*.x", "*." + "x", "*" + ".x".
        for (const char* tail : {"x", ".x", "*.x"})
            if (FileTab::isFileTypePattern(input + QLatin1String(tail))) return Intermediate;
        // An empty field is allowed so the text can be cleared and typed anew. Anything else that
        // no single piece completes is refused, e.g. "doc" or "*.d*".
        return input.isEmpty() ? Intermediate : Invalid;
    }
};

}  // namespace

bool FileTab::isFileTypePattern(const QString& text) {
    // Example: "*.doc;*.txt" matches, while "*.doc;", "*.*" and "*.doc txt" do not.
    return kPattern.match(text).hasMatch();
}

QStringList FileTab::fileTypes() {
    QStringList types;
    // The offered types come from fileTypePatterns in its order; the first is the one the box
    // starts with.
    for (const std::u16string& pattern : fileTypePatterns()) types << qs(pattern);
    return types;
}

FileTab::FileTab(UserDialogs& dialogs, QWidget* parent) : QWidget(parent), mDialogs(dialogs) {
    setObjectName(QStringLiteral("pnlFileToProcess"));
    auto* frame = named(new QFrame, "fraFileProcess");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(twips(50), twips(50), twips(50), twips(50));
    outer->addWidget(frame);

    auto* subFolder = named(new QWidget, "pnlSubFolder");
    mOptFileProcess[0] = named(new QRadioButton(tr("S&can for files")), "optFileProcess(0)");
    mOptFileProcess[1] = named(new QRadioButton(tr("Get &filenames from a text file :")), "optFileProcess(1)");
    auto* group = new QButtonGroup(this);
    group->addButton(mOptFileProcess[0], 0);
    group->addButton(mOptFileProcess[1], 1);
    auto* lblStartfolder = named(new QLabel(tr("Start folder")), "lblStartfolder");
    mTxtStartFolder = named(new QLineEdit, "txtStartFolder");
    mCmdBrowse2 = named(new QPushButton(QStringLiteral("...")), "cmdBrowse2");
    auto* lblFileType = named(new QLabel(tr("File Type")), "lblFileType");
    mCboFileTypes = named(new QComboBox, "cboFileTypes");
    mCboFileTypes->addItems(fileTypes());
    mCboFileTypes->setMinimumWidth(twips(4500));
    mCboFileTypes->setEditable(true);
    // NoInsert: Enter does not add the typed text as a new item.
    mCboFileTypes->setInsertPolicy(QComboBox::NoInsert);
    // Completing "*." to the first offered pattern would overwrite what is being typed.
    mCboFileTypes->setCompleter(nullptr);
    mCboFileTypes->lineEdit()->setValidator(new FileTypeValidator(mCboFileTypes));
    // The first offered type is the fallback until a whole pattern is typed.
    mLastFileType = mCboFileTypes->currentText();
    mChkIncludesubfolders = named(new QCheckBox(tr("Include &Subfolders")), "chkIncludesubfolders");
    mTxtGetFileName = named(new QLineEdit, "txtGetFileName");
    mCmdBrowse3 = named(new QPushButton(QStringLiteral("...")), "cmdBrowse3");
    for (QPushButton* browse : {mCmdBrowse2, mCmdBrowse3}) browse->setFixedWidth(twips(450));
    lblStartfolder->setBuddy(mTxtStartFolder);
    lblFileType->setBuddy(mCboFileTypes);

    auto* layout = new QGridLayout(subFolder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setColumnMinimumWidth(0, twips(300));
    layout->addWidget(mOptFileProcess[0], 0, 0, 1, 3);
    layout->addWidget(lblStartfolder, 1, 1, 1, 2);
    layout->addWidget(mTxtStartFolder, 2, 1);
    layout->addWidget(mCmdBrowse2, 2, 2);
    layout->addWidget(lblFileType, 3, 1, 1, 2);
    layout->addWidget(mCboFileTypes, 4, 1, Qt::AlignLeft);
    layout->addWidget(mChkIncludesubfolders, 5, 1, 1, 2);
    layout->addItem(new QSpacerItem(0, twips(200)), 6, 0);
    layout->addWidget(mOptFileProcess[1], 7, 0, 1, 3);
    layout->addWidget(mTxtGetFileName, 8, 1);
    layout->addWidget(mCmdBrowse3, 8, 2);
    layout->setColumnStretch(1, 1);

    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(twips(75), twips(175), twips(75), twips(100));
    frameLayout->addWidget(subFolder);
    frameLayout->addStretch();

    connect(mCmdBrowse2, &QPushButton::clicked, this, &FileTab::cmdBrowse2_Click);
    connect(mCmdBrowse3, &QPushButton::clicked, this, &FileTab::cmdBrowse3_Click);
    // toggled fires for both buttons on a switch; acting only on the one turned on gives exactly
    // one optFileProcess_Click per switch.
    for (int i = 0; i < 2; ++i)
        connect(mOptFileProcess[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) optFileProcess_Click(i);
        });
    connect(mChkIncludesubfolders, &QCheckBox::toggled, this, &FileTab::modified);
    connect(mCboFileTypes, &QComboBox::editTextChanged, this, &FileTab::fileTypeEdited);
    // The box's editingFinished waits for a whole pattern: leaving it is
    // watched instead (the box holds the focus for its text field).
    mCboFileTypes->installEventFilter(this);
    for (QLineEdit* text : {mTxtStartFolder, mTxtGetFileName})
        connect(text, &QLineEdit::textChanged, this, &FileTab::modified);

    // Checked after the connections, so optFileProcess_Click(0) runs and sets the first enabled
    // state.
    mOptFileProcess[0]->setChecked(true);
}

void FileTab::optFileProcess_Click(int index) {
    trap("optFileProcess_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        // Index 0 is scanning and 1 is the list file, as numbered in the button group.
        const bool scan = index == 0;
        mTxtStartFolder->setEnabled(scan);
        mCmdBrowse2->setEnabled(scan);
        mCboFileTypes->setEnabled(scan);
        // A listed document is taken as it is listed: there are no subfolders to walk.
        mChkIncludesubfolders->setEnabled(scan);
        mTxtGetFileName->setEnabled(!scan);
        mCmdBrowse3->setEnabled(!scan);
        emit modified();
    });
}

void FileTab::cmdBrowse2_Click() {
    trap("cmdBrowse2_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString chosen = mDialogs.folder(this, mainText(u"dlgStartFolder.caption"));
        // An empty result means no folder was chosen; the field keeps its text.
        if (chosen.isEmpty()) return;
        log.step(20);
        showStartFolder(chosen);
    });
}

void FileTab::showStartFolder(const QString& folder) {
    // cleanPath folds ".." and doubled separators and uses '/'; e.g. "/data//docs/../in" shows as
    // "/data/in/". A path already ending in '/', such as "/", gets no second one.
    QString shown = QDir::cleanPath(folder);
    if (!shown.endsWith(QLatin1Char('/'))) shown += QLatin1Char('/');
    mTxtStartFolder->setText(shown);
}

void FileTab::scanFolder(const QString& folder) {
    // Checking the button runs optFileProcess_Click through its toggled connection, so the
    // controls are set before the folder is shown.
    mOptFileProcess[0]->setChecked(true);
    showStartFolder(folder);
}

void FileTab::listDocumentsFrom(const QString& textFile) {
    mOptFileProcess[1]->setChecked(true);
    mTxtGetFileName->setText(textFile);
}

void FileTab::fileTypeEdited(const QString& text) {
    const bool whole = isFileTypePattern(text);
    // Only a whole pattern replaces the fallback that fileTypeFinished and saveInto use.
    if (whole) mLastFileType = text;
    QPalette palette = mCboFileTypes->lineEdit()->palette();
    // The box's own base colour for a whole pattern; light red while it is partial.
    palette.setColor(QPalette::Base, whole ? mCboFileTypes->palette().color(QPalette::Base) : QColor(255, 220, 220));
    mCboFileTypes->lineEdit()->setPalette(palette);
    emit modified();
}

// Watches the combo box the constructor installed the filter on; any loss of focus except to a
// popup counts as leaving.
bool FileTab::eventFilter(QObject* watched, QEvent* event) {
    // A menu or the box's own list opening is no leaving.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
        fileTypeFinished();
    // The event is never consumed here, so the box still handles it.
    return QWidget::eventFilter(watched, event);
}

void FileTab::fileTypeFinished() {
    // Example: with "*.doc" as the last whole pattern and "*.do;" left in the field, the field
    // returns to "*.doc".
    if (!isFileTypePattern(mCboFileTypes->currentText())) mCboFileTypes->setEditText(mLastFileType);
}

void FileTab::cmdBrowse3_Click() {
    trap("cmdBrowse3_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const QString chosen =
            mDialogs.openFileName(this, mainText(u"dlgFileList.caption"), fileFilter(u"filterText", "*.txt"));
        if (chosen.isEmpty()) return;
        log.step(20);
        // A chosen name without the txt extension, or one that does not exist, is refused with a
        // message and empties the field, so no older name is left standing.
        if (!CheckFileExt(u16(chosen), u"txt")) {
            mDialogs.message(this, 1006, Icon::Information, Buttons::Ok);
            mTxtGetFileName->clear();
        } else if (!QFileInfo::exists(chosen)) {
            mDialogs.message(this, 1008, Icon::Information, Buttons::Ok);
            mTxtGetFileName->clear();
        } else {
            mTxtGetFileName->setText(chosen);
        }
    });
}

void FileTab::saveInto(clsProjectWord& project) const {
    project.IncudeSubFolder = mChkIncludesubfolders->isChecked();
    // An unfinished pattern is never what a run or the project file takes.
    const QString typed = mCboFileTypes->currentText();
    // Example: with "*.doc" last whole and "*.do" still in the field, "*.doc" is stored.
    project.FileType = u16(isFileTypePattern(typed) ? typed : mLastFileType);
    project.IsScanFolder = mOptFileProcess[0]->isChecked();
    project.StartFolder = u16(mTxtStartFolder->text());
    project.GetFileNameFromTextFile = u16(mTxtGetFileName->text());
}

void FileTab::showFrom(const clsProjectWord& project) {
    mChkIncludesubfolders->setChecked(project.IncudeSubFolder);
    const QString type = qs(project.FileType);
    // An empty type takes the first offered pattern; otherwise only an exact, case-sensitive match
    // counts.
    int item = type.isEmpty() ? 0 : mCboFileTypes->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item < 0) {
        // A pattern written elsewhere is kept as it is rather than lost.
        mCboFileTypes->addItem(type);
        item = mCboFileTypes->count() - 1;
    }
    mCboFileTypes->setCurrentIndex(item);
    // setCurrentIndex leaves typed text in place when the index already was item, so the item's
    // text is set outright.
    mCboFileTypes->setEditText(mCboFileTypes->itemText(item));
    // Whatever the project stored becomes the fallback, even an added pattern that
    // isFileTypePattern would reject.
    mLastFileType = mCboFileTypes->currentText();
    // Checking the button reruns optFileProcess_Click, so the enabled controls follow the project.
    mOptFileProcess[project.IsScanFolder ? 0 : 1]->setChecked(true);
    mTxtStartFolder->setText(qs(project.StartFolder));
    mTxtGetFileName->setText(qs(project.GetFileNameFromTextFile));
}

}  // namespace tarnwick::gui
