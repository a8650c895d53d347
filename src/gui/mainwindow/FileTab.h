#pragma once
// The "File to process" tab (pnlFileToProcess): a start folder scanned for a
// file type, or a text file that lists the documents.
#include <QWidget>
#include <array>

#include "gui/UserDialogs.h"
#include "model/clsProjectWord.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tarnwick::gui {

class FileTab : public QWidget {
    Q_OBJECT
public:
    FileTab(UserDialogs& dialogs, QWidget* parent = nullptr);

    void saveInto(clsProjectWord& project) const;
    void showFrom(const clsProjectWord& project);

    // The file-type choices; the first is the default.
    static QStringList fileTypes();

signals:
    void modified();

private:
    void optFileProcess_Click(int index);
    void cmdBrowse2_Click();
    void cmdBrowse3_Click();

    UserDialogs& mDialogs;
    std::array<QRadioButton*, 2> mOptFileProcess{};
    QCheckBox* mChkIncludesubfolders = nullptr;
    QLineEdit* mTxtStartFolder = nullptr;
    QPushButton* mCmdBrowse2 = nullptr;
    QComboBox* mCboFileTypes = nullptr;
    QLineEdit* mTxtGetFileName = nullptr;
    QPushButton* mCmdBrowse3 = nullptr;
};

}  // namespace tarnwick::gui
