/*
 * Offers the language files of the language folder in a combo box and switches the program to the
 * one chosen. The constructor builds the widgets. LoadLng then puts the captions and tips from the
 * current language file onto them by object name, and LoadLanguageFiles fills the box and selects
 * the file in use. OK sets the global language file, stores the choice in the settings and emits
 * LanguageChanged. A later LanguageChange event runs LoadLng again, so the dialog follows the
 * switch.
 */
#include "gui/frmChangeLanguage.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "app/Application.h"
#include "gui/AccessibleTexts.h"
#include "gui/GuiText.h"
#include "gui/Trap.h"
#include "localisation/LanguageFile.h"

namespace tarnwick::gui {
namespace {

// Window name passed to trap together with each routine's name.
constexpr const char* kWindow = "frmChangeLanguage";

}  // namespace

frmChangeLanguage::frmChangeLanguage(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), mSettings(settings), mCboLanguage(new QComboBox) {
    setObjectName(QStringLiteral("frmChangeLanguage"));
    setWindowTitle(tr("Options"));
    mCboLanguage->setObjectName(QStringLiteral("cboLanguage"));
    mCboLanguage->setMinimumWidth(220);
    auto* label = new QLabel(tr("Language:"));
    label->setObjectName(QStringLiteral("lblLanguage"));
    label->setBuddy(mCboLanguage);
    auto* ok = new QPushButton(tr("OK"));
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(mCboLanguage, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &frmChangeLanguage::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // LoadLng finds the controls by the object names set above, so it can only run once they
    // exist.
    LoadLng();
    LoadLanguageFiles();
}

void frmChangeLanguage::LoadLng() {
    setWindowTitle(qs(ReadLngValue(u"frmChangeLanguage", u"frmChangeLanguage.caption")));
    mCboLanguage->setToolTip(qs(ReadLngValue(u"global msg", u"cboLanguage.Hint")));
    // Each name must match an object name given in the constructor; when findChild finds none,
    // only the lookups run. Example: "cmdOK" reads "cmdOK.caption" from the frmChangeLanguage
    // section and "cmdOK.Hint" from "global msg".
    for (const char* name : {"cmdOK", "cmdCancel", "lblLanguage"}) {
        QWidget* control = findChild<QWidget*>(QLatin1String(name));
        const QString key = QLatin1String(name);
        const QString text = qs(ReadLngValue(u"frmChangeLanguage", u16(key + QStringLiteral(".caption"))));
        if (auto* button = qobject_cast<QPushButton*>(control)) button->setText(text);
        if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
        if (control) control->setToolTip(qs(ReadLngValue(u"global msg", u16(key + QStringLiteral(".Hint")))));
    }
    applyAccessibleTexts(*this, u"frmChangeLanguage");
}

void frmChangeLanguage::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) LoadLng();
    QDialog::changeEvent(event);
}

void frmChangeLanguage::LoadLanguageFiles() {
    trap("LoadLanguageFiles", kWindow, [&](RoutineLog& log) {
        log.step(10);
        mCboLanguage->clear();
        const QDir folder(qs(languageFolder()));
        const QString current = qs(gLanguageFile.filename());
        log.step(20);
        // Files come sorted by name. Each item shows the file name without ".lng" and keeps the
        // whole name as its data. Example: with "Deutsch.lng" and "English.lng", and "English.lng"
        // in use, Deutsch lands at 0 and English at 1, and index 1 is selected.
        for (const QString& file : folder.entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name)) {
            mCboLanguage->addItem(QString(file).remove(QStringLiteral(".lng")), file);
            if (file == current) mCboLanguage->setCurrentIndex(mCboLanguage->count() - 1);
        }
        // Adding to an empty box selects its first item. So when no file matches the one in use,
        // or the folder is empty, the selection is cleared rather than showing that first file as
        // current.
        if (mCboLanguage->itemData(mCboLanguage->currentIndex()).toString() != current)
            mCboLanguage->setCurrentIndex(-1);
    });
}

void frmChangeLanguage::cmdOK_Click() {
    trap("cmdOK_Click", kWindow, [&](RoutineLog& log) {
        log.step(10);
        // With nothing chosen there is nothing to store: the dialog stays.
        if (mCboLanguage->currentIndex() < 0) return;
        // The file name is rebuilt from the shown text, the reverse of how LoadLanguageFiles made
        // the item text.
        const QString file = mCboLanguage->currentText() + QStringLiteral(".lng");
        log.step(20);
        gLanguageFile = fsPath(file);
        mSettings.setLanguageFile(file);
        log.step(30);
        // Hidden before the signal, so whatever the receivers of LanguageChanged do happens with
        // the dialog already off screen; accept then ends it as Accepted.
        hide();
        emit LanguageChanged();
        accept();
    });
}

}  // namespace tarnwick::gui
