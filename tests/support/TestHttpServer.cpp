#include "TestHttpServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <httplib.h>

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray bytes(const std::string &s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

std::string str(const QByteArray &b)
{
    return std::string(b.constData(), size_t(b.size()));
}

// cpp-httplib files the peer's and its own address among the request headers.
bool isServerNote(const std::string &name)
{
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

void spinEventLoop()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
}

} // namespace

// Gives the first match; an absent header and an empty one both come back empty, and hasHeader()
// tells them apart.
QByteArray TestHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool TestHttpServer::Request::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QList<QByteArray> TestHttpServer::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &pair : headers)
        names.append(pair.first.toLower());
    std::sort(names.begin(), names.end());
    return names;
}

TestHttpServer::TestHttpServer() : m_server(std::make_unique<httplib::Server>())
{
    // One request per connection: no idle connection outlives its answer, so stopping never
    // waits for a keep-alive period, and no test's connection is reused by the next test.
    m_server->set_keep_alive_max_count(1);
    // A test answers Range requests itself, exactly as it means to; httplib would otherwise cut
    // every answer down to the range asked for once more.
    m_server->set_pre_routing_handler([](const httplib::Request &req, httplib::Response &) {
        // Only the parsed ranges go; the Range header stays in the request for the handler to
        // read.
        const_cast<httplib::Request &>(req).ranges.clear();
        return httplib::Server::HandlerResponse::Unhandled;
    });
    auto handle = [this](const httplib::Request &req, httplib::Response &res) {
        Request request;
        request.method = bytes(req.method);
        request.path = bytes(req.path);
        // For the target "/a?x=1" the question mark is at 2 and the query is "x=1"; without one
        // the query stays empty.
        const qsizetype question = bytes(req.target).indexOf('?');
        if (question >= 0)
            request.query = bytes(req.target).mid(question + 1);
        for (const auto &[name, value] : req.headers) {
            if (!isServerNote(name))
                request.headers.append({ bytes(name), bytes(value) });
        }
        request.body = bytes(req.body);

        const Reply reply = dispatch(request);
        if (reply.delayMs > 0 && !sleepUnlessStopping(reply.delayMs))
            return;
        if (reply.hold && !holdHere())
            return;
        res.status = reply.status;
        for (const auto &[name, value] : reply.headers)
            res.set_header(str(name), str(value));
        // A cut at or past the end of the body is no cut and falls through to the cases below.
        // With 10 bytes and cutAfter 4, the first call writes 4 bytes and the second, at offset 4,
        // returns false.
        if (reply.cutAfter >= 0 && reply.cutAfter < reply.body.size()) {
            // Shared, because httplib calls the provider after this handler has returned and its
            // locals are gone.
            auto body = std::make_shared<std::string>(str(reply.body));
            const size_t cut = size_t(reply.cutAfter);
            const auto provide = [body, cut](size_t offset, size_t, httplib::DataSink &sink) {
                if (offset >= cut)
                    return false; // httplib closes the connection mid-body
                return sink.write(body->data() + offset, cut - offset);
            };
            if (reply.announceLength)
                res.set_content_provider(body->size(), str(reply.contentType), provide);
            else
                res.set_chunked_content_provider(str(reply.contentType),
                                                 [provide](size_t offset, httplib::DataSink &sink) {
                                                     return provide(offset, 0, sink);
                                                 });
        } else if (reply.breakTransfer) {
            // The headers promise a body; the provider gives up before writing any of it.
            res.set_content_provider(size_t(std::max<qsizetype>(reply.body.size(), 1)), str(reply.contentType),
                                     [](size_t, size_t, httplib::DataSink &) { return false; });
        } else if (reply.pauseAfter >= 0 || !reply.announceLength) {
            // The body in two parts with a held pause between them, so a test sees the client
            // between the two.
            auto body = std::make_shared<std::string>(str(reply.body));
            // Without a pause this starts true and the whole body goes out in one write. With 10
            // bytes and pauseAfter 4, the first call writes bytes 0 to 3, and the second holds at
            // offset 4 and then writes the other 6.
            auto paused = std::make_shared<bool>(reply.pauseAfter < 0);
            const size_t pauseAt = reply.pauseAfter < 0 ? body->size() : size_t(reply.pauseAfter);
            auto provide = [this, body, paused, pauseAt](size_t offset, httplib::DataSink &sink) {
                if (offset == pauseAt && !*paused) {
                    *paused = true;
                    if (!holdHere())
                        return false;
                }
                const size_t end = offset < pauseAt && !*paused ? pauseAt : body->size();
                if (offset < end)
                    return sink.write(body->data() + offset, end - offset);
                // httplib sets done just for bodies without an announced length; calling it ends
                // the body, while an announced length ends by itself.
                if (sink.done)
                    sink.done();
                return true;
            };
            if (reply.announceLength)
                res.set_content_provider(body->size(), str(reply.contentType),
                                         [provide](size_t offset, size_t, httplib::DataSink &sink) { return provide(offset, sink); });
            else
                res.set_chunked_content_provider(str(reply.contentType), provide);
        } else if (!reply.body.isEmpty() || reply.status == 200) {
            res.set_content(str(reply.body), str(reply.contentType));
        }
    };
    // The pattern takes any path, so the choice of route is left to dispatch(). httplib also
    // passes HEAD requests to the Get handler, with the method kept as HEAD.
    m_server->Get(".*", handle);
    m_server->Post(".*", handle);
    m_server->Put(".*", handle);
    m_server->Patch(".*", handle);
    m_server->Delete(".*", handle);
    m_server->Options(".*", handle);

    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        qFatal("TestHttpServer: could not bind to 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TestHttpServer::~TestHttpServer()
{
    stop();
}

// The order matters: held and delayed handlers must be told to give up before the join, because
// the listening thread ends only after its workers do. A second call, such as the destructor's
// after an explicit stop(), finds nothing to join.
void TestHttpServer::stop()
{
    m_stopping = true;
    {
        // Taking the mutex here keeps the change from falling between a waiter's check and its
        // sleep, where the notification would be lost.
        std::lock_guard lock(m_mutex);
        ++m_releaseGeneration;
    }
    m_wake.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString TestHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QUrl TestHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

void TestHttpServer::route(const QByteArray &method, const QByteArray &path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.removeIf([&](const Route &r) { return r.method == method && r.path == path; });
    m_routes.append({ method, path, std::move(handler) });
}

void TestHttpServer::reply(const QByteArray &method, const QByteArray &path, const Reply &reply)
{
    route(method, path, [reply](const Request &) { return reply; });
}

void TestHttpServer::fallback(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_fallback = std::move(handler);
}

// Held answers are let go and still sent, while a delay runs to its end. m_held is left alone,
// since a held handler takes itself off the count.
void TestHttpServer::reset()
{
    {
        std::lock_guard lock(m_mutex);
        m_routes.clear();
        m_fallback = nullptr;
        m_requests.clear();
        ++m_releaseGeneration;
    }
    m_wake.notify_all();
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int TestHttpServer::requestCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_requests.size());
}

int TestHttpServer::requestCount(const QByteArray &method, const QByteArray &path) const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_requests.begin(), m_requests.end(),
                             [&](const Request &r) { return r.method == method && r.path == path; }));
}

// More requests than asked for also count as success. A request is counted when it arrives, so its
// answer may still be on the way.
bool TestHttpServer::waitForRequests(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (requestCount() < count) {
        if (deadline.hasExpired())
            return false;
        spinEventLoop();
    }
    return true;
}

int TestHttpServer::heldCount() const
{
    std::lock_guard lock(m_mutex);
    return m_held;
}

// Useful before releaseHeld(): a release affects only those already holding, and a later hold
// waits for the next one.
bool TestHttpServer::waitForHeld(int count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (heldCount() < count) {
        if (deadline.hasExpired())
            return false;
        spinEventLoop();
    }
    return true;
}

void TestHttpServer::releaseHeld()
{
    {
        std::lock_guard lock(m_mutex);
        ++m_releaseGeneration;
    }
    m_wake.notify_all();
}

// Records the request before choosing a handler, then runs a copy of the handler outside the
// mutex, so a slow one does not keep the mutex from others and one that calls back into the server
// does not deadlock.
TestHttpServer::Reply TestHttpServer::dispatch(const Request &request)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        for (const Route &r : std::as_const(m_routes)) {
            if (r.method == request.method && r.path == request.path)
                handler = r.handler;
        }
        if (!handler)
            handler = m_fallback;
    }
    if (!handler) {
        Reply notFound = Reply::withStatus(404);
        notFound.body = "no route for " + request.method + " " + request.path;
        return notFound;
    }
    return handler(request);
}

// The generation is read in the same locked step that raises m_held, so a release made after a
// test sees the count is sure to be noticed. A hold that read 5 ends when the number becomes 6;
// one that starts afterwards reads 6 and waits on. False means the server is stopping.
bool TestHttpServer::holdHere()
{
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        generation = m_releaseGeneration;
        ++m_held;
    }
    const bool released = waitUntilReleased(generation);
    {
        std::lock_guard lock(m_mutex);
        --m_held;
    }
    return released;
}

bool TestHttpServer::waitUntilReleased(quint64 generation)
{
    std::unique_lock lock(m_mutex);
    m_wake.wait(lock, [&] { return m_stopping || m_releaseGeneration != generation; });
    return !m_stopping;
}

// The predicate looks only at m_stopping, so a wake-up from releaseHeld() does not shorten the
// delay; a full wait gives true.
bool TestHttpServer::sleepUnlessStopping(int ms)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [&] { return bool(m_stopping); });
}

RawHttpServer::RawHttpServer(QByteArray answer) : RawHttpServer(std::move(answer), Ending::Close) { }

RawHttpServer::RawHttpServer(QByteArray answer, Ending ending, int trickleMs)
    : m_answer(std::move(answer)), m_ending(ending), m_trickleMs(trickleMs)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose, and getsockname() reads the choice back before the thread
    // starts, so url() is usable as soon as the constructor returns.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        qFatal("RawHttpServer: could not listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

RawHttpServer::~RawHttpServer()
{
    m_stopping = true;
    // No new connection from here on: a client that tries again is refused at once.
    ::shutdown(m_listener, SHUT_RDWR);
    // The accepting thread goes first: it alone adds to m_connectionThreads, so the list is final
    // when the loop below joins its threads.
    if (m_thread.joinable())
        m_thread.join();
    for (std::thread &thread : m_connectionThreads)
        thread.join();
    ::close(m_listener);
}

QUrl RawHttpServer::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

QString RawHttpServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QList<QByteArray> RawHttpServer::requestLines() const
{
    std::lock_guard lock(m_linesMutex);
    return m_requestLines;
}

bool RawHttpServer::waitForBytesSent(qint64 count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (m_bytesSent < count) {
        if (deadline.hasExpired())
            return false;
        spinEventLoop();
    }
    return true;
}

// Content-Length and Connection are added here, so `headers` should leave them out. Status 200,
// reason "OK", no headers and the body "hi" give the lines "HTTP/1.1 200 OK", "Content-Length: 2"
// and "Connection: close", then a blank line and "hi".
QByteArray RawHttpServer::answer(int status, const QByteArray &reason,
                                 const QList<std::pair<QByteArray, QByteArray>> &headers, const QByteArray &body)
{
    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    for (const auto &[name, value] : headers)
        text += name + ": " + value + "\r\n";
    text += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return text;
}

void RawHttpServer::serve()
{
    // Polls in short steps so that the destructor never waits long for a silent client.
    auto readable = [this](int fd) {
        pollfd p { fd, POLLIN, 0 };
        while (!m_stopping) {
            const int ready = ::poll(&p, 1, 20);
            // Zero means that the 20 ms passed without news, so the stop flag is looked at again;
            // a negative result is an error and counts as not readable.
            if (ready != 0)
                return ready > 0;
        }
        return false;
    };
    while (readable(m_listener)) {
        const int fd = ::accept(m_listener, nullptr, nullptr);
        if (fd < 0)
            continue;
        ++m_connections;
        ++m_open;
        // Each connection on a thread of its own, so that one trickle does not hold up the next.
        std::lock_guard lock(m_linesMutex);
        m_connectionThreads.emplace_back([this, fd] {
            answerConnection(fd);
            --m_open;
        });
    }
}

void RawHttpServer::answerConnection(int fd)
{
    auto readable = [this](int socket) {
        pollfd p { socket, POLLIN, 0 };
        while (!m_stopping) {
            const int ready = ::poll(&p, 1, 20);
            if (ready != 0)
                return ready > 0;
        }
        return false;
    };
    // Whether the client has closed its end (or reset it) while we were not reading.
    auto clientGone = [fd] {
        pollfd p { fd, POLLIN | POLLRDHUP, 0 };
        if (::poll(&p, 1, 0) <= 0)
            return false;
        if (p.revents & (POLLRDHUP | POLLHUP | POLLERR))
            return true;
        // Unread data also makes poll() report the socket, so a peek that returns 0 is what marks
        // the end; peeking leaves real data in place.
        char probe;
        return ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    };
    QByteArray request;
    // Stays -1 until the headers are complete. With the blank line found at 60 and a
    // Content-Length of 5, the request is whole at 60 + 4 + 5 = 69 bytes; without that header it
    // ends at 64.
    qsizetype expected = -1;
    while (readable(fd)) {
        char buffer[4096];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        request.append(buffer, n);
        const qsizetype headEnd = request.indexOf("\r\n\r\n");
        if (headEnd >= 0 && expected < 0) {
            qsizetype contentLength = 0;
            for (const QByteArray &line : request.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    contentLength = line.mid(15).trimmed().toLongLong();
            }
            expected = headEnd + 4 + contentLength;
        }
        if (expected >= 0 && request.size() >= expected)
            break;
    }
    {
        // Stored before the first byte goes out, so a test that has seen the answer finds the line
        // in requestLines().
        std::lock_guard lock(m_linesMutex);
        m_requestLines.append(request.left(request.indexOf("\r\n")));
    }
    const int trickleMs = m_trickleMs;
    qsizetype sent = 0;
    while (sent < m_answer.size() && !m_stopping) {
        const size_t step = trickleMs > 0 ? 1 : size_t(m_answer.size() - sent);
        // MSG_NOSIGNAL turns a write to a closed connection into an error; a SIGPIPE would by
        // default end the test process.
        const ssize_t n = ::send(fd, m_answer.constData() + sent, step, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += n;
        m_bytesSent += n;
        // Waits in short steps, so that the destructor never waits long for a trickle, and a
        // client that hangs up is noticed at once.
        bool gone = false;
        // A trickle of 25 ms is waited out in three steps of 10, so it takes about 30.
        for (int waited = 0; trickleMs > 0 && waited < trickleMs && !m_stopping && !gone; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            gone = clientGone();
        }
        if (gone)
            break;
    }
    if (m_ending == Ending::Reset) {
        // A zero linger time makes close() send a reset instead of a FIN.
        const linger reset { 1, 0 };
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else {
        ::shutdown(fd, SHUT_WR);
    }
    ::close(fd);
}

// The zeroed address asks for port 0, so the system picks a free one, which must be read before
// the socket is closed.
int closedLocalPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    ::close(fd); // bound but never listening, and now released: connecting is refused
    return ntohs(address.sin_port);
}
