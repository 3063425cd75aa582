#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

// An HTTP server inside the test process, on its own thread, on 127.0.0.1 and a free port. Each
// test sets the answers (status, headers, body, delays, held answers, broken transfers) and reads
// back what the client sent.
//
// Note: the server gzips JSON and text answers when the client accepts gzip, as QNetworkAccessManager
// does by default; the client unpacks them, so bodies compare equal, but byte counts on the wire
// do not.
class TestHttpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path; // without the query
        QByteArray query;
        QList<std::pair<QByteArray, QByteArray>> headers; // as sent, minus the server's own notes
        QByteArray body;

        QByteArray header(const QByteArray &name) const; // first of that name, any case; empty if absent
        bool hasHeader(const QByteArray &name) const;
        // Header names in lower case, sorted; what a test compares against an exact header set.
        QList<QByteArray> headerNames() const;
    };

    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        int delayMs = 0;           // real time to wait before answering
        bool hold = false;         // wait until releaseHeld() (or the server stops)
        bool breakTransfer = false; // send the headers, then close the connection without a body
        // Send this many bytes of the body, then hold the rest until releaseHeld(); -1: no pause.
        qsizetype pauseAfter = -1;
        bool announceLength = true; // false: a chunked body without Content-Length
        // Send this many bytes of the body, then close the connection: a transfer that broke off.
        qsizetype cutAfter = -1;

        static Reply json(int status, const QByteArray &body)
        {
            Reply r;
            r.status = status;
            r.body = body;
            return r;
        }
        static Reply withStatus(int status)
        {
            Reply r;
            r.status = status;
            r.contentType = "text/plain";
            return r;
        }
    };

    using Handler = std::function<Reply(const Request &)>;

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer &) = delete;
    TestHttpServer &operator=(const TestHttpServer &) = delete;

    int port() const { return m_port; }
    QString baseUrl() const; // "http://127.0.0.1:<port>", no trailing "/"
    QUrl url(const QString &pathAndQuery) const;

    // Answers `method` on exactly `path` (no query) with `handler`; a later route for the same
    // method and path replaces the earlier one. Anything without a route goes to the fallback,
    // or is answered 404.
    void route(const QByteArray &method, const QByteArray &path, Handler handler);
    void reply(const QByteArray &method, const QByteArray &path, const Reply &reply);
    // Answers every request that has no route of its own (paths with ids, fakes of a whole API).
    void fallback(Handler handler);

    // Forgets routes and recorded requests and lets every held answer go.
    void reset();

    QList<Request> requests() const;
    int requestCount() const;
    // How many requests came with `method` to exactly `path` (no query).
    int requestCount(const QByteArray &method, const QByteArray &path) const;
    // Runs the Qt event loop until `count` requests have arrived; false after `timeoutMs`.
    bool waitForRequests(int count, int timeoutMs = 5000) const;

    int heldCount() const;
    // Runs the Qt event loop until `count` answers are being held; false after `timeoutMs`.
    bool waitForHeld(int count, int timeoutMs = 5000) const;
    // Lets every answer held so far go.
    void releaseHeld();

    // Stops answering; held and delayed answers give up at once. Called by the destructor.
    void stop();

private:
    struct Route
    {
        QByteArray method;
        QByteArray path;
        Handler handler;
    };

    Reply dispatch(const Request &request);
    bool waitUntilReleased(quint64 generation);
    // Counts as held until releaseHeld(); false when the server stops first.
    bool holdHere();
    bool sleepUnlessStopping(int ms);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QList<Route> m_routes;
    Handler m_fallback;
    QList<Request> m_requests;
    int m_held = 0;
    quint64 m_releaseGeneration = 0;
    std::atomic<bool> m_stopping { false };
};

// A server that answers every connection with the same bytes, written exactly as given, then
// closes it. For what an ordinary server will not send: a reason phrase of the test's own, an
// answer without Content-Type.
class RawHttpServer
{
public:
    // How a connection ends once the answer's bytes are out.
    enum class Ending {
        Close, // an orderly close (FIN)
        Reset, // a reset (RST): the peer's read fails with "connection reset"
    };

    explicit RawHttpServer(QByteArray answer);
    // `trickleMs` > 0: the answer goes out one byte at a time, one every `trickleMs` of real time,
    // for a server that keeps the connection alive without ever finishing.
    RawHttpServer(QByteArray answer, Ending ending, int trickleMs = 0);
    ~RawHttpServer();
    RawHttpServer(const RawHttpServer &) = delete;
    RawHttpServer &operator=(const RawHttpServer &) = delete;

    QUrl url(const QString &pathAndQuery) const;
    QString baseUrl() const; // "http://127.0.0.1:<port>", no trailing "/"
    int connectionCount() const { return m_connections; }
    // Connections accepted and not yet closed, by either end.
    int openConnections() const { return m_open; }
    // The pace of answers on connections accepted from now on; 0: all at once.
    void setTrickleMs(int ms) { m_trickleMs = ms; }
    // The first line of every request received ("GET /path HTTP/1.1"), in order.
    QList<QByteArray> requestLines() const;
    // Bytes of answers written so far, over every connection.
    qint64 bytesSent() const { return m_bytesSent; }
    // Runs the Qt event loop until at least `count` bytes have been written; false after `timeoutMs`.
    bool waitForBytesSent(qint64 count, int timeoutMs = 5000) const;

    // "HTTP/1.1 <status> <reason>", the headers, Content-Length, the body.
    static QByteArray answer(int status, const QByteArray &reason, const QList<std::pair<QByteArray, QByteArray>> &headers,
                             const QByteArray &body);

private:
    void serve();
    void answerConnection(int fd);

    QByteArray m_answer;
    Ending m_ending = Ending::Close;
    std::atomic<int> m_trickleMs { 0 };
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping { false };
    std::atomic<int> m_connections { 0 };
    std::atomic<int> m_open { 0 };
    std::vector<std::thread> m_connectionThreads; // guarded by m_linesMutex while serving
    std::atomic<qint64> m_bytesSent { 0 };
    mutable std::mutex m_linesMutex;
    QList<QByteArray> m_requestLines;
};

// A port on 127.0.0.1 where nothing listens, for "connection refused".
int closedLocalPort();
