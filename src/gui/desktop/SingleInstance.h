#pragma once
// One window per user: a later start hands its project to the window that
// already runs (through a local socket only this user can reach) and ends,
// so that the project is opened where the user works, after the question
// about unsaved changes there.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QLocalSocket;

namespace tarnwick::gui {

// Set to 1, TARNWICK_NEW_WINDOW starts a window of its own that neither hands
// over nor listens.
inline constexpr const char* kNewWindowVariable = "TARNWICK_NEW_WINDOW";
bool independentWindowWanted();

// The socket of the running window in a folder of this user only:
// $XDG_RUNTIME_DIR/tarnwick, or tarnwick-<uid> in the temporary folder when
// there is no usable runtime folder. Empty when the folder cannot be made
// private (someone else owns it, or it is a link).
QString instanceSocketPath();

enum class HandOff {
    Taken,     // the running window has the project (or was only raised)
    NoWindow,  // nothing listens at the socket
    NoAnswer,  // something listens but did not take the project in time
};

// Hands an absolute project path to the window listening at socketPath; an
// empty path only raises it. Blocks for at most about timeoutMs, so it works
// before any event loop runs.
HandOff handOverToRunningWindow(const QString& socketPath, const QString& path, int timeoutMs = 3000);

// The running window's end: accepts hand-overs from this user's programs and
// passes each path on, in the order they came.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at socketPath (a socket left by a program that ended is
    // replaced); false when it cannot.
    bool listen(const QString& socketPath);
    bool isListening() const { return mServer.isListening(); }
    // Where paths go; those that came before there was a receiver follow
    // from the event loop.
    void deliverTo(std::function<void(const QString&)> receiver);

private:
    void accept();
    // Reads a peer's path once it has come whole and answers it.
    void receive(QLocalSocket* peer);
    void deliver(const QString& path);

    QLocalServer mServer;
    std::function<void(const QString&)> mReceiver;
    QStringList mWaiting;
};

// The start of a window: hands path to a window that runs (true: this
// program has nothing more to do) or makes server listen at socketPath for
// the starts that follow. Two starts at the same moment take turns.
bool handOverOrListen(const QString& socketPath, const QString& path, InstanceServer& server);

}  // namespace tarnwick::gui
