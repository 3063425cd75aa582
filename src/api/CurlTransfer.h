#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

// One HTTP exchange, run by libcurl on the calling thread's Qt event loop: one multi handle per
// thread, driven by socket notifiers and a timer, so nothing blocks and nothing needs a thread of
// its own. The catalogue calls and the file downloads both go through it. Qt's own HTTP stack is
// not used for them because Qt 6.4 can take a chunked body cut short by a closed connection for a
// complete one; libcurl reports every truncated body as a failure.
//
// The transfer starts when constructed and ends when it finishes or when the object is
// destroyed, which closes its connection. Callbacks run on the owning thread; none runs after the
// object is gone, and the object may be destroyed from inside any of them.
class CurlTransfer
{
public:
    using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method = "GET";
        QUrl url;
        HeaderList headers;           // sent as given, after the stack's own
        QByteArray body;              // sent when `sendsBody`
        bool sendsBody = false;
        // Ask for and unpack gzip, deflate and brotli bodies; without it no Accept-Encoding is
        // sent and the body comes exactly as stored.
        bool acceptCompressed = true;
        // A connection of its own, closed when the transfer ends, shared with no other request.
        bool ownConnection = false;
    };

    // The first header of that name in `headers`, compared without regard to case; nothing when
    // there is none.
    static const QByteArray *findHeader(const HeaderList &headers, const QByteArray &name);

    struct Head
    {
        int status = 0;
        QByteArray reasonPhrase;
        HeaderList headers;

        QByteArray header(const QByteArray &name) const; // first of that name, any case
        bool hasHeader(const QByteArray &name) const;
    };

    struct Handlers
    {
        // The final answer's status line and headers (after any redirects), before its body.
        // Returning false ends the transfer; `finished` then reports `stoppedText()`.
        std::function<bool(const Head &)> head;
        // Each block of the body, unpacked; returning false ends the transfer as above.
        std::function<bool(const char *data, qsizetype size)> data;
        // Once, at the end: an empty text for a complete answer, else what went wrong.
        std::function<void(const QString &error)> finished;
    };

    CurlTransfer(const Request &request, Handlers handlers);
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    // Body bytes as they came over the wire so far, before unpacking.
    qint64 bytesOnWire() const;

    // What `finished` reports when a handler ended the transfer.
    static QString stoppedText();

    struct Running;

private:
    std::shared_ptr<Running> m_running;
};
