// Projects in the window: the title, Open, Save, the close request, Exit and
// the round trip through a project file named on the command line.
#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <fstream>

#include "WindowFixture.h"

namespace tarnwick::gui::testing {
namespace {

class ProjectTest : public WindowFixture {};

struct CloseCase {
    const char* name;
    std::vector<Answer> answers;
    bool saveDialogAnswered;
    bool closes;
    bool projectWritten;
};

class CloseRequest : public WindowFixture, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequest, AsksAboutAModifiedProjectAndAlwaysWritesTheDefaults) {
    const CloseCase& c = GetParam();
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    ASSERT_TRUE(w->IsModified());
    for (Answer a : c.answers) dialogs.answers.push_back(a);
    if (c.saveDialogAnswered) dialogs.files.push_back(qpath("saved.mfs"));

    QCloseEvent event;
    QApplication::sendEvent(w.get(), &event);

    EXPECT_EQ(event.isAccepted(), c.closes);
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1004});
    EXPECT_EQ(dialogs.shown.at(0).buttons, Buttons::YesNoCancel);
    EXPECT_TRUE(std::filesystem::exists(defaultsFile()));
    EXPECT_EQ(std::filesystem::exists(path("saved.mfs")), c.projectWritten);
    EXPECT_EQ(w->IsModified(), !c.projectWritten);
}

INSTANTIATE_TEST_SUITE_P(Answers, CloseRequest,
                         ::testing::Values(CloseCase{"Yes", {Answer::Yes}, true, true, true},
                                           CloseCase{"YesThenCancelledDialog", {Answer::Yes}, false, false, false},
                                           CloseCase{"No", {Answer::No}, false, true, false},
                                           CloseCase{"Cancel", {Answer::Cancel}, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectTest, AnUnmodifiedProjectClosesWithoutAQuestion) {
    auto w = openWindow();
    QCloseEvent event;
    QApplication::sendEvent(w.get(), &event);
    EXPECT_TRUE(event.isAccepted());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(defaultsFile()));
}

TEST_F(ProjectTest, ExitEndsAtOnceWithoutDefaultsOrQuestion) {
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    bool ended = false;
    QObject::connect(w.get(), &frmMain::exitRequested, [&] { ended = true; });
    w->mnuExit_Click();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_FALSE(std::filesystem::exists(defaultsFile()));
    // Exit asked the application to end; with no event loop running here that
    // request stays pending and would end every later test's event loop at
    // once. One pass of the application's own loop takes it.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(ProjectTest, SaveAsksForANameOnceAndShowsItInTheTitle) {
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    dialogs.files.push_back(qpath("first.mfs"));
    ASSERT_TRUE(w->Save(false));
    EXPECT_EQ(dialogs.fileTitles, std::vector<QString>{QStringLiteral("Save Marrowfin-Word File")});
    EXPECT_EQ(w->windowTitle(), QStringLiteral("first.mfs - Marrowfin for Word"));

    add(*w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("first.mfs * - Marrowfin for Word"));
    ASSERT_TRUE(w->Save(false));
    EXPECT_EQ(dialogs.fileTitles.size(), 1u) << "a titled project is saved silently";

    dialogs.files.push_back(qpath("second.mfs"));
    ASSERT_TRUE(w->Save(true));
    EXPECT_EQ(dialogs.fileTitles.back(), QStringLiteral("Save As Marrowfin-Word File"));
    EXPECT_EQ(w->ProjectPath(), qpath("second.mfs"));
    EXPECT_TRUE(std::filesystem::exists(path("second.mfs")));
}

TEST_F(ProjectTest, CancelledSaveDialogChangesNothing) {
    auto w = openWindow();
    add(*w, QStringLiteral("find"));
    EXPECT_FALSE(w->Save(true));
    EXPECT_TRUE(w->IsModified());
    EXPECT_TRUE(w->ProjectPath().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(errorLogPath())) << "a cancel is not a failure";
}

TEST_F(ProjectTest, AProjectThatCannotBeWrittenKeepsItsMarkAndTheWindowOpen) {
    auto w = openWindow();
    add(*w, QStringLiteral("unsaved"));
    dialogs.answers.push_back(Answer::Yes);
    dialogs.files.push_back(qpath("no-such-folder/p.mfs"));
    QCloseEvent event;
    QApplication::sendEvent(w.get(), &event);
    EXPECT_FALSE(event.isAccepted());
    EXPECT_TRUE(w->IsModified());
    EXPECT_TRUE(w->ProjectPath().isEmpty());
    EXPECT_NE(tarnwick::testing::readFile(errorLogPath()).find("SaveProject"), std::string::npos);
}

TEST_F(ProjectTest, OpenRefusesAnythingButLowerCaseMfs) {
    auto w = openWindow();
    add(*w, QStringLiteral("keep"));
    dialogs.files.push_back(qpath("kept.mfs"));
    ASSERT_TRUE(w->Save(false));
    w->OpenProject(qpath("OTHER.MFS"));
    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1023});
    EXPECT_EQ(dialogs.shown.at(0).icon, Icon::Warning);
    EXPECT_EQ(w->ProjectPath(), qpath("kept.mfs"));
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("keep"));
}

TEST_F(ProjectTest, OpeningAMissingFileKeepsTheRowsAndTakesItsPath) {
    auto w = openWindow();
    add(*w, QStringLiteral("keep"));
    w->OpenProject(qpath("missing.mfs"));
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("keep"));
    EXPECT_EQ(w->ProjectPath(), qpath("missing.mfs"));
    ASSERT_TRUE(w->Save(false));
    EXPECT_TRUE(std::filesystem::exists(path("missing.mfs")));
}

TEST_F(ProjectTest, TheDefaultsFileComesBackAtTheNextStart) {
    {
        auto w = openWindow();
        add(*w, QStringLiteral("remembered"));
        w->close();
    }
    auto w = openWindow();
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("remembered"));
    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(1)")->isChecked());
    EXPECT_FALSE(w->IsModified());
}

TEST_F(ProjectTest, ADamagedProjectFileLoadsNothingAndShowsNothing) {
    std::ofstream(path("bad.mfs")) << "not a project";
    auto w = openWindow();
    add(*w, QStringLiteral("keep"));
    w->OpenProject(qpath("bad.mfs"));
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("keep"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(std::filesystem::exists(errorLogPath()));
}

TEST_F(ProjectTest, RoundTripThroughTheCommandLine) {
    {
        auto w = openWindow();
        child<QAbstractButton>(*w, "optLoad(1)")->click();
        child<QComboBox>(*w, "CboSearchType")->setCurrentIndex(1);
        w->findChild<QListWidget*>(QStringLiteral("cboLookIn"))->item(3)->setCheckState(Qt::Checked);
        add(*w, QStringLiteral("colour"), QStringLiteral("color"));
        child<QCheckBox>(*w, "chkFirstOnly")->click();
        add(*w, QStringLiteral("Acme"), QStringLiteral("Acme Ltd"));
        child<QLineEdit>(*w, "txtStartFolder")->setText(QStringLiteral("/srv/letters/"));
        child<QComboBox>(*w, "cboFileTypes")->setCurrentIndex(3);
        child<QCheckBox>(*w, "chkIncludesubfolders")->setChecked(true);
        child<QCheckBox>(*w, "chkBackUpMode")->setChecked(true);
        child<QLineEdit>(*w, "txtPasswordOpen")->setText(QStringLiteral("s3cret"));
        child<QLineEdit>(*w, "txtRevisonProperty")->setText(QStringLiteral("Revision"));
        child<QComboBox>(*w, "cboversion")->setEditText(QStringLiteral("0.1"));
        dialogs.files.push_back(qpath("trip.mfs"));
        ASSERT_TRUE(w->Save(false));
    }
    auto w = openWindow(qpath("trip.mfs"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("trip.mfs - Marrowfin for Word"));
    ASSERT_EQ(w->replacementTab().model().rowCount(), 2);
    EXPECT_EQ(cell(*w, 0, 1), QStringLiteral("colour"));
    EXPECT_EQ(cell(*w, 0, 2), QStringLiteral("color"));
    EXPECT_EQ(cell(*w, 1, 1), QStringLiteral("Acme"));
    EXPECT_EQ(cell(*w, 0, 3), QStringLiteral("Use Wildcards"));
    EXPECT_EQ(cell(*w, 0, 4), QStringLiteral("Inside HyperLink Addresses"));
    EXPECT_EQ(cell(*w, 0, 5), QStringLiteral("Replace First Only"));
    EXPECT_EQ(cell(*w, 1, 5), QStringLiteral("Replace First Only"));
    EXPECT_TRUE(child<QAbstractButton>(*w, "optLoad(1)")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "txtStartFolder")->text(), QStringLiteral("/srv/letters/"));
    EXPECT_EQ(child<QComboBox>(*w, "cboFileTypes")->currentIndex(), 3);
    EXPECT_TRUE(child<QCheckBox>(*w, "chkIncludesubfolders")->isChecked());
    EXPECT_TRUE(child<QCheckBox>(*w, "chkBackUpMode")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(*w, "chkRetainFileDates")->isChecked());
    EXPECT_EQ(child<QLineEdit>(*w, "txtPasswordOpen")->text(), QStringLiteral("s3cret"));
    EXPECT_EQ(child<QLineEdit>(*w, "txtRevisonProperty")->text(), QStringLiteral("Revision"));
    EXPECT_EQ(child<QComboBox>(*w, "cboversion")->currentText(), QStringLiteral("0.1"));
    EXPECT_EQ(child<QComboBox>(*w, "cboWordVersions")->currentText(), QStringLiteral("Automatic"));
    EXPECT_FALSE(w->IsModified());
}

}  // namespace
}  // namespace tarnwick::gui::testing
