// The preview from the main window: every replacement listed with a tick box
// in the processing window, nothing saved; Replace ticked then makes exactly
// the ticked ones, through the real engine over documents made here.
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>
#include <QTreeWidget>

#include "RunFixture.h"
#include "gui/RunGlobals.h"
#include "gui/results/PreviewModel.h"
#include "gui/results/PreviewPanel.h"
#include "gui/results/frmProcessingDocuments.h"

namespace tarnwick::gui::testing {
namespace {

class PreviewTest : public RunTest {
protected:
    void SetUp() override {
        openOverTheFolder();
        window->setRunJobs(1);
    }

    // Rows that look in the body.
    void rows(std::initializer_list<std::pair<const char*, const char*>> list) {
        for (const auto& [find, replace] : list) add(*window, QString::fromUtf8(find), QString::fromUtf8(replace));
        inBody(*window);
    }

    std::string textOf(const std::filesystem::path& file) { return visibleText(readPart(file, "word/document.xml")); }

    // Presses the button and waits for the run it starts to end.
    void press(QPushButton* button) {
        ASSERT_NE(button, nullptr);
        QSignalSpy ended(window.get(), &frmMain::runEnded);
        QTest::mouseClick(button, Qt::LeftButton);
        if (window->isRunning()) {
            ASSERT_TRUE(ended.wait(60000));
        }
    }
    void preview() { press(child<QPushButton>(*window, "cmdStartPreview")); }
    void replaceTicked() {
        ASSERT_NE(window->previewPanel(), nullptr);
        press(child<QPushButton>(*window->previewPanel(), "cmdReplaceTicked"));
    }

    QTreeView& previewTree() { return *child<QTreeView>(*window->previewPanel(), "trvPreview"); }
    PreviewModel& model() { return window->previewPanel()->model(); }
    // The document line of the file, or an invalid index.
    QModelIndex documentLine(const std::filesystem::path& file) {
        for (int row = 0; row < model().rowCount(); ++row)
            if (model().index(row, 0).data(PreviewModel::kPathRole).toString() == qs(file))
                return model().index(row, 0);
        return {};
    }
    // Space on a line of the tree, as a user ticks or unticks it.
    void toggle(const QModelIndex& line) {
        ASSERT_TRUE(line.isValid());
        previewTree().setCurrentIndex(line);
        QTest::keyClick(&previewTree(), Qt::Key_Space);
    }
    static Qt::CheckState state(const QModelIndex& line) {
        return line.data(Qt::CheckStateRole).value<Qt::CheckState>();
    }

    // The roots of a result tree, each with its first child's text (empty without one).
    std::map<QString, QString> results(const char* name) {
        std::map<QString, QString> found;
        QTreeWidget& list = tree(name);
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            const QTreeWidgetItem* root = list.topLevelItem(i);
            found[root->text(0)] = root->childCount() > 0 ? root->child(0)->text(0) : QString();
        }
        return found;
    }
};

TEST_F(PreviewTest, PreviewChangesNothingAndReplaceTickedMakesExactlyTheTickedOnes) {
    rows({{"Smith", "Jones"}});
    const auto a = doc("a.docx", "Smith, Smith and Smith.");
    const auto b = doc("b.docx", "Dear Smith");
    const auto c = doc("c.docx", "Nobody here.");
    const std::string aBefore = readFile(a), bBefore = readFile(b), cBefore = readFile(c);

    preview();

    // Nothing asked, nothing saved.
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(readFile(a), aBefore);
    EXPECT_EQ(readFile(b), bBefore);
    EXPECT_FALSE(gSearchOnly);
    ASSERT_NE(window->previewPanel(), nullptr);
    auto& tabs = *child<QTabWidget>(*window->processingWindow(), "SSTab1");
    EXPECT_EQ(tabs.currentWidget(), window->previewPanel());
    EXPECT_EQ(tabs.tabText(tabs.currentIndex()), QStringLiteral("Preview"));
    EXPECT_TRUE(child<QPushButton>(*window->previewPanel(), "cmdReplaceTicked")->isEnabled());

    // The documents with replacements, each line with its context, all ticked.
    ASSERT_EQ(model().rowCount(), 2);
    const QModelIndex aLine = documentLine(a), bLine = documentLine(b);
    ASSERT_TRUE(aLine.isValid());
    ASSERT_TRUE(bLine.isValid());
    EXPECT_FALSE(documentLine(c).isValid());
    ASSERT_EQ(model().rowCount(aLine), 3);
    EXPECT_EQ(model().index(1, 0, aLine).data().toString(),
              QStringLiteral("\u2026Smith, [Smith \u2192 Jones] and Smith.\u00b6\u2026"));
    EXPECT_EQ(model().index(1, 0, aLine).data(PreviewModel::kPartsRole).toStringList(),
              (QStringList{QStringLiteral("Smith, "), QStringLiteral("Smith"), QStringLiteral("Jones"),
                           QStringLiteral(" and Smith.\u00b6")}));
    EXPECT_EQ(model().index(2, 1, aLine).data().toString(), QStringLiteral("row 1 Body #3"));
    EXPECT_EQ(state(aLine), Qt::Checked);
    EXPECT_EQ(state(model().index(0, 0, bLine)), Qt::Checked);

    // One line unticked leaves its document partly ticked; a document's box unticks all of its lines.
    toggle(model().index(1, 0, aLine));
    EXPECT_EQ(state(model().index(1, 0, aLine)), Qt::Unchecked);
    EXPECT_EQ(state(aLine), Qt::PartiallyChecked);
    toggle(bLine);
    EXPECT_EQ(state(bLine), Qt::Unchecked);
    EXPECT_EQ(state(model().index(0, 0, bLine)), Qt::Unchecked);
    EXPECT_EQ(child<QLabel>(*window->previewPanel(), "lblPreviewSummary")->text(),
              QStringLiteral("2 of 4 replacements ticked, in 2 documents. Nothing has been changed yet."));

    dialogs.answers = {Answer::Yes};
    replaceTicked();

    EXPECT_EQ(dialogs.numbers(), std::vector<int>{1001});
    EXPECT_EQ(textOf(a), "Jones, Smith and Jones.");
    EXPECT_EQ(readFile(b), bBefore);
    EXPECT_EQ(readFile(c), cBefore);
    // The run's results in a processing window of their own, as any run's.
    EXPECT_EQ(window->previewPanel(), nullptr);
    ASSERT_NE(window->processingWindow(), nullptr);
    EXPECT_TRUE(window->processingWindow()->isVisible());
    EXPECT_EQ(results("trvChangedFiles"), (std::map<QString, QString>{{qs(a), QStringLiteral("Smith (Body) : 2")}}));
    EXPECT_EQ(results("trvNotChangedFiles"), (std::map<QString, QString>{{qs(c), QString()}}));
    EXPECT_EQ(results("trvErrors"),
              (std::map<QString, QString>{
                  {qs(b), QStringLiteral("The document was unticked in the preview; not processed")}}));
    EXPECT_EQ(child<QLabel>(*window->processingWindow(), "lblChangesMade")->text(),
              QStringLiteral("Replacements made: 2"));
    EXPECT_EQ(window->processingWindow()->findChild<PreviewPanel*>(), nullptr);
}

// Ticking a partly ticked document ticks all of its lines again; what is
// ticked when Replace ticked is pressed is what the run makes.
TEST_F(PreviewTest, TickingAPartlyTickedDocumentTicksAllItsLines) {
    rows({{"Smith", "Jones"}});
    const auto a = doc("a.docx", "Smith and Smith");

    preview();
    const QModelIndex aLine = documentLine(a);
    ASSERT_EQ(model().rowCount(aLine), 2);
    toggle(model().index(0, 0, aLine));
    ASSERT_EQ(state(aLine), Qt::PartiallyChecked);
    toggle(aLine);
    EXPECT_EQ(state(aLine), Qt::Checked);
    EXPECT_EQ(state(model().index(0, 0, aLine)), Qt::Checked);
    dialogs.answers = {Answer::Yes};
    replaceTicked();

    EXPECT_EQ(textOf(a), "Jones and Jones");
}

// However many replacements a document gets, the tree lists each one, so
// that Replace ticked can make them all; one unticked past the command
// line's listing limit stays as it was.
TEST_F(PreviewTest, EveryReplacementIsListedAndTheTickedOnesAreMade) {
    rows({{"Smith", "Jones"}});
    constexpr int kMany = 1005;
    std::string text;
    for (int i = 0; i < kMany; ++i) text += i ? " Smith" : "Smith";
    const auto a = doc("a.docx", text);

    preview();
    const QModelIndex aLine = documentLine(a);
    ASSERT_EQ(model().rowCount(aLine), kMany);
    EXPECT_EQ(model().index(kMany - 1, 1, aLine).data().toString(), QStringLiteral("row 1 Body #1005"));
    EXPECT_EQ(model().index(aLine.row(), 1).data().toString(), QStringLiteral("%1 / %1").arg(kMany));
    previewTree().expand(aLine);
    toggle(model().index(kMany - 2, 0, aLine));
    dialogs.answers = {Answer::Yes};
    replaceTicked();

    const std::string made = textOf(a);
    EXPECT_EQ(made.find("Smith"), made.rfind("Smith")) << made;
    EXPECT_TRUE(made.ends_with("Jones Smith Jones")) << made.substr(made.size() - 40);
}

TEST_F(PreviewTest, ADocumentChangedAfterThePreviewIsRefusedAndLeftAsItIs) {
    rows({{"Smith", "Jones"}});
    const auto a = doc("a.docx", "Smith");
    const auto b = doc("b.docx", "Smith");

    preview();
    ASSERT_EQ(model().rowCount(), 2);
    writeDocx(b, DocxContent{{"Smith wrote this later."}});
    const std::string bChanged = readFile(b);
    dialogs.answers = {Answer::Yes};
    replaceTicked();

    EXPECT_EQ(textOf(a), "Jones");
    EXPECT_EQ(readFile(b), bChanged);
    EXPECT_EQ(results("trvErrors"),
              (std::map<QString, QString>{{qs(b), QStringLiteral("The document changed after the preview")}}));
}

// An unticked replacement changes the text a later row sees: the later row
// meets a replacement the preview did not show, does not make it, and the
// processing window lists it.
TEST_F(PreviewTest, AReplacementThePreviewDidNotShowIsNotMadeAndListed) {
    rows({{"Smith", "Jones"}, {"Jones", "Brown"}});
    const auto a = doc("a.docx", "Jones Smith");
    const std::string before = readFile(a);

    preview();
    const QModelIndex aLine = documentLine(a);
    ASSERT_EQ(model().rowCount(aLine), 3);
    EXPECT_EQ(model().index(0, 1, aLine).data().toString(), QStringLiteral("row 1 Body #1"));
    toggle(model().index(0, 0, aLine));
    dialogs.answers = {Answer::Yes};
    replaceTicked();

    EXPECT_EQ(readFile(a), before);
    auto* page = window->processingWindow()->findChild<PreviewPanel*>(QStringLiteral("panelNotPreviewed"));
    ASSERT_NE(page, nullptr);
    PreviewModel& notMade = page->model();
    ASSERT_EQ(notMade.rowCount(), 1);
    const QModelIndex document = notMade.index(0, 0);
    EXPECT_EQ(document.data(PreviewModel::kPathRole).toString(), qs(a));
    EXPECT_FALSE(document.data(Qt::CheckStateRole).isValid());
    ASSERT_EQ(notMade.rowCount(document), 1);
    EXPECT_EQ(notMade.index(0, 0, document).data().toString(),
              QStringLiteral("\u2026[Jones \u2192 Brown] Smith\u00b6\u2026"));
    EXPECT_EQ(notMade.index(0, 1, document).data().toString(), QStringLiteral("row 2 Body #1"));
}

}  // namespace
}  // namespace tarnwick::gui::testing
