#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace devserver {

struct DevServerOptions
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 8787;           // 0 picks a free port; port() tells which
    QString dataDir;           // accounts and sample media; created when missing
    bool announceUpdate = false;
    bool revokeTokens = false; // forget every session token at start
    bool generateMedia = true; // make the sample videos with ffmpeg when missing
    // Above 0, every file, poster, media and installer answer stops after this many bytes of its
    // body and the connection is dropped (a range request too), so a client's resume can be seen.
    qint64 cutAfterBytes = 0;
    // Receives every log line (requests, codes, notices); by default they go to stderr.
    std::function<void(const QString &line)> log;
};

// zorvane-devserver: the local demo catalogue. Serves every endpoint the client calls, on its
// own thread, until stop() or destruction. Tests run it in-process:
//     DevServer server({ .port = 0, .dataDir = tempDir.path() });
//     server.start();  // then talk HTTP to server.baseUrl()
class DevServer
{
public:
    explicit DevServer(DevServerOptions options);
    ~DevServer();
    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Binds, prepares the data folder and starts serving; false (with a reason) when it cannot.
    bool start(QString *error = nullptr);
    void stop();

    int port() const;
    QString baseUrl() const; // "http://127.0.0.1:PORT", no trailing "/"

    // The program's own version and the one announced with announceUpdate.
    static QString currentVersion();
    static QString announcedVersion();

    // The verification or password-reset code last sent to an address and still pending (tests
    // cannot read the e-mail that a real server would send; this one prints codes to its log).
    std::optional<QString> verificationCode(const QString &email) const;
    std::optional<QString> resetCode(const QString &email) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}
