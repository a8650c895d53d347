#include "gui/desktop/SingleInstance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cerrno>

namespace tarnwick::gui {
namespace {

// A path is sent as its length (4 bytes, big-endian) and its bytes in the
// file system's encoding (a file name need not be valid UTF-8, and may hold
// a line break); the window answers one byte.
constexpr char kTaken = 'Y';
constexpr char kRefused = 'N';
constexpr quint32 kLongestPath = 64 * 1024;
// A peer that never finishes its message is dropped after this long.
constexpr int kPeerPatienceMs = 5000;

bool isPrivateFolder(const QByteArray& folder, bool followLink) {
    struct stat info {};
    if ((followLink ? ::stat(folder.constData(), &info) : ::lstat(folder.constData(), &info)) != 0) return false;
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// base/name as a folder only this user can enter; empty when that cannot be
// had (the name is taken by someone else, or by a link).
QString privateFolder(const QString& base, const QString& name) {
    const QByteArray folder = QFile::encodeName(base + QLatin1Char('/') + name);
    if (::mkdir(folder.constData(), 0700) != 0 && errno != EEXIST) return {};
    if (!isPrivateFolder(folder, false)) {
        // Our own folder whose mode was widened is narrowed again.
        struct stat info {};
        if (::lstat(folder.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid())
            ::chmod(folder.constData(), 0700);
        if (!isPrivateFolder(folder, false)) return {};
    }
    return QFile::decodeName(folder);
}

bool peerIsThisUser(qintptr descriptor) {
#if defined(SO_PEERCRED)
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           peer.uid == ::getuid();
#else
    uid_t uid = 0;
    gid_t gid = 0;
    return ::getpeereid(static_cast<int>(descriptor), &uid, &gid) == 0 && uid == ::getuid();
#endif
}

// Whether a program answers at socketPath (a socket file alone is not one).
bool someoneListens(const QString& socketPath) {
    QLocalSocket probe;
    probe.connectToServer(socketPath);
    return probe.waitForConnected(1000);
}

}  // namespace

bool independentWindowWanted() {
    return qEnvironmentVariable(kNewWindowVariable) == QLatin1String("1");
}

QString instanceSocketPath() {
    QString folder;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(runtime)) && isPrivateFolder(runtime, true))
        folder = privateFolder(QFile::decodeName(runtime), QStringLiteral("tarnwick"));
    if (folder.isEmpty()) folder = privateFolder(QDir::tempPath(), QStringLiteral("tarnwick-%1").arg(::getuid()));
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/window");
}

HandOff handOverToRunningWindow(const QString& socketPath, const QString& path, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    const auto left = [&] { return std::max(1, timeoutMs - static_cast<int>(clock.elapsed())); };
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(std::min(timeoutMs, 1000))) {
        const auto error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? HandOff::NoWindow
                   : HandOff::NoAnswer;
    }
    const QByteArray bytes = QFile::encodeName(path);
    std::array<char, 4> length{};
    qToBigEndian(static_cast<quint32>(bytes.size()), length.data());
    socket.write(length.data(), length.size());
    socket.write(bytes);
    while (socket.bytesToWrite() > 0)
        if (clock.elapsed() >= timeoutMs || !socket.waitForBytesWritten(left())) return HandOff::NoAnswer;
    while (socket.bytesAvailable() < 1)
        if (clock.elapsed() >= timeoutMs || !socket.waitForReadyRead(left())) return HandOff::NoAnswer;
    char answer = 0;
    socket.getChar(&answer);
    return answer == kTaken ? HandOff::Taken : HandOff::NoAnswer;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {
    connect(&mServer, &QLocalServer::newConnection, this, &InstanceServer::accept);
}

// Closing removes the socket file, so the next start finds no window.
InstanceServer::~InstanceServer() {
    mServer.close();
}

bool InstanceServer::listen(const QString& socketPath) {
    if (socketPath.isEmpty()) return false;
    if (!mServer.listen(socketPath)) {
        if (mServer.serverError() != QAbstractSocket::AddressInUseError || someoneListens(socketPath)) return false;
        QLocalServer::removeServer(socketPath);
        if (!mServer.listen(socketPath)) return false;
    }
    // The folder already keeps others out; the socket does as well, should
    // it ever be moved or the folder opened.
    ::chmod(QFile::encodeName(socketPath).constData(), 0600);
    return true;
}

void InstanceServer::deliverTo(std::function<void(const QString&)> receiver) {
    mReceiver = std::move(receiver);
    if (!mWaiting.isEmpty())
        QTimer::singleShot(0, this, [this] {
            for (const QString& path : std::exchange(mWaiting, {})) deliver(path);
        });
}

void InstanceServer::deliver(const QString& path) {
    if (mReceiver)
        mReceiver(path);
    else
        mWaiting.append(path);
}

void InstanceServer::accept() {
    while (QLocalSocket* peer = mServer.nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        if (!peerIsThisUser(peer->socketDescriptor())) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        QTimer::singleShot(kPeerPatienceMs, peer, [peer] {
            peer->abort();
            peer->deleteLater();
        });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { receive(peer); });
        // Bytes that came with the connection raise no readyRead of their own.
        receive(peer);
    }
}

void InstanceServer::receive(QLocalSocket* peer) {
    if (peer->bytesAvailable() < 4) return;
    const quint32 size = qFromBigEndian<quint32>(peer->peek(4).constData());
    if (size > kLongestPath) {
        peer->abort();
        return;
    }
    if (peer->bytesAvailable() < 4 + static_cast<qint64>(size)) return;
    disconnect(peer, &QLocalSocket::readyRead, this, nullptr);
    peer->skip(4);
    const QString path = QFile::decodeName(peer->read(size));
    // The sender's working folder is not ours: only an absolute path names
    // the file it meant.
    const bool usable = path.isEmpty() || QDir::isAbsolutePath(path);
    peer->putChar(usable ? kTaken : kRefused);
    peer->flush();
    peer->disconnectFromServer();
    // The question about unsaved changes may wait for the user; the sender
    // has its answer before that.
    if (usable) QTimer::singleShot(0, this, [this, path] { deliver(path); });
}

bool handOverOrListen(const QString& socketPath, const QString& path, InstanceServer& server) {
    if (socketPath.isEmpty()) return false;
    // Without the turn (its holder hangs) this start goes on unordered.
    QLockFile turn(socketPath + QStringLiteral(".lock"));
    turn.tryLock(5000);
    switch (handOverToRunningWindow(socketPath, path)) {
        case HandOff::Taken:
            return true;
        case HandOff::NoAnswer:
            // A window that hangs keeps its socket; this one runs on its own.
            return false;
        case HandOff::NoWindow:
            break;
    }
    server.listen(socketPath);
    return false;
}

}  // namespace tarnwick::gui
