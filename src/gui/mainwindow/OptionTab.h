#pragma once
// The "Option" tab (pnlOptionMain): how documents are processed, their
// passwords, the author of tracked changes, the revision property, and the run settings of this program's
// own engine (stale owner files, documents processed at a time, losses in older formats). The Word-version list and the
// "Force Word To Save Changes" box are kept in the project but not shown.
#include <QWidget>

#include "model/clsProjectWord.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace tarnwick::gui {

class OptionTab : public QWidget {
    Q_OBJECT
public:
    explicit OptionTab(QWidget* parent = nullptr);

    void saveInto(clsProjectWord& project) const;
    void showFrom(const clsProjectWord& project);

    // A setting of this user's, not of the project: whether documents in
    // older formats are saved back although the round trip drops their macros.
    bool allowRoundTripLoss() const;
    void setAllowRoundTripLoss(bool allow);

signals:
    void modified();
    void allowRoundTripLossToggled(bool allow);

private:
    QCheckBox* mChkRetainFileDates = nullptr;
    QCheckBox* mChkUpdateFieldCode = nullptr;
    QCheckBox* mChkBackUpMode = nullptr;
    QCheckBox* mChkForceToSaveChanges = nullptr;
    QCheckBox* mChkIgnoreOwnerFiles = nullptr;
    QCheckBox* mChkAllowRoundTripLoss = nullptr;
    QSpinBox* mTxtDocumentsAtATime = nullptr;
    QLineEdit* mTxtPasswordOpen = nullptr;
    QLineEdit* mTxtPasswordunprotext = nullptr;
    QLineEdit* mTxtRevisonProperty = nullptr;
    QLineEdit* mTxtRevisionAuthor = nullptr;
    QComboBox* mCboversion = nullptr;
    QComboBox* mCboWordVersions = nullptr;
};

}  // namespace tarnwick::gui
