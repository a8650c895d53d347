#pragma once
// The processing window's page of a preview: the tree of documents and their
// replacements with tick boxes, how many are ticked, and "Replace ticked",
// which asks the main window to run the ticked replacements. The run that
// follows lists on a page of the same kind, without tick boxes, what it met
// that the preview had not shown (and so did not make).
#include <QWidget>

class QLabel;
class QPushButton;
class QTreeView;

namespace tarnwick {
struct ReportEvent;
}

namespace tarnwick::gui {

class PreviewModel;

class PreviewPanel : public QWidget {
    Q_OBJECT
public:
    enum class Use {
        Ticking,      // a preview's replacements, to be ticked
        NotPreviewed  // what an approved run did not make because the preview did not show it
    };
    explicit PreviewPanel(Use use, QWidget* parent = nullptr);

    PreviewModel& model() { return *mModel; }
    // Files one report of the run (of an approved run: only what it did not make).
    void add(const ReportEvent& event);
    bool isEmpty() const;

    // The texts of the current language file.
    void LoadLng();
    // The caption of the panel's tab, from the current language file.
    QString caption() const;
    // The main window's button that starts a preview: caption and hint.
    static QString startCaption();
    static QString startHint();

signals:
    void replaceTicked();

protected:
    // A language switch reaches the page while it is open.
    void changeEvent(QEvent* event) override;

private:
    void showSummary();

    const Use mUse;
    PreviewModel* mModel = nullptr;
    QTreeView* mTree = nullptr;
    QLabel* mSummary = nullptr;
    QPushButton* mReplace = nullptr;
};

}  // namespace tarnwick::gui
