#pragma once
// A main window over a folder of its own with one row (Smith -> Jones in the
// body), whose runs go through the real engine and are followed in the
// processing window.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>

#include "WindowFixture.h"
#include "support/DocxContent.h"
#include "support/Package.h"

namespace tarnwick::gui::testing {

using tarnwick::testing::DocxContent;
using tarnwick::testing::readFile;
using tarnwick::testing::readPart;
using tarnwick::testing::visibleText;
using tarnwick::testing::writeDocx;

class RunTest : public WindowFixture {
protected:
    void SetUp() override {
        openOverTheFolder();
        add(*window, QStringLiteral("Smith"), QStringLiteral("Jones"));
        inBody(*window);
    }

    // A window whose runs scan the fixture's folder, with no rows yet.
    void openOverTheFolder() {
        std::filesystem::create_directories(mDocs.path());
        window = openWindow();
        child<QAbstractButton>(*window, "optFileProcess(0)")->setChecked(true);
        child<QLineEdit>(*window, "txtStartFolder")->setText(qs(mDocs.path()));
    }

    // The rows look in the body (a new row looks nowhere until a place is ticked).
    static void inBody(frmMain& window) {
        for (const auto& entry : window.app().Items()) entry->Body = true;
    }

    std::filesystem::path doc(const std::string& name, const std::string& text) {
        const auto file = mDocs / name;
        writeDocx(file, DocxContent{{text}});
        return file;
    }

    // Presses the control and waits for the run to end.
    void runBy(const char* control) {
        QSignalSpy ended(window.get(), &frmMain::runEnded);
        if (auto* action = window->findChild<QAction*>(QLatin1String(control)))
            action->trigger();
        else
            QTest::mouseClick(child<QPushButton>(*window, control), Qt::LeftButton);
        if (window->isRunning()) {
            ASSERT_TRUE(ended.wait(60000));
        }
    }

    QTreeWidget& tree(const char* name) { return *child<QTreeWidget>(*window->processingWindow(), name); }
    QString label(const char* name) { return child<QLabel>(*window->processingWindow(), name)->text(); }
    static QStringList roots(QTreeWidget& tree) {
        QStringList texts;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) texts << tree.topLevelItem(i)->text(0);
        return texts;
    }
    bool startButtonsEnabled() {
        return child<QPushButton>(*window, "cmdStartReplacing")->isEnabled() &&
               child<QPushButton>(*window, "cmdStartSearching")->isEnabled();
    }

    tarnwick::testing::TempFolder mDocs;
    std::unique_ptr<frmMain> window;
};

}  // namespace tarnwick::gui::testing
