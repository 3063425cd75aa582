#pragma once

#include "TestHttpServer.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The answers of a hostile server, made from a well-formed sample of what an endpoint sends: the
// sample spoiled member by member, cut off, mis-encoded, mislabelled, blown up, or delivered over
// a connection that is reset or that trickles. Each endpoint's suite turns them into one table.
namespace Hostile {

// How the answer reaches the client.
enum class Transport {
    Whole,           // a complete HTTP answer with the case's body
    CutOff,          // Content-Length of the whole body, half of it, then an orderly close
    ChunkedCutOff,   // a chunked body whose chunks stop halfway, then an orderly close
    ResetBeforeBody, // the headers, then a reset
    ResetDuringBody, // the headers and half of the body, then a reset
    Trickle,         // the whole answer at one byte a second
};

// What the case does to the sample; the suites' expectations are keyed on it.
enum class Kind {
    Sample,          // the sample as it is: the control row
    Absent,          // one member left out
    Null,            // one member null
    WrongType,       // one member of another JSON type
    NullDocument,    // the body is JSON null
    OtherDocument,   // the body is the other container type, or a string
    EmptyBody,
    JsonCutOff,      // a complete answer whose JSON stops halfway
    InvalidUtf8,     // malformed UTF-8 in a string, labelled application/json (with or without charset)
    UnknownCharset,  // the sample labelled with a charset nobody knows
    WrongCharset,    // the sample's UTF-8 labelled as windows-1256
    Utf16Charset,    // the sample's UTF-8 labelled as UTF-16
    HugeString,      // a 10 MiB string in the endpoint's main text member
    HugeArray,       // 100,000 elements in the endpoint's main list (also deflated, as a server may send it)
    DeepNesting,     // 10,000 nested arrays in place of the endpoint's main member, or as the whole body
    OddId,           // an id member holding a number an id rarely is (see `oddIdNames`)
    Transport,       // the sample over a hostile connection (see `transport`)
};

struct Case
{
    Kind kind = Kind::Sample;
    Transport transport = Transport::Whole;
    QString path;    // the member concerned ("results[0].id"); empty for whole-body cases
    QString change;  // a short description of what was done
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray contentEncoding; // "deflate": `body` is qCompress()'s output, sent without its length prefix
    QByteArray body;

    QByteArray wireBody() const; // the bytes on the wire
    QByteArray plainBody() const; // the body before any compression

    // The member named `name` at the end of the path ("id" for "results[0].id", "[0]" for an element).
    QString member() const;
    bool touches(const QString &memberPath) const { return path == memberPath; }
    bool isMemberChange() const { return kind == Kind::Absent || kind == Kind::Null || kind == Kind::WrongType; }
};

struct Sample
{
    QJsonValue json;
    int status = 200;
    QString hugeStringPath; // a string member to hold 10 MiB; empty: no such row
    QString hugeArrayPath;  // an array member to hold 100,000 copies of its first element; "" is the body itself
    bool hasHugeArray = true;
};

// Every case for `sample`: the control, each member absent, null and of two other types (array
// elements: the first one stands for all), whole-document cases, encoding and labelling cases,
// the big ones and the four hostile connections.
QList<Case> casesFor(const Sample &sample);

// For an OddId case: the title its number names exactly (2^53 + 1 written as an integer, negative,
// 1e3 = 1000, zero), or nothing for one that names none (a fraction, 1e300, a real beyond 2^53).
std::optional<qint64> oddIdNames(const Case &c);
// Whether a member is an id: "id" or a name ending in "_id".
bool isIdMember(const QString &path);

// Qt refuses to unpack more than 10 MiB at a ratio over 40 (a "zip bomb"); such a case ends as a
// broken transfer.
bool refusedAsBomb(const Case &c);

// Adds the columns and one row per case, named "<what> <path>" so a failure says which.
void addRows(const Sample &sample);
// One table for several samples: a leading column `variantColumn` holds each sample's name, which
// also begins its rows' names; `keep` (optional) picks the cases the table takes.
void addRows(const char *variantColumn, const QList<std::pair<QString, Sample>> &samples,
             const std::function<bool(const Case &)> &keep = {});
// The current row's case (inside a test function fed by addRows).
Case fetchCase();

// The value at `path` in `json`, or undefined.
QJsonValue valueAt(const QJsonValue &json, const QString &path);

// A 10 MiB string of mixed Latin and Persian letters (with zero-width non-joiners), made once.
const QString &hugeString();

// Serves a case. Whole answers come from `server` on `method path`; hostile connections come from
// a raw server of their own, whose address replaces the catalogue's in the configuration by way of
// `pointAt` (called with the base URL to use). Keep the returned object for the whole case.
std::unique_ptr<RawHttpServer> serve(const Case &c, TestHttpServer &server, const QByteArray &method,
                                     const QByteArray &path, const std::function<void(const QString &baseUrl)> &pointAt);

// After a trickle case has started: waits (a short real time) until the first bytes are out.
bool waitForTrickle(RawHttpServer &raw);
// True when a zero timer still fires while a call is pending: the event loop is not blocked.
bool eventLoopRuns();

}

Q_DECLARE_METATYPE(Hostile::Kind)
Q_DECLARE_METATYPE(Hostile::Transport)
