/*
 * Builds the main window: menus, a toolbar, the replacement, file and option tabs, the start
 * buttons, and a status bar whose panel shows hints. The project counts as modified when a tab's
 * modified signal has set mChangedOutsideList, or when the replacement grid's undo stack is away
 * from its clean index. showModified combines the two, and SetCaption puts the result in the
 * title. Closing and Exit share askToSaveChanges, but only a close writes the defaults file. While
 * a run is going, both set a flag and cancel the run rather than end at once.
 */
#include "gui/mainwindow/frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>

#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "gui/mainwindow/FileTab.h"
#include "gui/mainwindow/HintTracker.h"
#include "gui/mainwindow/OptionTab.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/Twips.h"
#include "run/RunFlags.h"

namespace tarnwick::gui {
namespace {

constexpr const char* kWindow = "frmMain";

QAction* namedAction(QMenu* menu, const char* name, const QString& caption) {
    auto* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

// The name goes on the menu and on the action that shows it in the bar, so a lookup of either
// finds it under the same name.
QMenu* namedMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

void separator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QLatin1String(name));
}

}  // namespace

frmMain::frmMain(UserDialogs& dialogs, SettingsStore& settings, const QString& commandLine, QWidget* parent)
    : QMainWindow(parent),
      mDialogs(dialogs),
      mSettings(settings),
      mRecent(settings),
      mMessages(dialogs, this),
      mDisplayName(tr("Untitled")),
      mTitleText(QStringLiteral("Marrowfin for Word")) {
    setObjectName(QStringLiteral("frmMain"));
    SetCaption();

    buildMenus();
    buildToolbar();
    buildBody();
    buildEditMenu();
    buildStatusBar();
    // watchHints needs the hint panel that buildStatusBar creates, and the minimum size below
    // reads minimumSizeHint, so both come after every part is built.
    watchHints();
    // The grid's rows need more height than the old measure left them.
    setMinimumSize(twips(10230), std::max(twips(7975), minimumSizeHint().height()));
    acceptFileDrops();

    // The defaults load first; a project named on the command line is opened only afterwards.
    LoadProject();
    GetMRUFileList();
    LoadLng();
    if (!commandLine.isEmpty()) OpenProject(commandLine);
}

frmMain::~frmMain() {
    // The run is stopped before any part of the window goes.
    stopRunBeforeEnding();
    // An open cell editor commits its text when the window loses the focus
    // on closing. That must happen while the list it writes to still exists:
    // QWidget's own destructor would close the window after this class's
    // members (the list among them) are gone.
    hide();
    // The undo stack empties itself as the grid goes and reports it; this
    // window, half gone by then, must not hear it.
    QObject::disconnect(&mReplacement->history().stack(), nullptr, this, nullptr);
    // Deleting the central widget now destroys the tabs while mApp and mDialogs, which they hold
    // by reference, still exist.
    delete takeCentralWidget();
}

void frmMain::buildMenus() {
    QMenuBar* bar = menuBar();
    QMenu* file = namedMenu(bar, "mnuFile", tr("&File"));
    auto* newProject = namedAction(file, "mnuNew", tr("&New"));
    newProject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    auto* open = namedAction(file, "mnuOpen", tr("&Open"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    auto* save = namedAction(file, "menuSave", tr("&Save"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    auto* saveAs = namedAction(file, "menuSaveAs", tr("Save&As"));
    // The desktop's key: Ctrl+A selects all, in the grid and in the text boxes.
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    separator(file, "mnusep1");
    mRecentMenu = file->addMenu(tr("&Recent Files"));
    mRecentMenu->setObjectName(QStringLiteral("mnuRecent"));
    mRecentMenu->menuAction()->setObjectName(QStringLiteral("mnuRecent"));
    separator(file, "mnuSep2");
    auto* undoLastRun = namedAction(file, "mnuUndoLastRun", tr("&Undo Last Run..."));
    auto* exit = namedAction(file, "mnuExit", tr("&Exit"));
    exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_E), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    // Ctrl+W closes the window as its close button does (with the close
    // request's question and the defaults file); no menu item of its own.
    auto* closeWindow = new QAction(this);
    closeWindow->setObjectName(QStringLiteral("actCloseWindow"));
    closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // The action is added to the window itself so that its shortcut fires, though it is in no
    // menu.
    addAction(closeWindow);

    QMenu* option = namedMenu(bar, "menuOption", tr("&Option"));
    // Starting a run belongs to the run control; the command is there already.
    auto* startProcessing = namedAction(option, "mnuStartProcessing", tr("Start Processing"));
    separator(option, "mnusep3");
    auto* import = namedAction(option, "mnuImportList", tr("Import search/replace list"));
    auto* exportList = namedAction(option, "mnuExportList", tr("Export search/replace list"));
    separator(option, "mnusep4");
    auto* language = namedAction(option, "mnuChangeLanguage", tr("Change Language"));

    QMenu* help = namedMenu(bar, "mnuHelp", tr("&Help"));
    auto* helpFile = namedAction(help, "mnuHelp1", tr("&Help"));
    helpFile->setShortcut(QKeySequence::HelpContents);
    auto* homePage = namedAction(help, "mnuHomePage", tr("Visit Our Website"));

    connect(newProject, &QAction::triggered, this, &frmMain::mnuNew_Click);
    // Lambdas supply the arguments: Open takes none, Save gets false and Save As gets true.
    connect(open, &QAction::triggered, this, [this] { OpenProject(); });
    connect(save, &QAction::triggered, this, [this] { Save(false); });
    connect(saveAs, &QAction::triggered, this, [this] { Save(true); });
    connect(undoLastRun, &QAction::triggered, this, &frmMain::mnuUndoLastRun_Click);
    connect(exit, &QAction::triggered, this, &frmMain::mnuExit_Click);
    connect(closeWindow, &QAction::triggered, this, &QWidget::close);
    connect(startProcessing, &QAction::triggered, this, &frmMain::mnuStartProcessing_Click);
    connect(import, &QAction::triggered, this, &frmMain::mnuImportList_Click);
    connect(exportList, &QAction::triggered, this, &frmMain::mnuExportList_Click);
    connect(language, &QAction::triggered, this, &frmMain::mnuChangeLanguage_Click);
    connect(helpFile, &QAction::triggered, this, &frmMain::mnuHelp1_Click);
    connect(homePage, &QAction::triggered, this, &frmMain::mnuHomePage_Click);
}

void frmMain::buildToolbar() {
    mToolbar = addToolBar(tr("Toolbar"));
    mToolbar->setObjectName(QStringLiteral("tblTarnwick"));
    mToolbar->setMovable(false);
    mToolbar->setFloatable(false);
    // twips(360) makes icons 24 pixels square.
    mToolbar->setIconSize(QSize(twips(360), twips(360)));
    auto button = [this](const char* name, QStyle::StandardPixmap icon, const QString& text) {
        QAction* action = mToolbar->addAction(style()->standardIcon(icon), text);
        action->setObjectName(QLatin1String(name));
        return action;
    };
    QAction* open = button("tblTarnwickOpen", QStyle::SP_DialogOpenButton, tr("Open"));
    QAction* save = button("tblTarnwickSave", QStyle::SP_DialogSaveButton, tr("Save"));
    mToolbar->addSeparator();
    QAction* help = button("tblTarnwickHelp", QStyle::SP_DialogHelpButton, tr("Help"));
    connect(open, &QAction::triggered, this, [this] { OpenProject(); });
    connect(save, &QAction::triggered, this, [this] { Save(false); });
    connect(help, &QAction::triggered, this, &frmMain::mnuHelp1_Click);
}

void frmMain::buildBody() {
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(twips(60), twips(60), twips(60), twips(75));
    layout->setSpacing(twips(75));

    mTabs = new QTabWidget;
    mTabs->setObjectName(QStringLiteral("SSTab1"));
    mReplacement = new ReplacementTab(mApp, mDialogs);
    mFiles = new FileTab(mDialogs);
    mOptions = new OptionTab;
    mTabs->addTab(mReplacement, tr("Replacement"));
    mTabs->addTab(mFiles, tr("File to process"));
    mTabs->addTab(mOptions, tr("Option"));
    mTabs->setCurrentIndex(0);
    layout->addWidget(mTabs, 1);

    auto* buttons = new QWidget;
    buttons->setObjectName(QStringLiteral("pnlButtom"));
    auto* buttonLayout = new QHBoxLayout(buttons);
    buttonLayout->setContentsMargins(twips(90), 0, 0, 0);
    buttonLayout->setSpacing(twips(105));
    // The names are compared as text through string_view; comparing the two const char* directly
    // would compare addresses.
    for (auto [name, caption] : {std::pair{"cmdStartReplacing", tr("Starting &Replacing")},
                                 std::pair{"cmdStartSearching", tr("Start &Searching")}}) {
        auto* start = new QPushButton(caption);
        start->setObjectName(QLatin1String(name));
        // twips(2115) by twips(375) is at least 141 by 25 pixels.
        start->setMinimumSize(twips(2115), twips(375));
        buttonLayout->addWidget(start);
        connect(start, &QPushButton::clicked, this,
                name == std::string_view("cmdStartReplacing") ? &frmMain::cmdStartReplacing_Click
                                                              : &frmMain::cmdStartSearching_Click);
    }
    auto* preview = new QPushButton(tr("&Preview Replacing"));
    preview->setObjectName(QStringLiteral("cmdStartPreview"));
    preview->setMinimumSize(twips(2115), twips(375));
    buttonLayout->addWidget(preview);
    connect(preview, &QPushButton::clicked, this, &frmMain::cmdStartPreview_Click);
    buttonLayout->addStretch();
    layout->addWidget(buttons);
    setCentralWidget(body);

    connect(mReplacement, &ReplacementTab::modified, this, [this] { setIsModified(true); });
    // Every push, undo or redo moves the stack index and recomputes the modified state.
    connect(&mReplacement->history().stack(), &QUndoStack::indexChanged, this, &frmMain::showModified);
    connect(mFiles, &FileTab::modified, this, [this] { setIsModified(true); });
    connect(mOptions, &OptionTab::modified, this, [this] { setIsModified(true); });
    // The user's own choice, kept with the settings rather than in a project.
    mOptions->setAllowRoundTripLoss(
        mSettings.value(QStringLiteral("LibreOffice"), QStringLiteral("allowRoundTripLoss")) == QStringLiteral("1"));
    connect(mOptions, &OptionTab::allowRoundTripLossToggled, this, [this](bool allow) {
        mSettings.setValue(QStringLiteral("LibreOffice"), QStringLiteral("allowRoundTripLoss"),
                           allow ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void frmMain::buildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(true);
    mHintPanel = new QLabel;
    mHintPanel->setObjectName(QStringLiteral("StatusBar1Panel1"));
    // (315 + 7) / 15 is 21, so the panel is at least 15 pixels tall.
    mHintPanel->setMinimumHeight(twips(315) - 6);
    statusBar()->addWidget(mHintPanel, 1);
}

void frmMain::watchHints() {
    mHints = new HintTracker(*mHintPanel, this);
    // A name with no such child is skipped; each control that is found is handed to the tracker.
    for (const char* name : {"chkBackUpMode",
                             "chkForceToSaveChanges",
                             "chkRetainFileDates",
                             "chkUpdateFieldCode",
                             "chkIgnoreOwnerFiles",
                             "chkIncludesubfolders",
                             "chkMatchCase",
                             "chkWholeWord",
                             "chkFieldCodes",
                             "chkFirstOnly",
                             "cmdAdd",
                             "cmdDelete",
                             "cmdBrowse2",
                             "cmdBrowse3",
                             "btnFileName",
                             "cmdStartReplacing",
                             "cmdStartSearching",
                             "cmdStartPreview",
                             "txtLoadsearch",
                             "txtGetFileName",
                             "txtRevisonProperty",
                             "txtStartFolder",
                             "txtPasswordOpen",
                             "txtPasswordunprotext",
                             "txtDocumentsAtATime",
                             "txtRevisionAuthor",
                             "optLoad(0)",
                             "optLoad(1)",
                             "vsflex"})
        if (auto* control = findChild<QWidget*>(QLatin1String(name))) mHints->showHintOf(control);
    for (const char* name : {"fraReplacement", "fraFileProcess", "fraOptionMain", "fremversioncontrol"})
        if (auto* frame = findChild<QWidget*>(QLatin1String(name))) mHints->clearOver(frame);
}

void frmMain::setIsModified(bool modified) {
    // Records the changes that the undo stack does not see.
    mChangedOutsideList = modified;
    // What the project file holds is where undo and redo find it unchanged.
    if (!modified) mReplacement->history().stack().setClean();
    showModified();
}

void frmMain::showModified() {
    // For example, after a save, an added row leaves the stack unclean and the project modified.
    // Undoing it returns the stack to the clean index, and the mark goes unless a change outside
    // the list is still recorded.
    mIsModified = mChangedOutsideList || !mReplacement->history().stack().isClean();
    SetCaption();
}

void frmMain::SetCaption() {
    // The mark is message 1021's text, added only while modified; the title reads display name,
    // mark, a dash, then the program title.
    const QString mark = mIsModified ? messageWithArgs(1021, {}) : QString();
    setWindowTitle(mDisplayName + mark + QStringLiteral(" - ") + mTitleText);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // Exit sets this after it has already asked about unsaved changes, so the close is accepted
    // without asking again or writing the defaults file.
    if (mEndingAtOnce) {
        event->accept();
        return;
    }
    if (isRunning()) {
        // The run stops after the documents in hand; the defaults file is
        // written once it has ended.
        event->ignore();
        // Only the first close request during a run asks; later ones are ignored while the run
        // winds down.
        if (mCloseAfterRun) return;
        if (mDialogs.message(this, 1040, Icon::Question, Buttons::YesNo) != Answer::Yes) return;
        mCloseAfterRun = true;
        gCancelRun = true;
        return;
    }
    bool keepOpen = false;
    trap("Form_QueryUnload", kWindow, [&](RoutineLog& log) {
        log.step(10);
        const SetAside answer = askToSaveChanges();
        keepOpen = answer == SetAside::Stay;
        log.step(20);
        // The defaults file remembers the project the user kept, never the
        // changes the user chose to discard.
        if (answer != SetAside::Discarded) SaveProject();
    });
    // The geometry is stored only when the window really closes.
    if (!keepOpen) keepGeometries();
    event->setAccepted(!keepOpen);
}

void frmMain::mnuExit_Click() {
    if (isRunning()) {
        mExitAfterRun = true;
        gCancelRun = true;
        return;
    }
    // Exit writes no defaults file, but it never drops unsaved changes unasked.
    bool stay = true;
    trap("mnuExit_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        stay = askToSaveChanges() == SetAside::Stay;
    });
    if (stay) return;
    keepGeometries();
    // This makes closeEvent accept at once, so close neither asks again nor writes the defaults
    // file.
    mEndingAtOnce = true;
    emit exitRequested();
    close();
    QCoreApplication::exit(0);
}

void frmMain::keepGeometries() {
    mSettings.setWindowGeometry(saveGeometry());
    // The processing window, when there is one, stores its own geometry too.
    if (mProcessing) mProcessing->keepGeometry();
}

void frmMain::showAsLeft() {
    // The first start, or a stored form the window cannot take, fills the screen.
    if (!restoreGeometry(mSettings.windowGeometry())) {
        showMaximized();
        return;
    }
    show();
}

}  // namespace tarnwick::gui
