// A stranger's document in an older format reads nothing and fetches nothing
// while it is converted: linked images stay links (absolute ones absolute,
// relative ones valid from the document's own folder), no linked file is
// opened, no address is requested; a field that would pull a file in fails
// its document before LibreOffice sees it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <regex>
#include <thread>

#include "app/Application.h"
#include "base/Utf.h"
#include "office/OfficeConverter.h"
#include "office/OfficePool.h"
#include "run/WordConnector.h"
#include "support/Package.h"
#include "support/ReportRecorder.h"
#include "support/RunStateGuard.h"
#include "support/TempFolder.h"

namespace tarnwick::office {
namespace {

using testing::readFile;
using testing::TempFolder;

// An HTTP server on 127.0.0.1 that counts the connections made to it.
class CountingServer {
public:
    // The port is left at zero, so bind picks a free loopback port, and getsockname reads it back
    // in network byte order; a failure in bind, listen or getsockname throws.
    CountingServer() {
        mSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(mSocket, 8) != 0 ||
            ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no server");
        mPort = ntohs(address.sin_port);
        // The serving thread polls with a 50 ms timeout, so it notices mStop within about that
        // time. Each accepted connection is counted before its request is read; it is then
        // answered with an empty 404 and closed.
        mThread = std::thread([this] {
            while (!mStop) {
                pollfd p{mSocket, POLLIN, 0};
                if (::poll(&p, 1, 50) <= 0) continue;
                const int client = ::accept(mSocket, nullptr, nullptr);
                if (client < 0) continue;
                ++mConnections;
                const std::string answer = "HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n";
                char request[4096];
                (void)::read(client, request, sizeof request);
                (void)::write(client, answer.data(), answer.size());
                ::close(client);
            }
        });
    }
    // mStop must be set before join, or the thread would loop forever; the listening socket is
    // closed only once the thread no longer polls it.
    ~CountingServer() {
        mStop = true;
        mThread.join();
        ::close(mSocket);
    }
    int port() const { return mPort; }
    int connections() const { return mConnections; }

private:
    int mSocket = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::atomic<int> mConnections{0};
    std::thread mThread;
};

// A named pipe standing in for a linked file: whoever opens it to read is
// seen, since a writer can then open it too.
class WatchedFile {
public:
    // mkfifo creates the pipe with owner-only access and fails if the path already exists, in
    // which case the constructor throws.
    explicit WatchedFile(const std::filesystem::path& path) : mPath(path) {
        if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("no pipe");
        mThread = std::thread([this] {
            while (!mStop) {
                // Opening a FIFO for writing with O_NONBLOCK fails while no process has it open
                // for reading, so a successful open means someone opened the file to read it; it
                // also releases a reader that is blocked in its own open.
                const int fd = ::open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    mRead = true;
                    ::close(fd);  // the reader sees the end of an empty file
                }
                // The open is retried every 5 ms until the destructor sets mStop.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~WatchedFile() {
        mStop = true;
        mThread.join();
    }
    bool read() const { return mRead; }

private:
    std::filesystem::path mPath;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mRead{false};
    std::thread mThread;
};

// Builds a minimal OpenDocument text whose only paragraph holds an image at href, marked to be
// embedded on load. href is pasted in unescaped, so it must not contain a double quote or other
// XML markup characters.
std::string odtWithImage(const std::string& href) {
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\">"
        "<office:body><office:text><text:p>The old mill<draw:frame draw:name=\"pic\" text:anchor-type=\"as-char\" "
        "svg:width=\"1cm\" svg:height=\"1cm\"><draw:image xlink:href=\"" +
        href +
        "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame></text:p>"
        "</office:text></office:body></office:document-content>";
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
        "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";
    // The entries are stored rather than compressed, with mimetype first.
    return testing::zipOf({{"mimetype", "application/vnd.oasis.opendocument.text"},
                           {"content.xml", content},
                           {"META-INF/manifest.xml", manifest}},
                          testing::Compression::Stored);
}

// The addresses of the images of a converted OpenDocument text, and whether one was embedded.
std::vector<std::string> imageLinks(const std::filesystem::path& odt, bool& embedded) {
    // embedded becomes true when any part lies under Pictures/, the folder a package keeps its
    // embedded images in.
    std::vector<std::string> links;
    embedded = false;
    for (const auto& [name, bytes] : testing::partsOf(readFile(odt))) {
        if (name.starts_with("Pictures/")) embedded = true;
        if (name != "content.xml") continue;
        // The pattern is compiled once. The href must sit inside the draw:image tag itself,
        // because [^>]* stops at the end of the tag; each match adds its first group, the raw href
        // value.
        static const std::regex image("<draw:image [^>]*xlink:href=\"([^\"]*)\"");
        for (std::sregex_iterator it(bytes.begin(), bytes.end(), image); it != std::sregex_iterator(); ++it)
            links.push_back((*it)[1]);
    }
    return links;
}

// Each test gets its own temporary folder and application. runState is declared first, so it is
// destroyed after them.
class LinkedContentRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without soffice every test here is skipped, because the behaviour under test happens
        // inside a real conversion.
        if (!OfficeConverter::findSoffice({})) GTEST_SKIP() << "LibreOffice is not installed";
        project().IsScanFolder = true;
        project().StartFolder = dir.u16("docs");
        project().FileType = u"*.odt;*.rtf;*.doc";
        std::filesystem::create_directories(dir / "docs");
        app.Items().Add(u"old", u"new", u"Normal Search", false, false, false, false, true, false, false, false, false,
                        false, false, false, false, false, false, u"Item-1");
    }
    std::vector<ReportEvent> run() {
        WordConnector connector;
        testing::ReportRecorder recorder(connector);
        connector.setListener(&recorder);
        connector.StartReplace(app, app.Items());
        std::vector<ReportEvent> reports;
        // Each document is reported twice; keeping the reports at even positions leaves one per
        // document, the one that carries its counts and failure.
        for (size_t i = 0; i < recorder.reports.size(); i += 2) reports.push_back(recorder.reports[i]);
        return reports;
    }
    clsProjectWord& project() { return app.CurrentProject(); }

    testing::RunStateGuard runState;
    TempFolder dir{TempFolder::ProgramFolder};
    Application app;
};

TEST_F(LinkedContentRunTest, LinkedImagesStayLinksAndAreNeitherReadNorFetched) {
    CountingServer server;
    // The pipes exist before the documents are written and before the run starts, so any open for
    // reading during the run is seen.
    const WatchedFile secret(dir / "secret.png");
    const WatchedFile sibling(dir / "docs" / "sibling.png");
    const std::string web = "http://127.0.0.1:" + std::to_string(server.port()) + "/pixel.png";
    const std::string absolute = "file://" + (dir / "secret.png").string();
    // In an OpenDocument file a relative address starts inside the package: "../" is the document's folder.
    struct Case {
        const char* name;
        std::string href;
        std::vector<std::string> accepted;  // what the link may read afterwards
    };
    // A relative link may come back unchanged or as the absolute file address of docs/sibling.png,
    // since both still point next to the document; web and absolute links must come back
    // unchanged.
    const std::vector<Case> cases{
        {"web.odt", web, {web}},
        {"absolute.odt", absolute, {absolute}},
        {"relative.odt", "../sibling.png", {"../sibling.png", "file://" + (dir / "docs" / "sibling.png").string()}},
    };
    for (const Case& c : cases) testing::writeFile(dir / "docs" / c.name, odtWithImage(c.href));

    const auto reports = run();
    ASSERT_EQ(reports.size(), cases.size());
    for (const auto& r : reports) EXPECT_FALSE(r.failed) << text::toUtf8(r.path) << ": " << text::toUtf8(r.reason);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool embedded = false;
        // After the run each file holds the converted output, which must keep exactly one image,
        // still a link, with no copy of the picture in the package.
        const auto links = imageLinks(dir / "docs" / c.name, embedded);
        ASSERT_EQ(links.size(), 1u);
        EXPECT_NE(std::find(c.accepted.begin(), c.accepted.end(), links[0]), c.accepted.end()) << links[0];
        EXPECT_FALSE(embedded);
    }
    // These are checked after every document is done, so a fetch or a read from any of the three
    // documents fails the test.
    EXPECT_EQ(server.connections(), 0) << "the linked address was requested";
    EXPECT_FALSE(secret.read()) << "the linked file was read";
    EXPECT_FALSE(sibling.read()) << "the linked file was read";
}

// Readers of Rich Text and Word 97 files carry out INCLUDEPICTURE on their
// own: such a document fails before LibreOffice reads it, and stays as it was.
TEST_F(LinkedContentRunTest, AFieldThatWouldPullAFileInFailsItsDocument) {
    CountingServer server;
    const WatchedFile secret(dir / "secret.png");
    const std::string web = "http://127.0.0.1:" + std::to_string(server.port()) + "/pixel.png";
    // The three cases are INCLUDEPICTURE on a local path, includepicture in lower case on the
    // loopback server, and INCLUDETEXT on the local pipe; the four backslashes in the literal
    // become two in the file.
    const std::vector<std::pair<std::string, std::string>> files{
        {"local.rtf", "{\\rtf1\\ansi The old mill {\\field{\\*\\fldinst INCLUDEPICTURE \"" +
                          (dir / "secret.png").string() + "\" \\\\d}{\\fldrslt }}\\par}"},
        {"web.rtf",
         "{\\rtf1\\ansi The old mill {\\field{\\*\\fldinst includepicture \"" + web + "\"}{\\fldrslt }}\\par}"},
        {"text.rtf", "{\\rtf1\\ansi The old mill {\\field{\\*\\fldinst INCLUDETEXT \"" + (dir / "secret.png").string() +
                         "\"}{\\fldrslt }}\\par}"},
    };
    for (const auto& [name, bytes] : files) testing::writeFile(dir / "docs" / name, bytes);
    const auto reports = run();
    ASSERT_EQ(reports.size(), files.size());
    for (const auto& r : reports) {
        EXPECT_TRUE(r.failed) << text::toUtf8(r.path);
        // Each document must fail with the reason that names the field, whatever the letter case
        // of the field name.
        EXPECT_NE(r.reason.find(u"field, which would make LibreOffice read"), std::u16string::npos)
            << text::toUtf8(r.reason);
    }
    // The bytes written above must still be on disk unchanged, showing that a refused document is
    // not rewritten.
    for (const auto& [name, bytes] : files) EXPECT_EQ(readFile(dir / "docs" / name), bytes) << name;
    // No connection and no read show that the field was refused before LibreOffice opened the
    // document.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(secret.read());
}

}  // namespace
}  // namespace tarnwick::office
