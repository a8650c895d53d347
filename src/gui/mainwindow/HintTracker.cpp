#include "gui/mainwindow/HintTracker.h"

#include <QEvent>
#include <QWidget>

namespace tarnwick::gui {
namespace {

const char* const kClearsProperty = "tarnwickClearsHint";

}  // namespace

void HintTracker::showHintOf(QWidget* control) {
    control->installEventFilter(this);
}

void HintTracker::clearOver(QWidget* frame) {
    frame->setProperty(kClearsProperty, true);
    frame->setMouseTracking(true);
    frame->installEventFilter(this);
}

bool HintTracker::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget) return false;
    const bool clears = widget->property(kClearsProperty).toBool();
    if (event->type() == QEvent::Enter && !clears) {
        // The hint keeps its line breaks as a single line in the panel.
        mPanel.setText(widget->toolTip().simplified());
    } else if (clears && (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)) {
        // A frame receives moves only over its bare area; its children take their own.
        mPanel.clear();
    }
    return false;
}

}  // namespace tarnwick::gui
