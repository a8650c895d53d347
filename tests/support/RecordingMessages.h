#pragma once
// Messages for tests: records every message and notice, and answers
// questions from a queue (then with the answer that changes nothing).
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "app/Messages.h"

namespace tarnwick::testing {

class RecordingMessages : public Messages {
public:
    struct Shown {
        int number;
        Buttons buttons;
        std::vector<std::u16string> args;
        Answer answer;
    };

    // Answers given to the next questions, in order.
    void queueAnswer(Answer a) {
        std::lock_guard lock(mMutex);
        mAnswers.push_back(a);
    }

    Answer message(int number, Buttons buttons, const std::vector<std::u16string>& args = {}) override {
        std::lock_guard lock(mMutex);
        Answer answer = safeAnswer(buttons);
        if (buttons != Buttons::Ok && !mAnswers.empty()) {
            answer = mAnswers.front();
            mAnswers.pop_front();
        }
        mShown.push_back(Shown{number, buttons, args, answer});
        return answer;
    }

    void notice(const std::u16string& text) override {
        std::lock_guard lock(mMutex);
        mNotices.push_back(text);
    }

    std::vector<Shown> shown() const {
        std::lock_guard lock(mMutex);
        return mShown;
    }
    // The numbers of the messages shown, in order.
    std::vector<int> numbers() const {
        std::lock_guard lock(mMutex);
        std::vector<int> n;
        for (const auto& s : mShown) n.push_back(s.number);
        return n;
    }
    std::vector<std::u16string> notices() const {
        std::lock_guard lock(mMutex);
        return mNotices;
    }
    void clear() {
        std::lock_guard lock(mMutex);
        mShown.clear();
        mNotices.clear();
        mAnswers.clear();
    }

private:
    mutable std::mutex mMutex;
    std::deque<Answer> mAnswers;
    std::vector<Shown> mShown;
    std::vector<std::u16string> mNotices;
};

}  // namespace tarnwick::testing
