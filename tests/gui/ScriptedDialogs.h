#pragma once
// The test hook of the windows' modal dialogs: records every message and
// answers questions, file and folder choices from queues (then cancels);
// records the addresses handed to the desktop instead of opening them.
#include <QDialog>
#include <QUrl>
#include <deque>
#include <functional>
#include <vector>

#include "gui/UserDialogs.h"

namespace tarnwick::gui::testing {

class ScriptedDialogs : public UserDialogs {
public:
    struct Shown {
        int number;
        Icon icon;
        Buttons buttons;
        std::vector<std::u16string> args;
    };

    std::deque<Answer> answers;
    std::deque<QString> files;  // answers to open, save and folder choices, in order
    std::vector<Shown> shown;
    std::vector<QString> plainTexts;
    std::vector<QString> fileTitles;
    std::vector<QString> fileFilters;
    // Plays the user's part in a modal dialog; without it the dialog is cancelled.
    std::function<int(QDialog&)> onDialog;
    std::vector<QUrl> openedUrls;
    bool desktopOpens = true;  // how openUrl ends: false plays a desktop without a browser
    QString desktopSays;       // the failure's words that come with desktopOpens false

    Answer message(QWidget*, int number, Icon icon, Buttons buttons,
                   const std::vector<std::u16string>& args = {}) override {
        shown.push_back({number, icon, buttons, args});
        if (buttons == Buttons::Ok || answers.empty()) return safeAnswer(buttons);
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void plainText(QWidget*, const QString& text, Icon) override { plainTexts.push_back(text); }
    QString openFileName(QWidget*, const QString& title, const QString& filter) override {
        fileFilters.push_back(filter);
        return next(title);
    }
    QString saveFileName(QWidget*, const QString& title, const QString& filter) override {
        fileFilters.push_back(filter);
        return next(title);
    }
    QString folder(QWidget*, const QString& title) override {
        fileFilters.emplace_back();
        return next(title);
    }
    int exec(QDialog& dialog) override { return onDialog ? onDialog(dialog) : QDialog::Rejected; }
    void openUrl(const QUrl& url, QObject*, OpenerDone done) override {
        openedUrls.push_back(url);
        if (done) done(desktopOpens, desktopOpens ? QString() : desktopSays);
    }

    std::vector<int> numbers() const {
        std::vector<int> n;
        for (const auto& s : shown) n.push_back(s.number);
        return n;
    }

private:
    QString next(const QString& title) {
        fileTitles.push_back(title);
        if (files.empty()) return {};
        QString f = files.front();
        files.pop_front();
        return f;
    }
};

}  // namespace tarnwick::gui::testing
