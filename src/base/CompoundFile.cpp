/*
 * Reads and writes OLE2 compound files through the libgsf functions ensureGsfReady provides.
 * Reading opens the bytes as an in-memory input and walks the storages depth first, flattening
 * them into CompoundEntry values carrying full paths, parents before children; any failure clears
 * the list. Writing goes through the entries in order, creating each entry's storages on demand in
 * a StorageTree, and writes and closes each stream at once. It then closes the storages deepest
 * first and closes the root so the directory is written, and copies the memory sink's bytes out.
 */
#include "base/CompoundFile.h"

#include <algorithm>
#include <map>

#include "base/GsfSupport.h"

namespace tarnwick {
namespace {

// Deeper nesting than this occurs in no Office file and only serves to
// exhaust the stack.
constexpr int kMaxDepth = 16;

CompoundError damaged(std::string what) {
    return {CompoundError::Kind::Damaged, std::move(what)};
}

CompoundError notWritten(std::string what) {
    return {CompoundError::Kind::NotWritten, std::move(what)};
}

// The description is the loader's own error text.
CompoundError noLibrary() {
    return {CompoundError::Kind::NoLibrary, gsfLibrary().error};
}

std::optional<CompoundError> readStream(const GsfFunctions& gsf, GsfInput* stream, std::size_t totalSize,
                                        std::string& data) {
    // Checked before the resize: a 10 KB file whose directory claims a stream of gigabytes fails
    // here without allocating it.
    const gsf_off_t size = gsf.gsf_input_size(stream);
    // A stream cannot hold more than the whole file; a larger size is a
    // damaged directory, not a reason to allocate it.
    if (size < 0 || static_cast<std::size_t>(size) > totalSize) return damaged("a stream's size is out of range");
    data.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < data.size()) {
        // Read in pieces of at most 1 MiB: a 2.5 MiB stream takes reads of 1, 1 and 0.5 MiB, and a
        // nullptr from any read means the stream ends early.
        const std::size_t chunk = std::min<std::size_t>(data.size() - done, 1 << 20);
        if (gsf.gsf_input_read(stream, chunk, reinterpret_cast<guint8*>(data.data() + done)) == nullptr)
            return damaged("a stream is cut short");
        done += chunk;
    }
    return std::nullopt;
}

std::optional<CompoundError> readStorage(const GsfFunctions& gsf, GsfInfile* storage, std::vector<std::string>& path,
                                         std::size_t totalSize, int depth, std::vector<CompoundEntry>& out) {
    // The root is read at depth 0 and each nested storage one deeper, so a call at depth 17 (a
    // storage 17 levels down) fails.
    if (depth > kMaxDepth) return damaged("its storages are nested too deeply");
    const int count = gsf.gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf.gsf_infile_name_by_index(storage, i);
        GsfPtr<GsfInput> child = gsf.own(gsf.gsf_infile_child_by_index(storage, i));
        if (child == nullptr || name == nullptr) return damaged("an entry of its directory cannot be read");
        // path is one shared vector: the name is pushed, copied into the entry and popped after
        // the child, so each entry holds its full path from the root.
        path.emplace_back(name);
        CompoundEntry entry;
        entry.path = path;
        auto* childStorage = gsf.isInfile(child.get()) ? reinterpret_cast<GsfInfile*>(child.get()) : nullptr;
        // A child is a storage only if it is an infile reporting a non-negative child count;
        // anything else is read as a stream. The storage's entry goes out before its children,
        // which keeps parents first.
        if (childStorage != nullptr && gsf.gsf_infile_num_children(childStorage) >= 0) {
            entry.storage = true;
            out.push_back(std::move(entry));
            if (auto err = readStorage(gsf, childStorage, path, totalSize, depth + 1, out)) return err;
        } else {
            if (auto err = readStream(gsf, child.get(), totalSize, entry.data)) return err;
            out.push_back(std::move(entry));
        }
        path.pop_back();
    }
    return std::nullopt;
}

// Storages stay open until all their children are written, so they are kept
// by path; the deepest are closed first, since a storage is complete only
// after its children.
class StorageTree {
public:
    StorageTree(const GsfFunctions& gsf, GsfOutfile* root) : mGsf(gsf), mRoot(root) {}

    // Walks the path's prefixes, creating each missing storage under its parent: for {"A","B"}
    // with none made yet it creates A under the root, then B under A, keyed {"A"} and {"A","B"}.
    // An empty path returns the root; a failed creation returns nullptr.
    GsfOutfile* storage(const std::vector<std::string>& path) {
        GsfOutfile* parent = mRoot;
        std::vector<std::string> prefix;
        for (const auto& name : path) {
            prefix.push_back(name);
            auto it = mStorages.find(prefix);
            if (it == mStorages.end()) {
                // A child made as a storage is an outfile.
                GsfPtr<GsfOutfile> created =
                    mGsf.own(reinterpret_cast<GsfOutfile*>(mGsf.gsf_outfile_new_child(parent, name.c_str(), TRUE)));
                if (created == nullptr) return nullptr;
                it = mStorages.emplace(prefix, std::move(created)).first;
            }
            parent = it->second.get();
        }
        return parent;
    }

    // Sorted by path length, longest first; the stable sort keeps storages of equal depth in the
    // map's path order, so {"A","B"} closes before {"A"}. The first failed close stops the loop.
    bool close() {
        std::vector<std::pair<std::size_t, GsfOutfile*>> order;
        for (auto& [path, storage] : mStorages) order.emplace_back(path.size(), storage.get());
        std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [depth, storage] : order)
            if (!mGsf.gsf_output_close(reinterpret_cast<GsfOutput*>(storage))) return false;
        return true;
    }

private:
    const GsfFunctions& mGsf;
    GsfOutfile* mRoot;
    // Keyed by full path, so a storage named by several entries is created once.
    std::map<std::vector<std::string>, GsfPtr<GsfOutfile>> mStorages;
};

}  // namespace

std::optional<CompoundError> readCompoundFile(std::string_view bytes, std::vector<CompoundEntry>& out) {
    out.clear();
    const GsfFunctions* loaded = ensureGsfReady();
    if (loaded == nullptr) return noLibrary();
    const GsfFunctions& gsf = *loaded;
    // FALSE leaves the buffer to the caller: bytes must outlive input, which the local scope
    // ensures.
    GsfPtr<GsfInput> input = gsf.own(gsf.gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                                              static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (input == nullptr) return damaged("it cannot be read");
    GError* error = nullptr;
    GsfPtr<GsfInfile> root = gsf.own(gsf.gsf_infile_msole_new(input.get(), &error));
    // The error is freed whether or not opening failed; success is judged by root alone.
    if (error != nullptr) gsf.g_error_free(error);
    if (root == nullptr) return damaged("it is not a valid compound file");
    std::vector<std::string> path;
    // The whole file's size is each stream's upper bound.
    if (auto err = readStorage(gsf, root.get(), path, bytes.size(), 0, out)) {
        out.clear();
        return err;
    }
    return std::nullopt;
}

std::optional<CompoundError> writeCompoundFile(const std::vector<CompoundEntry>& entries, std::string& out) {
    out.clear();
    const GsfFunctions* loaded = ensureGsfReady();
    if (loaded == nullptr) return noLibrary();
    const GsfFunctions& gsf = *loaded;
    GsfPtr<GsfOutput> sink = gsf.own(gsf.gsf_output_memory_new());
    if (sink == nullptr) return notWritten("no memory output");
    GsfPtr<GsfOutfile> root = gsf.own(gsf.gsf_outfile_msole_new(sink.get()));
    if (root == nullptr) return notWritten("no compound file");

    StorageTree storages(gsf, root.get());
    for (const auto& entry : entries) {
        // An empty path would name the root itself, which always exists.
        if (entry.path.empty()) continue;
        // A storage entry only makes its storage exist, so an empty storage is still written.
        if (entry.storage) {
            if (storages.storage(entry.path) == nullptr) return notWritten("a storage");
            continue;
        }
        // The parent path is every name but the last: for {"A","B","S"} storages A and A/B are
        // made if missing, then stream S in A/B.
        GsfOutfile* parent = storages.storage({entry.path.begin(), entry.path.end() - 1});
        if (parent == nullptr) return notWritten("a storage");
        GsfPtr<GsfOutput> stream = gsf.own(gsf.gsf_outfile_new_child(parent, entry.path.back().c_str(), FALSE));
        if (stream == nullptr) return notWritten("a stream");
        // An empty stream is created and closed without a write.
        if (!entry.data.empty() &&
            !gsf.gsf_output_write(stream.get(), entry.data.size(), reinterpret_cast<const guint8*>(entry.data.data())))
            return notWritten("a stream's data");
        if (!gsf.gsf_output_close(stream.get())) return notWritten("a stream's end");
    }
    // Storages close after every stream in them and before the root, as the root's close writes
    // the directory.
    if (!storages.close()) return notWritten("a storage's end");
    // Closing the compound file writes its directory and closes the sink;
    // the memory sink keeps its bytes after closing.
    if (!gsf.gsf_output_close(reinterpret_cast<GsfOutput*>(root.get()))) return notWritten("the directory");
    // The sink was made as a memory output.
    const guint8* data = gsf.gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory*>(sink.get()));
    const gsf_off_t size = gsf.gsf_output_size(sink.get());
    // A sink that produced no bytes counts as a failure, not an empty file.
    if (data == nullptr || size <= 0) return notWritten("no bytes were produced");
    out.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
    return std::nullopt;
}

// A linear search returning the first entry whose path matches exactly, name by name.
const CompoundEntry* findCompoundEntry(const std::vector<CompoundEntry>& entries,
                                       const std::vector<std::string>& path) {
    for (const auto& e : entries)
        if (e.path == path) return &e;
    return nullptr;
}

}  // namespace tarnwick
