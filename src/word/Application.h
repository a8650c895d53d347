#pragma once
// Word's Application: the engine instance a run drives. A new instance is
// invisible and never asks the user anything.
#include "word/Documents.h"

namespace tarnwick::word {

class Application {
public:
    Application() = default;
    ~Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    word::Documents& Documents() { return mDocuments; }
    // Closes every document without saving.
    void Quit() { mDocuments.Close(wdDoNotSaveChanges); }
    bool Visible() const { return false; }

private:
    word::Documents mDocuments;
};

}  // namespace tarnwick::word
