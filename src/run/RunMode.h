#pragma once
// What a run does to the documents it opens. Every place that could change
// or write a document asks the run's mode, which travels with the run's
// settings (never a global), so work handed to another thread or a nested
// pass cannot read the wrong one.
namespace tarnwick {

enum class RunMode {
    Replace,     // replace and save the documents that changed
    SearchOnly,  // count on the document as it is; nothing changes, nothing is saved
    Preview,     // replace as Replace does, in memory only: nothing is saved, no file is touched
};

// Whether the run changes the text of the documents it opens (in memory).
// Asked apart from writesDocuments: a preview changes a document to show
// what a replacing run would do, and keeps the change from the disk.
constexpr bool editsDocuments(RunMode mode) {
    return mode != RunMode::SearchOnly;
}

// Whether the run writes the documents it changed (and so must hold them
// against other programs first).
constexpr bool writesDocuments(RunMode mode) {
    return mode == RunMode::Replace;
}

}  // namespace tarnwick
