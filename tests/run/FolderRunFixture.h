#pragma once
// A run over a folder tree of .docx documents ("docs" in a temporary folder,
// subfolders included) with one row, apple to pear, replaced.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "support/RecordingMessages.h"
#include "support/RunStateGuard.h"
#include "support/TempFolder.h"

namespace tarnwick::testing {

class FolderRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& project = app.CurrentProject();
        project.IsScanFolder = true;
        project.IncudeSubFolder = true;
        project.StartFolder = dir.u16("docs");
        project.FileType = u"*.docx";
        app.Items().Add(u"apple", u"pear", u"Normal Search", false, false, false, false, true, false, false, false,
                        false, false, false, false, false, false, false, u"Item-1");
    }

    RunStateGuard runState;
    Application app;
    RecordingMessages messages;
    TempFolder dir{TempFolder::ProgramFolder};
};

}  // namespace tarnwick::testing
