#pragma once
// The language dialog: the language files of the "Languages" folder, the
// one in use selected; OK stores the choice and applies it at once.
#include <QDialog>

#include "gui/desktop/SettingsStore.h"

class QComboBox;

namespace tarnwick::gui {

class frmChangeLanguage : public QDialog {
    Q_OBJECT
public:
    frmChangeLanguage(SettingsStore& settings, QWidget* parent = nullptr);

    void LoadLng();
    void LoadLanguageFiles();
    void cmdOK_Click();

signals:
    void LanguageChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    SettingsStore& mSettings;
    QComboBox* mCboLanguage;
};

}  // namespace tarnwick::gui
