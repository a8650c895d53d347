/*
 * Turns the bytes of an OLE2 compound file into a flat list of storages and streams, and such a
 * list back into bytes, through the libgsf function table. read walks the directory recursively
 * from the root, sharing one path vector that grows and shrinks by one name per entry, and pushes
 * each storage before its children and each stream with all its bytes. write makes any missing
 * parent storage on demand from each entry's path, writes and closes each stream at once, then
 * closes the storages deepest first and the root last, after which the memory sink holds the file.
 * Reading failures throw kErrOpenFailed and writing failures throw kErrSaveFailed.
 */
#include "word/crypto/CompoundFile.h"

#include <algorithm>
#include <map>

#include "base/GsfSupport.h"
#include "word/EngineError.h"

namespace tarnwick::word::crypto {

namespace {

// Deeper nesting than this does not occur in encrypted packages and only
// serves to exhaust the stack.
constexpr int kMaxDepth = 16;

// Every reading failure goes through here, so all of them carry kErrOpenFailed and the same
// message prefix.
[[noreturn]] void damaged(const std::string& what) {
    throw EngineError(kErrOpenFailed, "The encrypted document is damaged: " + what);
}

// On entry, path holds the names from the root down to storage, and on return it holds the same
// names again; totalSize is the whole file's size and bounds every stream; depth is 0 for the
// root.
void readStorage(const GsfFunctions& gsf, GsfInfile* storage, std::vector<std::string>& path, std::size_t totalSize,
                 int depth, std::vector<CompoundEntry>& out) {
    if (depth > kMaxDepth) damaged("its storages are nested too deeply");
    // A count below 1 runs the loop zero times, so the storage adds no entries.
    int count = gsf.gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i) {
        const char* name = gsf.gsf_infile_name_by_index(storage, i);
        GsfPtr<GsfInput> child = gsf.own(gsf.gsf_infile_child_by_index(storage, i));
        if (child == nullptr || name == nullptr) damaged("an entry of its directory cannot be read");
        path.emplace_back(name);
        CompoundEntry entry;
        // The copy includes this child's own name, which was pushed just above.
        entry.path = path;
        auto* childStorage = gsf.isInfile(child.get()) ? reinterpret_cast<GsfInfile*>(child.get()) : nullptr;
        // A child counts as a storage only when it is an infile that reports a non-negative child
        // count; anything else is read as a stream. The storage entry is pushed before the
        // recursion, so parents come before their children in out.
        if (childStorage != nullptr && gsf.gsf_infile_num_children(childStorage) >= 0) {
            entry.storage = true;
            out.push_back(std::move(entry));
            // Each level adds one to depth, so a chain of storages deeper than kMaxDepth throws
            // instead of recursing further.
            readStorage(gsf, childStorage, path, totalSize, depth + 1, out);
        } else {
            gsf_off_t size = gsf.gsf_input_size(child.get());
            // A stream cannot hold more than the whole file; a larger size is
            // a damaged directory, not a reason to allocate it.
            if (size < 0 || static_cast<std::size_t>(size) > totalSize) damaged("a stream's size is out of range");
            // The buffer is sized only after the check above, so what it allocates never exceeds
            // the size of the file.
            entry.data.resize(static_cast<std::size_t>(size));
            std::size_t done = 0;
            while (done < entry.data.size()) {
                // Each read takes at most 1 MiB (1 << 20); a 2.5 MiB stream, for example, is read
                // as 1, 1 and 0.5 MiB.
                std::size_t chunk = std::min<std::size_t>(entry.data.size() - done, 1 << 20);
                if (gsf.gsf_input_read(child.get(), chunk, reinterpret_cast<guint8*>(entry.data.data() + done)) ==
                    nullptr)
                    damaged("a stream is cut short");
                done += chunk;
            }
            out.push_back(std::move(entry));
        }
        // Removing the name restores path to the parent's path for the next sibling.
        path.pop_back();
    }
}

}  // namespace

// FALSE asks libgsf not to free the buffer, so the caller keeps ownership of bytes; they are only
// read during this call.
std::vector<CompoundEntry> CompoundFile::read(std::string_view bytes) {
    const GsfFunctions* loaded = ensureGsfReady();
    if (loaded == nullptr) throw EngineError(kErrOpenFailed, gsfLibrary().error);
    const GsfFunctions& gsf = *loaded;
    GsfPtr<GsfInput> input = gsf.own(gsf.gsf_input_memory_new(reinterpret_cast<const guint8*>(bytes.data()),
                                                              static_cast<gsf_off_t>(bytes.size()), FALSE));
    if (input == nullptr) damaged("it cannot be read");
    GError* error = nullptr;
    GsfPtr<GsfInfile> root = gsf.own(gsf.gsf_infile_msole_new(input.get(), &error));
    // The GError's text is dropped, and a null root is reported through damaged's own message
    // instead.
    if (error != nullptr) gsf.g_error_free(error);
    if (root == nullptr) damaged("it is not a valid compound file");
    std::vector<CompoundEntry> entries;
    std::vector<std::string> path;
    // The root itself gets no entry; only what lies below it does, starting with an empty path at
    // depth 0.
    readStorage(gsf, root.get(), path, bytes.size(), 0, entries);
    return entries;
}

// Entries with an empty path are skipped; a parent storage may be listed explicitly or left to be
// made from its children's paths.
std::string CompoundFile::write(const std::vector<CompoundEntry>& entries) {
    auto failed = [](const char* what) {
        throw EngineError(kErrSaveFailed, std::string("The encrypted document could not be written: ") + what);
    };
    const GsfFunctions* loaded = ensureGsfReady();
    if (loaded == nullptr) throw EngineError(kErrSaveFailed, gsfLibrary().error);
    const GsfFunctions& gsf = *loaded;
    GsfPtr<GsfOutput> sink = gsf.own(gsf.gsf_output_memory_new());
    if (sink == nullptr) failed("no memory output");
    GsfPtr<GsfOutfile> root = gsf.own(gsf.gsf_outfile_msole_new(sink.get()));
    if (root == nullptr) failed("no compound file");

    // Storages stay open until all their children are written; streams are
    // written and closed one at a time.
    std::map<std::vector<std::string>, GsfPtr<GsfOutfile>> storages;
    // Walks parentPath one name at a time, creating any missing storage under the previous one and
    // caching it by its full prefix, so a storage is created once however often it is named. For
    // {"a","b"} with none open yet, it makes "a" under the root, then "b" under "a". An empty
    // parentPath returns the root.
    auto storageFor = [&](const std::vector<std::string>& parentPath) -> GsfOutfile* {
        GsfOutfile* parent = root.get();
        std::vector<std::string> prefix;
        for (const auto& name : parentPath) {
            prefix.push_back(name);
            auto it = storages.find(prefix);
            if (it == storages.end()) {
                // A child made as a storage is an outfile.
                GsfPtr<GsfOutfile> created =
                    gsf.own(reinterpret_cast<GsfOutfile*>(gsf.gsf_outfile_new_child(parent, name.c_str(), TRUE)));
                if (created == nullptr) failed("a storage");
                it = storages.emplace(prefix, std::move(created)).first;
            }
            parent = it->second.get();
        }
        return parent;
    };
    for (const auto& entry : entries) {
        if (entry.path.empty()) continue;
        if (entry.storage) {
            // A storage entry is made even if no stream follows, so an empty storage still appears
            // in the written file.
            storageFor(entry.path);
            continue;
        }
        // All names but the last form the path of the stream's parent storage.
        std::vector<std::string> parentPath(entry.path.begin(), entry.path.end() - 1);
        GsfOutfile* parent = storageFor(parentPath);
        GsfPtr<GsfOutput> stream = gsf.own(gsf.gsf_outfile_new_child(parent, entry.path.back().c_str(), FALSE));
        if (stream == nullptr) failed("a stream");
        // An empty stream is created and closed without a write call.
        if (!entry.data.empty() &&
            !gsf.gsf_output_write(stream.get(), entry.data.size(), reinterpret_cast<const guint8*>(entry.data.data())))
            failed("a stream's data");
        if (!gsf.gsf_output_close(stream.get())) failed("a stream's end");
    }
    // Deepest storages first: a storage is complete only after its children.
    std::vector<std::pair<std::vector<std::string>, GsfOutfile*>> order;
    for (auto& [p, s] : storages) order.emplace_back(p, s.get());
    // The sort is by path length only, so {"a","b"} closes before {"a"}; storages of equal depth
    // keep the map's order, because the sort is stable.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (auto& [p, s] : order)
        if (!gsf.gsf_output_close(reinterpret_cast<GsfOutput*>(s))) failed("a storage's end");
    // Closing the compound file writes its directory and closes the sink;
    // the memory sink keeps its bytes after closing.
    if (!gsf.gsf_output_close(reinterpret_cast<GsfOutput*>(root.get()))) failed("the directory");
    // The sink was made as a memory output.
    const guint8* data = gsf.gsf_output_memory_get_bytes(reinterpret_cast<GsfOutputMemory*>(sink.get()));
    // The size is read after the root has been closed, so it includes the directory.
    gsf_off_t size = gsf.gsf_output_size(sink.get());
    if (data == nullptr || size <= 0) failed("no bytes were produced");
    // The string copies the bytes before sink releases its buffer at the end of this function.
    return std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
}

}  // namespace tarnwick::word::crypto
