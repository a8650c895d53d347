// The main window's texts from the current language file, and the language
// dialog that changes it.
#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolBar>

#include "gui/AccessibleTexts.h"
#include "gui/AppLanguage.h"
#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/frmChangeLanguage.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"
#include "gui/results/PreviewPanel.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";

QString caption(const QString& key) {
    return qs(ReadLngValue(u"frmMain", u16(key)));
}

QString hint(const QString& key) {
    return qs(ReadLngValue(u"global msg", u16(key)));
}

// Hints of the main window may hold the four characters "\r\n" for a line break.
QString withLineBreaks(QString text) {
    return text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\n"));
}

constexpr const char* kCaptioned[] = {
    // command buttons
    "cmdStartSearching", "cmdStartReplacing", "cmdBrowse2", "cmdBrowse3", "btnFileName", "cmdAdd", "cmdDelete",
    // labels
    "lblISOVersion", "lblRevisionBy", "lblRevison", "lblPasswordProtect", "lblPasswordOpen", "lblMSwordVerions",
    "lblSpreadsheettypes", "lblStartfolder", "lblSearchType", "lblSearchLocation", "lblDivide", "lblDocumentsAtATime",
    "lblRevisionAuthor", "lblFileType",
    // check boxes
    "chkRetainFileDates", "chkUpdateFieldCode", "chkBackUpMode", "chkForceToSaveChanges", "chkIncludesubfolders",
    "chkMatchCase", "chkWholeWord", "chkFieldCodes", "chkFirstOnly", "chkIgnoreOwnerFiles", "chkAllowRoundTripLoss",
    // spin boxes: the caption is the text shown for their lowest value
    "txtDocumentsAtATime"};

constexpr const char* kHintOnly[] = {
    "txtRevisonProperty", "txtRevisionAuthor", "txtPasswordOpen", "txtPasswordunprotext",
    "txtStartFolder",     "txtGetFileName",    "txtLoadsearch",   "cboversion",
    "cboWordVersions",    "cboFileTypes",      "CboSearchType",   "vsflex",
    "cboLookIn"};

constexpr const char* kOptionArrays[] = {"optLoad(0)", "optLoad(1)", "optFileProcess(0)", "optFileProcess(1)"};

constexpr const char* kMenuItems[] = {
    "mnuFile",       "mnuNew",         "mnuOpen",           "menuSave",   "menuSaveAs",
    "mnuRecent",     "mnuUndoLastRun", "mnuExit",           "menuOption", "mnuStartProcessing",
    "mnuImportList", "mnuExportList",  "mnuChangeLanguage", "mnuHelp",    "mnuHelp1",
    "mnuHomePage",   "mnuEdit",        "mnuUndo",           "mnuRedo"};

void setCaption(QWidget* control, const QString& text) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* spin = qobject_cast<QSpinBox*>(control)) {
        spin->setSpecialValueText(text);
        // The box forgets its size for the old text but does not tell its
        // layout, which would keep it as narrow as before ("Alle Kerne" cut).
        spin->updateGeometry();
    }
}

}  // namespace

void frmMain::LoadLng() {
    trap("LoadLng", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mTitleText = caption(QStringLiteral("frmMain.caption"));
        log.step(20);
        if (mProjectPath.isEmpty() || !mProjectPath.contains(mDisplayName)) mDisplayName = messageWithArgs(1020, {});
    });

    // From here on a missing control or key skips that one text only.
    for (const char* name : kCaptioned) {
        auto* control = findChild<QWidget*>(QLatin1String(name));
        if (!control) continue;
        const QString key = QLatin1String(name);
        setCaption(control, caption(key + QStringLiteral(".caption")));
        control->setToolTip(withLineBreaks(hint(key + QStringLiteral(".Hint"))));
    }
    for (const char* name : kHintOnly)
        if (auto* control = findChild<QWidget*>(QLatin1String(name)))
            control->setToolTip(withLineBreaks(hint(QLatin1String(name) + QStringLiteral(".Hint"))));
    for (const char* name : kOptionArrays) {
        auto* option = findChild<QAbstractButton*>(QLatin1String(name));
        if (!option) continue;
        option->setText(caption(QLatin1String(name) + QStringLiteral(".caption")));
        option->setToolTip(hint(QLatin1String(name) + QStringLiteral(".Hint")));
    }
    // The toolbar's name shows in the window's context menu, its buttons'
    // names where a screen reader or a narrow window shows them.
    mToolbar->setWindowTitle(caption(QStringLiteral("tblTarnwick.caption")));
    const char* toolbarButtons[] = {"tblTarnwickOpen", "tblTarnwickSave", "tblTarnwickHelp"};
    for (int i = 0; i < 3; ++i)
        if (auto* button = mToolbar->findChild<QAction*>(QLatin1String(toolbarButtons[i]))) {
            button->setText(caption(QStringLiteral("tblTarnwick%1.caption").arg(i + 1)));
            button->setToolTip(hint(QStringLiteral("tblTarnwick%1.Hint").arg(i + 1)));
        }
    for (const char* name : kMenuItems)
        for (auto* item : findChildren<QAction*>(QLatin1String(name)))
            item->setText(caption(QLatin1String(name) + QStringLiteral(".caption")));
    // The recent files keep their paths; the item of an empty list says so in the language.
    GetMRUFileList();
    for (int tab = 0; tab < mTabs->count(); ++tab)
        mTabs->setTabText(tab, caption(QStringLiteral("SSTab1.TabCaption(%1)").arg(tab)));
    QStringList headings;
    for (int column = 0; column < EntriesModel::kColumnCount; ++column)
        headings << caption(QStringLiteral("vsflex.TextMatrix(0,%1)").arg(column));
    mReplacement->model().setHeaders(headings);
    if (auto* preview = findChild<QPushButton*>(QStringLiteral("cmdStartPreview"))) {
        preview->setText(PreviewPanel::startCaption());
        preview->setToolTip(withLineBreaks(PreviewPanel::startHint()));
    }
    if (mHelp) mHelp->LoadLng();
    applyAccessibleTexts(*this, u"frmMain");
    // A hint shown in the old language would stay until the mouse moves on.
    mHintPanel->clear();

    SetCaption();
}

void frmMain::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) LoadLng();
    QMainWindow::changeEvent(event);
}

void frmMain::mnuChangeLanguage_Click() {
    trap("mnuChangeLanguage_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        frmChangeLanguage dialog(mSettings, this);
        // Every open window takes the new language, and Qt's own texts with it.
        connect(&dialog, &frmChangeLanguage::LanguageChanged, this, &applyLanguage);
        log.step(20);
        mDialogs.exec(dialog);
    });
}

}  // namespace tarnwick::gui
