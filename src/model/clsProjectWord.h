#pragma once
// The run options of the current project.
#include <cstdint>
#include <string>

namespace tarnwick {

class clsProjectWord {
public:
    bool IncudeSubFolder = false;
    std::u16string GetFileNameFromTextFile;
    bool IsScanFolder = false;
    bool RetainFileDate = false;
    bool ForceWordToSaveChanges = false;
    bool UpdateFileCadesBeforeSave = false;
    bool BackUpMode = false;
    std::u16string VirsonOfMSWord;
    std::u16string PasswordForOpen;
    std::u16string PasswordForUnprotect;
    std::u16string RevisonDocPropertName;
    std::u16string Propertyby;
    std::u16string StartFolder;
    std::u16string FileType;
    bool IsGrid = false;
    std::u16string LoadSearchFilePath;
    // Process documents even when an owner or lock file says another program
    // has them open: for markers the user knows to be stale.
    bool IgnoreOwnerFiles = false;
    // How many documents one run works on at once; 0 lets the machine decide
    // (one per core), and a command line's --jobs overrides it.
    int32_t DocumentsAtATime = 0;
    // The author tracked changes name; empty: the account's full name.
    std::u16string RevisionAuthor;
};

}  // namespace tarnwick
