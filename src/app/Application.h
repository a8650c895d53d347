#pragma once
// The application object: the project's settings and its search/replace list.
#include <filesystem>
#include <memory>

#include "model/Entries.h"
#include "model/clsProjectWord.h"

namespace tarnwick {

class Application {
public:
    clsProjectWord& CurrentProject() { return mCurrentProject; }
    const clsProjectWord& CurrentProject() const { return mCurrentProject; }
    Entries& Items() { return *mItems; }
    const Entries& Items() const { return *mItems; }
    // Loading a project replaces the list as a whole.
    void setItems(std::unique_ptr<Entries> items) { mItems = std::move(items); }

private:
    clsProjectWord mCurrentProject;
    std::unique_ptr<Entries> mItems = std::make_unique<Entries>();
};

// The file name of the language file in use (set at start-up and by the
// language dialog; read by ReadLngValue on every call).
extern std::filesystem::path gLanguageFile;

}  // namespace tarnwick
