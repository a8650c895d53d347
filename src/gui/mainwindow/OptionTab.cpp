/*
 * Builds the Options tab: checkboxes, two password boxes, a spin box for documents processed
 * together, the author of tracked changes and the revision-property block, all on one grid with a
 * label column shared by the inner block. saveInto and showFrom copy each control to and from its
 * clsProjectWord field. The round-trip-loss box stays out of both and is read and set through its
 * own accessors. Edits to the other controls emit modified, apart from text typed into the version
 * box; the round-trip-loss box emits allowRoundTripLossToggled instead.
 */
#include "gui/mainwindow/OptionTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gui/GuiText.h"
#include "gui/Named.h"
#include "gui/mainwindow/Twips.h"
#include "run/RevisionAuthor.h"

namespace tarnwick::gui {
namespace {

// Minimum width of the label column, in the units twips takes; both the main grid and the version
// block use it.
constexpr int kLabelColumn = 3900;
// The spin box's range; 0 (its lowest) is shown as its special text.
constexpr int kMostDocumentsAtATime = 64;

}  // namespace

OptionTab::OptionTab(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlOptionMain"));
    auto* frame = named(new QFrame, "fraOptionMain");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(twips(50), twips(50), twips(50), twips(50));
    outer->addWidget(frame);

    mChkRetainFileDates = named(new QCheckBox(tr("Retain File Dates")), "chkRetainFileDates");
    mChkUpdateFieldCode = named(new QCheckBox(tr("Update Field Code Before Save")), "chkUpdateFieldCode");
    mChkBackUpMode = named(new QCheckBox(tr("Bachup Mode")), "chkBackUpMode");
    mChkForceToSaveChanges = named(new QCheckBox(tr("Force Word To Save Changes")), "chkForceToSaveChanges");
    // The box is hidden but still laid out, saved and shown, so its value passes from project file
    // to project file without being offered.
    mChkForceToSaveChanges->hide();
    mChkIgnoreOwnerFiles = named(new QCheckBox(tr("Ignore Stale Owner Files")), "chkIgnoreOwnerFiles");
    mChkAllowRoundTripLoss = named(new QCheckBox(tr("Allow Losses In Older Formats")), "chkAllowRoundTripLoss");

    auto* lblPasswordOpen = named(new QLabel(tr("Password For Open")), "lblPasswordOpen");
    mTxtPasswordOpen = named(new QLineEdit, "txtPasswordOpen");
    auto* lblPasswordProtect = named(new QLabel(tr("Password For Unprotect")), "lblPasswordProtect");
    mTxtPasswordunprotext = named(new QLineEdit, "txtPasswordunprotext");
    // Both password boxes hide what is typed and share one width; their text goes into the project
    // exactly as typed.
    for (QLineEdit* password : {mTxtPasswordOpen, mTxtPasswordunprotext}) {
        password->setEchoMode(QLineEdit::Password);
        password->setFixedWidth(twips(3000));
    }
    lblPasswordOpen->setBuddy(mTxtPasswordOpen);
    lblPasswordProtect->setBuddy(mTxtPasswordunprotext);

    auto* lblDocumentsAtATime = named(new QLabel(tr("Documents Processed At A Time")), "lblDocumentsAtATime");
    mTxtDocumentsAtATime = named(new QSpinBox, "txtDocumentsAtATime");
    // The project keeps the number itself, 0 included; only the box shows 0 as its special text.
    mTxtDocumentsAtATime->setRange(0, kMostDocumentsAtATime);
    mTxtDocumentsAtATime->setSpecialValueText(tr("All cores"));
    // As wide as the version box, wider when a language's text for 0 needs it.
    mTxtDocumentsAtATime->setMinimumWidth(twips(1200));
    lblDocumentsAtATime->setBuddy(mTxtDocumentsAtATime);

    // Named on every tracked change a run records; empty: the account's full name, shown greyed.
    auto* lblRevisionAuthor = named(new QLabel(tr("Author Of Tracked Changes")), "lblRevisionAuthor");
    mTxtRevisionAuthor = named(new QLineEdit, "txtRevisionAuthor");
    // The placeholder only shows the name without filling the box, so an empty box is saved as an
    // empty author.
    mTxtRevisionAuthor->setPlaceholderText(qs(systemUserName()));
    mTxtRevisionAuthor->setFixedWidth(twips(3000));
    lblRevisionAuthor->setBuddy(mTxtRevisionAuthor);

    auto* divide = named(new QFrame, "fraOptionDivide");
    divide->setFrameShape(QFrame::HLine);
    divide->setFrameShadow(QFrame::Sunken);

    // The revision number advanced in every changed document.
    auto* versionControl = named(new QFrame, "fremversioncontrol");
    auto* lblISOVersion = named(new QLabel(tr("ISO 9001 Version Conrtol ")), "lblISOVersion");
    // The heading keeps the label's own font and only turns it bold.
    QFont heading = lblISOVersion->font();
    heading.setBold(true);
    lblISOVersion->setFont(heading);
    auto* lblRevison = named(new QLabel(tr("'Revision' Document  Property Name")), "lblRevison");
    mTxtRevisonProperty = named(new QLineEdit, "txtRevisonProperty");
    mTxtRevisonProperty->setFixedWidth(twips(3000));
    auto* lblRevisionBy = named(new QLabel(tr("By")), "lblRevisionBy");
    mCboversion = named(new QComboBox, "cboversion");
    // Editable, so any step can be typed; the item data 1 and 2 is not read here, because saveInto
    // stores currentText.
    mCboversion->setEditable(true);
    mCboversion->addItem(QStringLiteral("1.0"), 1);
    mCboversion->addItem(QStringLiteral("0.1"), 2);
    // No item is chosen and the edit text is cleared, so the step stays empty until one is picked
    // or typed, or showFrom fills it.
    mCboversion->setCurrentIndex(-1);
    mCboversion->setEditText(QString());
    mCboversion->setFixedWidth(twips(1200));
    lblRevison->setBuddy(mTxtRevisonProperty);
    lblRevisionBy->setBuddy(mCboversion);
    auto* versionLayout = new QGridLayout(versionControl);
    versionLayout->setContentsMargins(0, 0, 0, 0);
    versionLayout->addWidget(lblISOVersion, 0, 0, 1, 3);
    versionLayout->addWidget(lblRevison, 1, 0);
    versionLayout->addWidget(mTxtRevisonProperty, 1, 1);
    versionLayout->addWidget(lblRevisionBy, 2, 0);
    versionLayout->addWidget(mCboversion, 2, 1, Qt::AlignLeft);
    // Column 2 takes the spare width, keeping the labels and boxes at their own widths on the
    // left.
    versionLayout->setColumnStretch(2, 1);
    // Both blocks share one label column, so their boxes line up.
    versionLayout->setColumnMinimumWidth(0, twips(kLabelColumn));

    // Kept for the project files, never shown: there is one engine.
    auto* lblMSwordVerions = named(new QLabel(tr("Verson Of Microsoft Word to invoke")), "lblMSwordVerions");
    mCboWordVersions = named(new QComboBox, "cboWordVersions");
    // The items carry data 1 to 5 in list order, but only their text is saved and matched by
    // showFrom.
    int data = 1;
    for (const QString& v : {QStringLiteral("Automatic"), QStringLiteral("Word 98"), QStringLiteral("Word 2000"),
                             QStringLiteral("Word 2002\t"), QStringLiteral("Word XP")})
        mCboWordVersions->addItem(v, data++);
    lblMSwordVerions->hide();
    mCboWordVersions->hide();

    auto* layout = new QGridLayout(frame);
    layout->setContentsMargins(twips(75), twips(175), twips(75), twips(100));
    // Checkboxes span columns 0 and 1. Each label-and-box row puts the label in column 0 and the
    // box left-aligned in column 1. Column 2 and row 13 stretch, so spare space gathers to the
    // right and at the bottom.
    layout->addWidget(mChkRetainFileDates, 0, 0, 1, 2);
    layout->addWidget(mChkUpdateFieldCode, 1, 0, 1, 2);
    layout->addWidget(mChkBackUpMode, 2, 0, 1, 2);
    layout->addWidget(mChkIgnoreOwnerFiles, 3, 0, 1, 2);
    layout->addWidget(mChkAllowRoundTripLoss, 4, 0, 1, 2);
    // A hidden widget takes no space in the grid, so this row and the one for the hidden version
    // list add no gap.
    layout->addWidget(mChkForceToSaveChanges, 5, 0, 1, 2);
    layout->addWidget(lblPasswordOpen, 6, 0);
    layout->addWidget(mTxtPasswordOpen, 6, 1, Qt::AlignLeft);
    layout->addWidget(lblPasswordProtect, 7, 0);
    layout->addWidget(mTxtPasswordunprotext, 7, 1, Qt::AlignLeft);
    layout->addWidget(lblDocumentsAtATime, 8, 0);
    layout->addWidget(mTxtDocumentsAtATime, 8, 1, Qt::AlignLeft);
    layout->addWidget(lblRevisionAuthor, 9, 0);
    layout->addWidget(mTxtRevisionAuthor, 9, 1, Qt::AlignLeft);
    layout->addWidget(divide, 10, 0, 1, 3);
    layout->addWidget(versionControl, 11, 0, 1, 3);
    layout->addWidget(lblMSwordVerions, 12, 0);
    layout->addWidget(mCboWordVersions, 12, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(13, 1);
    layout->setColumnMinimumWidth(0, twips(kLabelColumn));

    // mChkAllowRoundTripLoss is left out of this list; its toggles go to allowRoundTripLossToggled
    // instead of modified.
    for (QCheckBox* box :
         {mChkRetainFileDates, mChkUpdateFieldCode, mChkBackUpMode, mChkForceToSaveChanges, mChkIgnoreOwnerFiles})
        connect(box, &QCheckBox::toggled, this, &OptionTab::modified);
    // Every change of value counts, whether it comes from the arrows, from typing, or from
    // setValue in showFrom.
    connect(mTxtDocumentsAtATime, &QSpinBox::valueChanged, this, &OptionTab::modified);
    connect(mChkAllowRoundTripLoss, &QCheckBox::toggled, this, &OptionTab::allowRoundTripLossToggled);
    for (QLineEdit* text : {mTxtPasswordOpen, mTxtPasswordunprotext, mTxtRevisonProperty, mTxtRevisionAuthor})
        connect(text, &QLineEdit::textChanged, this, &OptionTab::modified);
    // Typing into the version box is stored but marks nothing; choosing an item does.
    connect(mCboversion, &QComboBox::activated, this, &OptionTab::modified);
    // Index changes of the hidden list emit modified too, including the one showFrom makes when a
    // stored name is found.
    connect(mCboWordVersions, &QComboBox::currentIndexChanged, this, &OptionTab::modified);
}

void OptionTab::saveInto(clsProjectWord& project) const {
    // Each control is written straight into its project field; the round-trip-loss box is not
    // written here.
    project.RetainFileDate = mChkRetainFileDates->isChecked();
    project.UpdateFileCadesBeforeSave = mChkUpdateFieldCode->isChecked();
    project.BackUpMode = mChkBackUpMode->isChecked();
    project.ForceWordToSaveChanges = mChkForceToSaveChanges->isChecked();
    project.IgnoreOwnerFiles = mChkIgnoreOwnerFiles->isChecked();
    // The spin box's number is stored as it stands, 0 included.
    project.DocumentsAtATime = mTxtDocumentsAtATime->value();
    project.PasswordForOpen = u16(mTxtPasswordOpen->text());
    project.PasswordForUnprotect = u16(mTxtPasswordunprotext->text());
    project.RevisonDocPropertName = u16(mTxtRevisonProperty->text());
    project.RevisionAuthor = u16(mTxtRevisionAuthor->text());
    // The combo's current text is stored, so a typed step and a chosen item are saved the same
    // way.
    project.Propertyby = u16(mCboversion->currentText());
    project.VirsonOfMSWord = u16(mCboWordVersions->currentText());
}

// Setting the controls fires their change signals, so modified can be emitted while a project is
// being shown.
void OptionTab::showFrom(const clsProjectWord& project) {
    mChkRetainFileDates->setChecked(project.RetainFileDate);
    mChkUpdateFieldCode->setChecked(project.UpdateFileCadesBeforeSave);
    mChkBackUpMode->setChecked(project.BackUpMode);
    mChkForceToSaveChanges->setChecked(project.ForceWordToSaveChanges);
    mChkIgnoreOwnerFiles->setChecked(project.IgnoreOwnerFiles);
    // A hand-made project may ask for more than the box offers; the box shows its most.
    mTxtDocumentsAtATime->setValue(project.DocumentsAtATime);
    mTxtPasswordOpen->setText(qs(project.PasswordForOpen));
    mTxtPasswordunprotext->setText(qs(project.PasswordForUnprotect));
    mTxtRevisonProperty->setText(qs(project.RevisonDocPropertName));
    mTxtRevisionAuthor->setText(qs(project.RevisionAuthor));
    // setEditText fills in the text without choosing an item, so a stored step that matches
    // neither item still shows as it was typed.
    mCboversion->setEditText(qs(project.Propertyby));
    // A stored name that is not in the list, or an empty one, leaves the current item as it was
    // instead of clearing it.
    const int version = mCboWordVersions->findText(qs(project.VirsonOfMSWord), Qt::MatchExactly);
    if (version >= 0) mCboWordVersions->setCurrentIndex(version);
}

bool OptionTab::allowRoundTripLoss() const {
    // The box's state, which saveInto and showFrom leave out.
    return mChkAllowRoundTripLoss->isChecked();
}

void OptionTab::setAllowRoundTripLoss(bool allow) {
    // setChecked emits toggled only when the state actually changes, so allowRoundTripLossToggled
    // fires only then.
    mChkAllowRoundTripLoss->setChecked(allow);
}

}  // namespace tarnwick::gui
