#pragma once
// The core's messages raised on a run's worker threads, asked on the
// user-interface thread (the worker waits for the answer). Once the window
// is going away, nobody is asked and the answer is the one that changes
// nothing.
#include <QMetaObject>
#include <QObject>
#include <atomic>

#include "app/Messages.h"

namespace tarnwick::gui {

class UiThreadMessages : public Messages {
public:
    UiThreadMessages(Messages& inner, QObject* ui) : mInner(inner), mUi(ui) {}

    Answer message(int number, Buttons buttons, const std::vector<std::u16string>& args = {}) override {
        if (quiet) return safeAnswer(buttons);
        Answer answer = safeAnswer(buttons);
        QMetaObject::invokeMethod(
            mUi, [&] { answer = mInner.message(number, buttons, args); }, Qt::BlockingQueuedConnection);
        return answer;
    }
    void notice(const std::u16string& text) override {
        if (quiet) return;
        QMetaObject::invokeMethod(
            mUi, [&] { mInner.notice(text); }, Qt::BlockingQueuedConnection);
    }

    std::atomic<bool> quiet{false};

private:
    Messages& mInner;
    QObject* mUi;
};

}  // namespace tarnwick::gui
