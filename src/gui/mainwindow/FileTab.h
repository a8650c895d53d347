#pragma once
// The "File to process" tab (pnlFileToProcess): a start folder scanned for a
// file type (one of the offered patterns or one typed), or a text file that
// lists the documents.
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
    // Whether a typed file type is a pattern the scan understands: one or
    // more "*.ext" separated by ";".
    static bool isFileTypePattern(const QString& text);

    // A folder handed over (dropped on the window): scanned from now on.
    void scanFolder(const QString& folder);
    // A text file handed over: the list of the documents from now on.
    void listDocumentsFrom(const QString& textFile);

signals:
    void modified();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void optFileProcess_Click(int index);
    void cmdBrowse2_Click();
    void cmdBrowse3_Click();
    void showStartFolder(const QString& folder);
    // A typed file type is kept when it is a whole pattern; an unfinished one
    // shows as invalid and goes back to the last whole one when the box is left.
    void fileTypeEdited(const QString& text);
    void fileTypeFinished();

    UserDialogs& mDialogs;
    std::array<QRadioButton*, 2> mOptFileProcess{};
    QCheckBox* mChkIncludesubfolders = nullptr;
    QLineEdit* mTxtStartFolder = nullptr;
    QPushButton* mCmdBrowse2 = nullptr;
    QComboBox* mCboFileTypes = nullptr;
    QLineEdit* mTxtGetFileName = nullptr;
    QPushButton* mCmdBrowse3 = nullptr;
    QString mLastFileType;
};

}  // namespace tarnwick::gui
