/*
 * Gives each GUI test a frmMain built on a temporary program folder that holds copies of the
 * English and German language files, together with its own settings file and scripted dialogs. The
 * constructor points the program folder there and resets the global language to English, and the
 * destructor resets it again so that one test's language cannot leak into the next. openWindow
 * builds and activates the window. The static helpers then find controls by object name, add rows
 * through the Add button and the model, and read cells and keys.
 */
#pragma once
// A main window on a program folder of its own (language files, defaults
// file, error log) and a settings file of its own.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "ScriptedDialogs.h"
#include "app/Application.h"
#include "base/ErrorLog.h"
#include "base/Paths.h"
#include "gui/GuiText.h"
#include "gui/desktop/SettingsStore.h"
#include "gui/mainwindow/ReplacementTab.h"
#include "gui/mainwindow/frmMain.h"
#include "project/ProjectFile.h"
#include "support/TempFolder.h"

namespace tarnwick::gui::testing {

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture() {
        std::filesystem::create_directories(mProgram / "Languages");
        for (const char* lng : {"English.lng", "German.lng"})
            std::filesystem::copy_file(std::filesystem::path(TARNWICK_SOURCE_DIR) / "languages" / lng,
                                       mProgram / "Languages" / lng);
        setProgramFolder(mProgram.path());
        gLanguageFile = "English.lng";
    }
    ~WindowFixture() override { gLanguageFile = "English.lng"; }

    std::unique_ptr<frmMain> openWindow(const QString& commandLine = {}) {
        auto window = std::make_unique<frmMain>(dialogs, settings, commandLine);
        window->resize(900, 600);
        window->show();
        QApplication::setActiveWindow(window.get());
        // Key clicks and shortcuts go to the active window. A failed wait is only a non-fatal
        // failure, and the window is still returned.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // The grid's open cell editor, or null.
    static QLineEdit* editor(QWidget& window) {
        // Looks only under the grid named "vsflex", where the first visible QLineEdit counts as
        // the open editor.
        auto* grid = window.findChild<QWidget*>(QStringLiteral("vsflex"));
        for (auto* e : grid->findChildren<QLineEdit*>())
            if (e->isVisible()) return e;
        return nullptr;
    }

    template <class T>
    static T* child(QWidget& window, const char* name) {
        T* found = window.findChild<T*>(QLatin1String(name));
        // A missing control is a non-fatal failure with a null return, so a caller that
        // dereferences the result should assert on it first.
        if (!found) ADD_FAILURE() << "no control " << name;
        return found;
    }

    std::filesystem::path path(const char* name) const { return mProgram / name; }
    QString qpath(const char* name) const { return qs(mProgram / name); }
    std::filesystem::path defaultsFile() const { return mProgram / "default.dat"; }

    // Presses Add and ends the editor it opens.
    static void add(frmMain& window, const QString& find = {}, const QString& replace = {}) {
        ReplacementTab& tab = window.replacementTab();
        tab.cmdAdd_Click();
        // Escape closes the editor that Add may open, so no text is typed. The find and replace
        // texts are then written straight into the model.
        if (tab.grid().isEditing()) QTest::keyClick(editor(*tab.parentWidget()->window()), Qt::Key_Escape);
        // Relies on Add appending its row at the end of the model.
        const int row = tab.model().rowCount() - 1;
        // A null QString, the default, leaves the column alone, while an empty but non-null string
        // is still written.
        if (!find.isNull()) tab.model().setData(tab.model().index(row, 1), find, Qt::EditRole);
        if (!replace.isNull()) tab.model().setData(tab.model().index(row, 2), replace, Qt::EditRole);
        QApplication::processEvents();
    }

    static QString cell(frmMain& window, int row, int column) {
        auto& model = window.replacementTab().model();
        return model.data(model.index(row, column), Qt::DisplayRole).toString();
    }
    static QString key(frmMain& window, int row) { return qs(window.replacementTab().model().keyAt(row)); }

    tarnwick::testing::TempFolder mProgram;
    ScriptedDialogs dialogs;
    // Declared after mProgram, which it reads, so mProgram already exists when the settings path
    // is built.
    SettingsStore settings{qs(mProgram / "settings.ini")};
};

}  // namespace tarnwick::gui::testing
