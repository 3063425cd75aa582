/*
 * Runs one HTTP transfer per CurlTransfer object through libcurl's multi-socket interface, driven
 * by the Qt event loop instead of a blocking call. Each thread has one Engine owning the multi
 * handle: socket notifiers and a timer call act(), libcurl calls onHeaderLine and onBody from
 * inside it, and collect() then reports what has ended. The state of a transfer lives in a shared
 * Running, so it outlasts an owner that drops the transfer from within a handler. The owner hears
 * the head first, then the data, then a single finish, and nothing after its CurlTransfer is
 * destroyed.
 */
#include "CurlTransfer.h"

#include "AppVersion.h"
#include "CurlLibrary.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <array>
#include <limits>

Q_LOGGING_CATEGORY(lcCurl, "zorvane.http")

namespace {

// Large enough that a fast download costs few callbacks, small enough that one pass over a
// socket (libcurl reads a bounded number of blocks per event) keeps the event loop responsive.
constexpr long kBufferSize = 128 * 1024;
// One redirect beyond this fails the transfer, so a redirect loop ends.
constexpr long kMaxRedirects = 20;

// The function pointers are null until the library has loaded, so a call through here needs
// CurlLibrary::isLoaded() or a handle that libcurl already made.
const CurlApi &curl()
{
    return CurlLibrary::api();
}

}

// Shared by the CurlTransfer and, while libcurl runs it, the engine's m_active. libcurl itself
// holds only raw pointers to it, so it must stay in m_active until its easy handle has left the
// multi handle.
struct CurlTransfer::Running
{
    CURL *easy = nullptr;
    curl_slist *headerList = nullptr;
    // Null once the finish was reported or the owner has gone; this is how the other code tells
    // that nobody is listening any more.
    std::shared_ptr<Handlers> handlers;
    Head head;
    bool headDelivered = false;
    bool stoppedByHandler = false;
    bool abandoned = false;
    QPointer<QObject> engine;
    // libcurl writes its error text here for as long as the easy handle lives. It starts zeroed,
    // so an empty first character means no text was given.
    std::array<char, CURL_ERROR_SIZE> error {};

    ~Running()
    {
        // A transfer that never started has no handle, and the function table may still be empty
        // then. The header list goes after the handle that refers to it.
        if (easy)
            curl().easyCleanup(easy);
        if (headerList)
            curl().slistFreeAll(headerList);
    }

    // False once the owner no longer wants the transfer, or a handler ended it.
    bool deliverHead()
    {
        // Called for every block of the body and again at the end, so that an answer without a
        // body still delivers its head; the flag keeps that to one delivery.
        if (headDelivered)
            return true;
        headDelivered = true;
        long code = 0;
        // libcurl's own response code replaces the one parsed from the status line whenever it has
        // one.
        curl().easyGetinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        if (code > 0)
            head.status = int(code);
        const std::shared_ptr<Handlers> keep = handlers; // the handler may drop the transfer
        if (abandoned || !keep || !keep->head)
            return !abandoned;
        if (!keep->head(head)) {
            stoppedByHandler = true;
            return false;
        }
        return !abandoned;
    }

    void finish(CURLcode code)
    {
        // An empty text passed on to the finished handler means success; anything else is the
        // reason for the failure.
        if (abandoned || !handlers)
            return;
        QString text;
        if (code == CURLE_OK) {
            if (!deliverHead())
                text = stoppedByHandler ? CurlTransfer::stoppedText() : QString();
            // The head handler may just have destroyed the owner, which clears the handlers;
            // report() would then have nothing to call.
            if (abandoned)
                return;
        } else if (stoppedByHandler) {
            // Returning 0 from a callback makes libcurl fail with a write error; the owner asked
            // for that stop, so it gets the fixed text instead.
            text = CurlTransfer::stoppedText();
        } else {
            // The handle's own detailed message comes first, then the general one for the code,
            // then the bare number: code 7 with no text gives "Transfer failed (7)".
            text = error[0] ? QString::fromLocal8Bit(error.data()) : QString::fromUtf8(curl().easyStrerror(code));
            if (text.isEmpty())
                text = QStringLiteral("Transfer failed (%1)").arg(int(code));
            // libcurl's own words ("Couldn't connect to server") leave out what the system said.
            long systemError = 0;
            if (curl().easyGetinfo(easy, CURLINFO_OS_ERRNO, &systemError) == CURLE_OK && systemError != 0)
                text += QStringLiteral(" (%1)").arg(qt_error_string(int(systemError)));
        }
        report(text);
    }

    // Ends a transfer that libcurl never ran.
    void fail(const QString &text)
    {
        if (abandoned || !handlers)
            return;
        report(text);
    }

    void report(const QString &text)
    {
        // The local copy keeps the closure alive while it runs. Clearing the member first makes a
        // CurlTransfer destroyed inside the handler count as finished, so nothing is stopped
        // twice.
        const std::shared_ptr<Handlers> keep = handlers;
        handlers.reset(); // nothing more is reported
        if (keep->finished)
            keep->finished(text);
    }
};

namespace {

// One multi handle for the thread: libcurl tells it which sockets to watch and when to wake;
// the thread's event loop tells libcurl what happened.
class Engine : public QObject
{
public:
    static Engine *forThisThread()
    {
        // The QPointer turns null when the engine is deleted, so a later call on the same thread
        // makes a new one. The application owns the main thread's engine; on other threads it is
        // deleted when the thread finishes.
        static thread_local QPointer<Engine> s_engine;
        if (!s_engine) {
            s_engine = new Engine;
            QThread *thread = QThread::currentThread();
            if (QCoreApplication::instance() && thread == QCoreApplication::instance()->thread())
                s_engine->setParent(QCoreApplication::instance());
            else
                QObject::connect(thread, &QThread::finished, s_engine.data(), &QObject::deleteLater);
        }
        return s_engine;
    }

    ~Engine() override
    {
        // Owners may outlive the engine; marking their transfers as abandoned leaves their
        // destructors nothing to stop.
        for (const auto &running : std::as_const(m_active)) {
            curl().multiRemoveHandle(m_multi, running->easy);
            running->abandoned = true;
        }
        m_active.clear();
        for (Watch *watch : std::as_const(m_watches))
            watch->deleteNow = true;
        qDeleteAll(m_watches);
        if (m_multi)
            curl().multiCleanup(m_multi);
    }

    // Only once the library is loaded.
    void add(const std::shared_ptr<CurlTransfer::Running> &running)
    {
        // The multi handle is made here and not in the constructor, because a transfer that waits
        // for the library creates the engine before libcurl can be called.
        if (!m_multi)
            startMulti();
        // Lets collect() get from the easy handle libcurl reports back to its entry in m_active.
        curl().easySetopt(running->easy, CURLOPT_PRIVATE, running.get());
        running->engine = this;
        m_active.insert(running.get(), running);
        // Adding only makes libcurl ask for a timer; the work starts when that timer fires, so no
        // handler runs before the CurlTransfer constructor has returned.
        const CURLMcode code = curl().multiAddHandle(m_multi, running->easy);
        if (code != CURLM_OK) {
            qCWarning(lcCurl) << "Could not start a transfer:" << curl().multiStrerror(code);
            m_active.remove(running.get());
            // Reported from the event loop, since the owner is still inside its constructor here.
            // The captured pointer keeps the transfer alive until then.
            QTimer::singleShot(0, this, [running] { running->finish(CURLE_FAILED_INIT); });
        }
    }

    // The owner has gone: no callback reaches it again, and the connection closes.
    void release(CurlTransfer::Running *running)
    {
        running->abandoned = true;
        running->handlers.reset();
        // Not in the map when it has finished or was refused by libcurl: the handle is already out
        // of the multi handle.
        if (!m_active.contains(running))
            return;
        // Removing a handle from within a callback is not allowed by libcurl. The entry stays in
        // m_active, so the raw pointer noted here remains valid until collect().
        if (m_dispatching > 0) {
            // libcurl is inside one of its own calls; the handle goes once that returns.
            m_abandoned.append(running);
            return;
        }
        curl().multiRemoveHandle(m_multi, running->easy);
        m_active.remove(running);
    }

private:
    // The pair of notifiers for one socket, attached to it with multiAssign so that libcurl hands
    // it back in later socket callbacks.
    struct Watch
    {
        std::unique_ptr<QSocketNotifier> read;
        std::unique_ptr<QSocketNotifier> write;
        // Set only when the engine itself goes: the notifiers are then deleted at once rather than
        // left to the event loop.
        bool deleteNow = false;

        ~Watch()
        {
            if (deleteNow)
                return;
            // A notifier may be the one whose signal is being handled right now.
            for (auto *notifier : { read.release(), write.release() }) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
    };

    Engine()
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    }

    void startMulti()
    {
        curl().globalInit(CURL_GLOBAL_DEFAULT);
        m_multi = curl().multiInit();
        curl().multiSetopt(m_multi, CURLMOPT_SOCKETFUNCTION, &Engine::socketCallback);
        curl().multiSetopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl().multiSetopt(m_multi, CURLMOPT_TIMERFUNCTION, &Engine::timerCallback);
        curl().multiSetopt(m_multi, CURLMOPT_TIMERDATA, this);
    }

    static int socketCallback(CURL *, curl_socket_t socket, int what, void *self, void *socketData)
    {
        auto *engine = static_cast<Engine *>(self);
        auto *watch = static_cast<Watch *>(socketData);
        if (what == CURL_POLL_REMOVE) {
            if (watch) {
                engine->m_watches.removeOne(watch);
                delete watch;
                curl().multiAssign(engine->m_multi, socket, nullptr);
            }
            return 0;
        }
        if (!watch) {
            watch = new Watch;
            watch->read = std::make_unique<QSocketNotifier>(qintptr(socket), QSocketNotifier::Read);
            watch->write = std::make_unique<QSocketNotifier>(qintptr(socket), QSocketNotifier::Write);
            connect(watch->read.get(), &QSocketNotifier::activated, engine,
                    [engine, socket] { engine->act(socket, CURL_CSELECT_IN); });
            connect(watch->write.get(), &QSocketNotifier::activated, engine,
                    [engine, socket] { engine->act(socket, CURL_CSELECT_OUT); });
            engine->m_watches.append(watch);
            curl().multiAssign(engine->m_multi, socket, watch);
        }
        // libcurl names the full set of directions it wants each time, so both notifiers are set;
        // one left on without need would keep firing while the socket is ready.
        watch->read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
        watch->write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
        return 0;
    }

    static int timerCallback(CURLM *, long timeoutMs, void *self)
    {
        auto *engine = static_cast<Engine *>(self);
        // A negative value means no timer is wanted. Zero still goes through the event loop, as
        // libcurl must not be re-entered from its callback; longer waits are capped to what the
        // int of QTimer holds.
        if (timeoutMs < 0)
            engine->m_timer.stop();
        else
            engine->m_timer.start(int(std::min<long>(timeoutMs, std::numeric_limits<int>::max())));
        return 0;
    }

    void act(curl_socket_t socket, int events)
    {
        int running = 0;
        // While this is above zero, release() only notes what to drop; the outermost call does the
        // removal in collect().
        ++m_dispatching;
        curl().multiSocketAction(m_multi, socket, events, &running);
        --m_dispatching;
        if (m_dispatching == 0)
            collect();
    }

    // Takes finished and abandoned transfers out of the multi handle, then tells the owners of
    // the finished ones; they may start new transfers or drop others meanwhile.
    void collect()
    {
        QList<std::pair<std::shared_ptr<CurlTransfer::Running>, CURLcode>> done;
        int left = 0;
        while (CURLMsg *message = curl().multiInfoRead(m_multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            // Both values are copied first, because the message is no longer valid once its handle
            // is removed.
            CURL *easy = message->easy_handle;
            const CURLcode result = message->data.result;
            CurlTransfer::Running *key = nullptr;
            curl().easyGetinfo(easy, CURLINFO_PRIVATE, &key);
            curl().multiRemoveHandle(m_multi, easy);
            if (const auto it = m_active.find(key); it != m_active.end()) {
                done.append({ it.value(), result });
                m_active.erase(it);
            }
        }
        for (CurlTransfer::Running *running : std::exchange(m_abandoned, {})) {
            // A transfer that was dropped and also finished in the same pass has already been
            // taken out by the loop above.
            if (const auto it = m_active.find(running); it != m_active.end()) {
                curl().multiRemoveHandle(m_multi, running->easy);
                m_active.erase(it);
            }
        }
        // Handlers run last, when the map and the multi handle are settled; `done` keeps each
        // transfer alive through its own report.
        for (auto &[running, result] : done)
            running->finish(result);
    }

    CURLM *m_multi = nullptr;
    QTimer m_timer;
    QList<Watch *> m_watches;
    QHash<CurlTransfer::Running *, std::shared_ptr<CurlTransfer::Running>> m_active;
    QList<CurlTransfer::Running *> m_abandoned;
    int m_dispatching = 0;
};

size_t onHeaderLine(char *buffer, size_t size, size_t count, void *data)
{
    auto *running = static_cast<CurlTransfer::Running *>(data);
    const size_t length = size * count;
    if (running->abandoned)
        return 0;
    QByteArray line(buffer, qsizetype(length));
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // With "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, giving status 404 and the phrase
    // "Not Found". Without a second space the rest is the status and the phrase is empty. Clearing
    // the head leaves only the final answer's headers.
    if (line.startsWith("HTTP/")) {
        // A new answer begins: an interim one (100 Continue), a redirect, or the final one.
        running->head = {};
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        running->head.status = line.mid(first + 1, second < 0 ? -1 : second - first - 1).toInt();
        running->head.reasonPhrase = second < 0 ? QByteArray() : line.mid(second + 1);
    } else if (!line.isEmpty() && (line.front() == ' ' || line.front() == '\t')) {
        if (!running->head.headers.isEmpty()) // an old-style folded continuation
            running->head.headers.last().second += ' ' + line.trimmed();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        // Only the first colon splits, so a value may hold more of them. Repeated headers are kept
        // as separate entries in the order they came.
        running->head.headers.append({ line.left(colon).trimmed(), line.mid(colon + 1).trimmed() });
    }
    return length;
}

size_t onBody(char *buffer, size_t size, size_t count, void *data)
{
    auto *running = static_cast<CurlTransfer::Running *>(data);
    const size_t length = size * count;
    if (running->abandoned || !running->deliverHead())
        return 0;
    // The handler may destroy the CurlTransfer, which clears the member; this copy keeps the
    // running closure alive. Without a data handler the body is read and discarded.
    const std::shared_ptr<CurlTransfer::Handlers> keep = running->handlers;
    if (!keep || !keep->data)
        return length;
    if (!keep->data(buffer, qsizetype(length))) {
        running->stoppedByHandler = true;
        return 0;
    }
    return running->abandoned ? 0 : length;
}

} // namespace

// The first match wins. The pointer leads into the list and lasts only while the list is
// unchanged; null means absent, which an empty value does not.
const QByteArray *CurlTransfer::findHeader(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return &value;
    }
    return nullptr;
}

QByteArray CurlTransfer::Head::header(const QByteArray &name) const
{
    const QByteArray *value = findHeader(headers, name);
    return value ? *value : QByteArray();
}

bool CurlTransfer::Head::hasHeader(const QByteArray &name) const
{
    return findHeader(headers, name) != nullptr;
}

namespace {
// Hands the transfer to libcurl; only once the library is loaded.
void startTransfer(const std::shared_ptr<CurlTransfer::Running> &running, const CurlTransfer::Request &request)
{
    CurlTransfer::Running &r = *running;
    r.easy = curl().easyInit();
    CURL *easy = r.easy;
    curl().easySetopt(easy, CURLOPT_ERRORBUFFER, r.error.data());
    curl().easySetopt(easy, CURLOPT_URL, request.url.toEncoded().constData());
    // Keeps libcurl from using signals, which do not suit a program with several threads.
    curl().easySetopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl().easySetopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, but never from https to plain http.
    const bool secure = request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    curl().easySetopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    curl().easySetopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl().easySetopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl().easySetopt(easy, CURLOPT_BUFFERSIZE, kBufferSize);
    curl().easySetopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl().easySetopt(easy, CURLOPT_USERAGENT, ("Zorvane/" + AppVersion::text()).toUtf8().constData());
#ifdef Q_OS_WIN
    curl().easySetopt(easy, CURLOPT_SSL_OPTIONS, long(CURLSSLOPT_NATIVE_CA));
#endif
    if (request.acceptCompressed)
        curl().easySetopt(easy, CURLOPT_ACCEPT_ENCODING, ""); // whatever this libcurl can unpack
    // Neither takes an idle connection from the pool nor leaves its own there afterwards.
    if (request.ownConnection) {
        curl().easySetopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl().easySetopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }

    bool hasContentType = false;
    for (const auto &[name, value] : request.headers) {
        r.headerList = curl().slistAppend(r.headerList, (name + ": " + value).constData());
        hasContentType = hasContentType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
    }
    // libcurl's own additions that are not ours to send: "Accept: */*", a made-up form
    // Content-Type for bodies, and "Expect: 100-continue" for large ones.
    r.headerList = curl().slistAppend(r.headerList, "Accept:");
    r.headerList = curl().slistAppend(r.headerList, "Expect:");
    if (request.sendsBody && !hasContentType)
        r.headerList = curl().slistAppend(r.headerList, "Content-Type:");
    curl().easySetopt(easy, CURLOPT_HTTPHEADER, r.headerList);

    if (request.sendsBody) {
        // The size must be set before the body: libcurl copies that many bytes at once, so zero
        // bytes inside survive and the request need not outlive this call.
        curl().easySetopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        curl().easySetopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.constData());
        // A body makes this a POST to libcurl; only the method word is replaced for others such as
        // PUT.
        if (request.method != "POST")
            curl().easySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    } else if (request.method == "GET") {
        curl().easySetopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl().easySetopt(easy, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }

    curl().easySetopt(easy, CURLOPT_HEADERFUNCTION, &onHeaderLine);
    curl().easySetopt(easy, CURLOPT_HEADERDATA, running.get());
    curl().easySetopt(easy, CURLOPT_WRITEFUNCTION, &onBody);
    curl().easySetopt(easy, CURLOPT_WRITEDATA, running.get());

    Engine::forThisThread()->add(running);
}
}

CurlTransfer::CurlTransfer(const Request &request, Handlers handlers) : m_running(std::make_shared<Running>())
{
    m_running->handlers = std::make_shared<Handlers>(std::move(handlers));
    if (CurlLibrary::isLoaded()) {
        startTransfer(m_running, request);
        return;
    }
    // Until the library has loaded, the transfer waits; one dropped meanwhile never starts.
    onReady(CurlLibrary::ready(), Engine::forThisThread(),
            [weak = std::weak_ptr<Running>(m_running), request](const Result<Done> &loaded) {
                const std::shared_ptr<Running> running = weak.lock();
                if (!running || running->abandoned || !running->handlers)
                    return;
                if (!loaded) {
                    running->fail(loaded.failure().message());
                    return;
                }
                startTransfer(running, request);
            });
}

CurlTransfer::~CurlTransfer()
{
    if (m_running->abandoned || !m_running->handlers) {
        // Finished (or its engine is gone): nothing to stop.
        m_running->abandoned = true;
        return;
    }
    // The engine is null while the transfer still waits for the library; letting go of m_running
    // is then enough.
    if (auto *engine = static_cast<Engine *>(m_running->engine.data()))
        engine->release(m_running.get());
}

qint64 CurlTransfer::bytesOnWire() const
{
    curl_off_t bytes = 0;
    // Zero before the start. The handle is kept after the finish, so the count can still be read
    // then.
    if (m_running->easy)
        curl().easyGetinfo(m_running->easy, CURLINFO_SIZE_DOWNLOAD_T, &bytes);
    return qint64(bytes);
}

QString CurlTransfer::stoppedText()
{
    return QStringLiteral("Transfer stopped");
}
