#pragma once
// The status bar's first panel shows the hint of the control under the
// pointer; over the bare area of a tab's frame it is emptied, and other
// controls leave it as it is.
#include <QLabel>
#include <QObject>

namespace tarnwick::gui {

class HintTracker : public QObject {
    Q_OBJECT
public:
    HintTracker(QLabel& panel, QObject* parent) : QObject(parent), mPanel(panel) {}

    void showHintOf(QWidget* control);
    void clearOver(QWidget* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel& mPanel;
};

}  // namespace tarnwick::gui
