#pragma once
// One headless LibreOffice. It starts at the first conversion, is reused for
// every later one, and ends with the converter. Conversions are serialised:
// LibreOffice converts one document at a time however many callers ask; a run
// gives each of its workers a converter of its own (see OfficePool).
//
// LibreOffice runs with its own user profile in a private folder (mode 0700)
// that also holds the conversions' files; the user's profile is never used.
// The program talks to it through a small UNO helper (office_helper.py, built
// into the program) over a socket pair: requests as data, never arguments of a
// shell. A conversion past its time limit, or one during which the office
// stopped, fails its document alone: the office process group is ended and
// the next conversion starts a new one. The office's temporary files go to
// the private folder as well, which goes with the converter; should the
// program die, the helper ends the office and removes the folder itself. An
// office that does not start is
// tried once: every later conversion of the converter fails at once with the
// same reason (and so do the other converters that share its start record).
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::office {

// The name every converter's private folder starts with: the office processes
// of our own conversions are known by it (their profile lies inside). The
// host and process id follow (see OfficeLeftovers.h).
inline constexpr std::string_view kPrivateFolderPrefix = "tarnwick-office-";

struct OfficeOptions {
    // LibreOffice's soffice; empty: $TARNWICK_SOFFICE, then soffice on PATH.
    std::filesystem::path soffice;
    std::chrono::milliseconds startLimit = std::chrono::seconds(120);
    std::chrono::milliseconds conversionLimit = std::chrono::seconds(120);

    bool operator==(const OfficeOptions&) const = default;
};

enum class ConversionFailure {
    None,
    NotInstalled,  // no LibreOffice, or no UNO bridge for Python
    Start,         // LibreOffice did not start
    Timeout,       // the conversion took too long; the office was ended
    Ended,         // the office stopped during the conversion; what was left of it was ended
    Password,      // encrypted, and the password is missing or wrong
    Load,          // LibreOffice could not read the document
    Store,         // LibreOffice could not write the result
    Encryption,    // the format cannot keep the document's encryption
};

struct Conversion {
    ConversionFailure failure = ConversionFailure::None;
    bool encrypted = false;  // the input was an encrypted document
    std::string message;     // why it failed, for the user
    bool ok() const { return failure == ConversionFailure::None; }
};

// What the converters of one run share: why the office did not start, once
// it did not for one of them.
class OfficeStartRecord {
public:
    std::optional<Conversion> failure() const {
        std::lock_guard lock(mMutex);
        return mFailure;
    }
    void fail(const Conversion& why) {
        std::lock_guard lock(mMutex);
        mFailure = why;
    }

private:
    mutable std::mutex mMutex;
    std::optional<Conversion> mFailure;
};

class OfficeConverter {
public:
    // startRecord: shared with the run's other converters (none: its own).
    explicit OfficeConverter(OfficeOptions options = {}, std::shared_ptr<OfficeStartRecord> startRecord = {});
    ~OfficeConverter();
    OfficeConverter(const OfficeConverter&) = delete;
    OfficeConverter& operator=(const OfficeConverter&) = delete;

    // The soffice to use: the configured one when given, else
    // $TARNWICK_SOFFICE, else soffice on PATH; none when it is not there.
    static std::optional<std::filesystem::path> findSoffice(const std::filesystem::path& configured);

    // Converts the file in into out with LibreOffice's export filter. The
    // password opens an encrypted input; keepPassword encrypts the output with
    // it again (and fails when the format cannot). base: the document whose
    // folder the input's relative links start from (the original of a private
    // copy); empty: the input's own. An office found stopped before the file
    // was touched is started again and asked once more. Never throws.
    Conversion convert(const std::filesystem::path& in, const std::filesystem::path& out, std::string_view filter,
                       const std::optional<std::string>& password = std::nullopt, bool keepPassword = false,
                       const std::filesystem::path& base = {});

    // A new empty folder inside the private folder, for one document's files.
    std::filesystem::path makeWorkFolder();

    // Ends the office now (the next conversion starts it again).
    void stop();
    // Asks the office to end without waiting for it, so that the offices of a
    // pool close at the same time; stop() or the destructor then waits.
    void askToEnd();

    // Keeps the helper and its office on one processor from their next start.
    void keepOnProcessor(int processor);

    // How many times the office has been started (benchmarks, tests).
    int startCount() const { return mStarts; }
    const OfficeOptions& options() const { return mOptions; }

private:
    Conversion startLocked();
    // The answer to one request; none when the office had stopped before it.
    std::optional<Conversion> exchangeLocked(const std::string& request);
    bool helperEndedLocked() const;
    void stopLocked(bool gently);
    std::optional<std::string> readLine(std::chrono::steady_clock::time_point deadline);
    std::filesystem::path privateFolder();

    OfficeOptions mOptions;
    std::mutex mMutex;
    std::filesystem::path mFolder;  // the private folder (empty until first needed)
    pid_t mHelper = -1;             // the helper, leader of the office's process group
    int mSocket = -1;
    std::string mPending;  // answer bytes read past the last line
    int mStarts = 0;
    std::shared_ptr<OfficeStartRecord> mStartRecord;
    int mWorkFolders = 0;
    std::optional<int> mProcessor;
};

}  // namespace tarnwick::office
