// The local demo catalogue, run in-process and spoken to over real HTTP: what each endpoint
// answers, paging, byte ranges, the account round trip and persistence across restarts.

#include "DevAccounts.h"
#include "DevServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include <httplib.h>
#include <zlib.h>

#include <cmath>
#include <functional>
#include <memory>
#include <mutex>

using devserver::DevServer;
using devserver::DevServerOptions;

namespace {

// Value of the X-User-Email header that the catalogue reads require; without the header they
// answer 400.
const char *const CatalogueUser = "catalogue@zorvane.local";

// ---- a small description of the JSON records the client reads, to check answers against ----

enum Kind { Int = 1, Real = 2, Str = 4, Bool = 8, Obj = 16, Arr = 32, Null = 64, Number = Int | Real };

// Declared ahead because Member points to a Schema while Schema holds a list of Members.
struct Schema;
// One expected member of a JSON object. The last two fields have defaults, so the tables below can
// leave them out for plain values.
struct Member
{
    QString name;
    // Kind bits joined with |, so one member may allow several types, such as Str | Int.
    int kinds;
    bool required;
    // Points at one of the constant tables below and is not owned. When null, the contents of an
    // object are not checked.
    const Schema *nested = nullptr; // for an object, or for the objects of an array
    // Read only when nested is null; 0 leaves the items of the array unchecked.
    int itemKinds = 0;              // for an array of plain values
};
// The known members of one JSON object. Members of an answer that are not listed here are ignored,
// so a schema states a minimum and not the full shape.
struct Schema
{
    QList<Member> members;
};

// Maps a JSON value to one Kind bit for testing against a mask. An undefined value gives 0, which
// matches no mask.
int kindOf(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // JSON has a single number type, so a whole value counts as Int: 8 and 8.0 give Int, 8.5
        // gives Real. A member that may hold either needs Number, otherwise a rating that happens
        // to be whole would be reported.
        return std::floor(d) == d ? Int : Real;
    }
    case QJsonValue::String: return Str;
    case QJsonValue::Bool: return Bool;
    case QJsonValue::Object: return Obj;
    case QJsonValue::Array: return Arr;
    case QJsonValue::Null: return Null;
    default: return 0;
    }
}

// Declared ahead because checkValue and checkObject call each other to walk nested records.
void checkObject(const QJsonObject &o, const Schema &schema, const QString &where, QStringList &problems);

// Checks one value against its member and then goes down into objects and arrays. Faults are
// appended to problems rather than ending the walk, so one run reports all that it finds.
void checkValue(const QJsonValue &v, const Member &m, const QString &where, QStringList &problems)
{
    // The kind must share a bit with the mask. With Str | Int (4 | 1 = 5), a value of 8.5 is Real
    // (2) and 5 & 2 = 0, so it is reported.
    if (!(kindOf(v) & m.kinds)) {
        problems << QStringLiteral("%1: wrong JSON type").arg(where);
        // A value of the wrong type is not searched further, which avoids follow-on reports about
        // its contents.
        return;
    }
    if (v.isObject() && m.nested)
        checkObject(v.toObject(), *m.nested, where, problems);
    if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            // The index goes into the path, so a report reads like "root.sections[0].animes[3].id:
            // missing".
            const QString at = QStringLiteral("%1[%2]").arg(where).arg(i);
            // A nested schema takes precedence over itemKinds: with one set, each item must be an
            // object.
            if (m.nested) {
                if (!a.at(i).isObject())
                    problems << QStringLiteral("%1: not an object").arg(at);
                else
                    checkObject(a.at(i).toObject(), *m.nested, at, problems);
            } else if (m.itemKinds && !(kindOf(a.at(i)) & m.itemKinds)) {
                problems << QStringLiteral("%1: wrong JSON type").arg(at);
            }
        }
    }
}

// Walks the schema's members, not the object's, so unexpected members pass. An optional member may
// be absent, but when present it must have the right type.
void checkObject(const QJsonObject &o, const Schema &schema, const QString &where, QStringList &problems)
{
    for (const Member &m : schema.members) {
        const QString at = where + QLatin1Char('.') + m.name;
        // Presence is tested by name and not by value, so a member that is present but null goes
        // on to checkValue, where it fails unless its mask includes Null.
        if (!o.contains(m.name)) {
            if (m.required)
                problems << QStringLiteral("%1: missing").arg(at);
            continue;
        }
        checkValue(o.value(m.name), m, at, problems);
    }
}

// Tables are read as name, allowed kinds, required, nested schema, item kinds. Each nested table
// has to be declared before the one that takes its address.
const Schema kSliderItem { { { "final_id", Int, true }, { "title", Str, false }, { "poster_url", Str, false } } };
// "release_year" as a string: search results must pass the typed parse, which refuses numbers.
const Schema kAnimeSummary { {
    { "id", Int, true }, { "title", Str, false }, { "poster_url", Str, false }, { "mal_rating", Number, false },
    { "release_year", Str, false }, { "air_status", Str, false }, { "post_type", Str, false },
    { "display_type", Str, false },
} };
const Schema kHomeSection { { { "title", Str, false }, { "animes", Arr, false, &kAnimeSummary } } };
const Schema kSections { { { "sections", Arr, true, &kHomeSection } } };
const Schema kResults { { { "results", Arr, true, &kAnimeSummary } } };
// The nullptr skips the nested schema so that Str lands in itemKinds: an array of plain strings.
const Schema kGenres { { { "genres", Arr, true, nullptr, Str } } };
const Schema kFound { { { "id", Int, true } } };

const Schema kGenre { { { "name", Str, true } } };
// Every member is optional because some related entries carry only videos_id, and some no id at
// all.
const Schema kRelated { {
    { "id", Int, false }, { "videos_id", Int, false }, { "title", Str, false }, { "poster_url", Str, false },
    { "thumbnail_url", Str, false },
} };
// file_url is the one member an episode must have; its name may be missing.
const Schema kEpisode { { { "episodes_name", Str, false }, { "file_url", Str, true } } };
const Schema kSeason { { { "seasons_name", Str, false }, { "episodes", Arr, false, &kEpisode } } };
const Schema kLink { { { "label", Str, false }, { "download_url", Str, false } } };
const Schema kLinks { { { "season", Arr, false, &kSeason }, { "download_links", Arr, false, &kLink } } };
// links must be present, although both lists inside it are optional.
const Schema kSeasonMeta { { { "title", Str, false }, { "links", Obj, true, &kLinks } } };
const Schema kDownloadData { { { "seasons_meta", Arr, false, &kSeasonMeta } } };
// release_year may be a string or a whole number here, while kAnimeSummary accepts a string alone.
const Schema kDetail { {
    { "id", Int, true }, { "title", Str, false }, { "poster_url", Str, false }, { "story", Str, false },
    { "release_year", Str | Int, false }, { "air_status", Str, false }, { "mal_rating", Number, false },
    { "genre", Arr, false, &kGenre }, { "related_movie", Arr, false, &kRelated },
    { "download_data", Obj, false, &kDownloadData },
} };

// Shared by the watchlist and the history, whose answers differ only in the name of the outer
// member.
const Schema kListEntry { { { "anime_id", Int, true }, { "anime_title", Str, true }, { "anime_poster_url", Str, true } } };
const Schema kWatchlist { { { "watchlist", Arr, true, &kListEntry } } };
const Schema kHistory { { { "history", Arr, true, &kListEntry } } };
const Schema kSubscription { { { "status", Str, false }, { "isSubscribed", Bool, false }, { "expiresAt", Str, false } } };
// isVerified must be a JSON number; a true or false would be reported as the wrong type.
const Schema kAccount { {
    { "email", Str, true }, { "username", Str, true }, { "isVerified", Number, true }, { "createdAt", Str, false },
    { "subscription", Obj, false, &kSubscription },
} };
const Schema kManifest { { { "version", Str, true }, { "updateDetails", Str, true }, { "downloadUrlwindows", Str, true } } };
const Schema kToken { { { "token", Str, true } } };

// Test rows carry a schema's name as text and look the table up here. An unknown name gives a null
// pointer, which endpointAnswersItsRecord checks before use.
const QHash<QString, const Schema *> kSchemas {
    { "SliderItem", &kSliderItem }, { "Sections", &kSections }, { "Results", &kResults }, { "Genres", &kGenres },
    { "Found", &kFound }, { "Detail", &kDetail }, { "Watchlist", &kWatchlist }, { "History", &kHistory },
    { "Account", &kAccount }, { "Manifest", &kManifest },
};

// ---- HTTP ----

struct Answer
{
    // Stays 0 when the request itself fails, so a comparison with an expected status also catches
    // a lost connection.
    int status = 0;
    QByteArray body;
    httplib::Headers headers;

    // A body that is not a JSON object gives an empty object, and value() on it gives undefined.
    // Tests can therefore chain lookups without checking each step.
    QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray array() const { return QJsonDocument::fromJson(body).array(); }
    // httplib compares header names without regard to case. A missing header gives a null string,
    // which ifRange relies on to show that Content-Range is absent.
    QString header(const char *name) const
    {
        const auto it = headers.find(name);
        return it == headers.end() ? QString() : QString::fromStdString(it->second);
    }
};

// Sends one blocking request over a client of its own, so no connection or state carries over
// between calls. A null body sends an empty text, which the "without body" rows of errorAnswers
// need.
Answer call(int port, const std::string &method, const QString &path, const httplib::Headers &headers = {},
            const QJsonObject *body = nullptr)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    // With encoding left on, the "%20" and "+" already in the paths could be encoded a second time
    // and reach the server as different text.
    client.set_url_encode(false); // paths and queries below are already encoded, "+" for spaces included
    const std::string target = path.toStdString();
    // The lambda lets the three calls share one result variable. Any method other than GET or POST
    // is sent as DELETE.
    auto result = [&] {
        if (method == "GET")
            return client.Get(target, headers);
        if (method == "POST") {
            const std::string text = body ? QJsonDocument(*body).toJson(QJsonDocument::Compact).toStdString() : std::string();
            return client.Post(target, headers, text, "application/json");
        }
        return client.Delete(target, headers);
    }();
    Answer answer;
    // No response at all: the default Answer goes back, with status 0 and an empty body.
    if (!result)
        return answer;
    answer.status = result->status;
    answer.body = QByteArray::fromStdString(result->body);
    answer.headers = result->headers;
    return answer;
}

// An answer read straight off the socket until the server closes it, so a body that stops short
// of its Content-Length is seen as it came rather than as a client library's error.
struct RawAnswer
{
    int status = 0;
    // Lower-case names let tests look up "content-length" whatever case the server wrote.
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
    // True when the connection had ended by the time reading stopped; false when the wait timed
    // out with the socket still open.
    bool closed = false;
};

// The request must ask for "Connection: close". Reading goes on until the server hangs up, so a
// connection kept alive would hold the loop until its 30-second wait runs out.
RawAnswer rawCall(int port, const QByteArray &request)
{
    RawAnswer answer;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    if (!socket.waitForConnected(10000))
        return answer;
    socket.write(request);
    QByteArray data;
    while (socket.state() == QAbstractSocket::ConnectedState) {
        // The wait also returns false when the peer disconnects, so leaving the loop is not yet a
        // failure; the state read below tells the two apart.
        if (!socket.waitForReadyRead(30000))
            break;
        data += socket.readAll();
    }
    // Picks up bytes that arrived together with the disconnect, after the last pass of the loop.
    // Without this the end of a short body could be lost.
    data += socket.readAll();
    answer.closed = socket.state() != QAbstractSocket::ConnectedState;
    // The first blank line ends the headers. If it is missing, status stays 0, but closed is
    // already set.
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return answer;
    // Splitting on the line feed leaves a carriage return at the end of each line; trimmed()
    // removes it from the header values.
    const QList<QByteArray> lines = data.left(end).split('\n');
    // "HTTP/1.1 206 Partial Content" split at spaces has "206" at index 1. value() gives an empty
    // text when that part is missing, so a malformed line yields 0.
    answer.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates name from value, so a date such as "08:49:37" stays in
        // one piece.
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon > 0)
            answer.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
    }
    // Skips the four bytes of the blank-line marker. The body is whatever arrived, even when it is
    // shorter than Content-Length.
    answer.body = data.mid(end + 4);
    return answer;
}

httplib::Headers catalogueHeaders()
{
    return { { "X-User-Email", CatalogueUser } };
}

// Headers for the account calls. The token is the one returned by login or by the verification of
// a new account.
httplib::Headers bearer(const QString &token)
{
    return { { "Content-Type", "application/json" }, { "Authorization", "Bearer " + token.toStdString() } };
}

// Encodes the UTF-8 bytes of the text, as call() sends the path exactly as given. A space becomes
// "%20", not "+".
QString encoded(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

}

// Most tests talk to one shared server with the sample media, started once on m_dir. Tests that
// need other options or a restart start a server of their own, usually in a fresh folder, so
// accounts and settings do not mix with the shared one.
class TestDevServer : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Created in initTestCase and released in cleanupTestCase; port() must not be called outside
    // that span.
    std::unique_ptr<DevServer> m_server;
    // Guards m_log. call() blocks the test's thread while the server answers, so log lines can
    // arrive from other threads.
    std::mutex m_logMutex;
    // Collects lines from every server built with options(), not just the shared one, because each
    // callback appends here.
    QStringList m_log;
    // A session of the demo account, used by the rows marked "authenticated".
    QString m_demoToken;

    int port() const { return m_server->port(); }

    // Common options for all servers here. Media is off by default, so only the shared server and
    // the media rows of validators ask for the sample videos.
    DevServerOptions options(const QString &dataDir, bool media = false)
    {
        DevServerOptions o;
        // Port 0 lets the system choose a free one, so two servers can run side by side, as
        // validators and cutTransfers need. The real number is read from port() after start().
        o.port = 0;
        o.dataDir = dataDir;
        o.generateMedia = media;
        // Captures this, so a server built from these options must not outlive the test object.
        o.log = [this](const QString &line) {
            std::lock_guard lock(m_logMutex);
            m_log << line;
        };
        return o;
    }

    // Joins under the lock and returns a text of its own, so the caller can search it while more
    // lines arrive.
    QString logText()
    {
        std::lock_guard lock(m_logMutex);
        return m_log.join(QLatin1Char('\n'));
    }

    // Passing the body's address is fine because call() finishes before it returns. The port is a
    // parameter so that tests can address servers of their own.
    static Answer post(int port, const QString &path, const QJsonObject &body, const httplib::Headers &headers = {})
    {
        return call(port, "POST", path, headers, &body);
    }

    // Returns the session token, or a null string for any status but 200. Tests use isEmpty() on
    // the result as "login refused"; those that care why look at the status themselves.
    static QString login(int port, const QString &identifier, const QString &password)
    {
        const Answer a = post(port, "/auth/login", { { "identifier", identifier }, { "password", password } });
        return a.status == 200 ? a.object().value("token").toString() : QString();
    }

    // Registers and verifies a new account through the server's own code; returns its token.
    QString registerVerified(DevServer &server, const QString &email, const QString &username, const QString &password)
    {
        // A status other than 201, for example because the email is already taken, ends the helper
        // with an empty token.
        const Answer r = post(server.port(), "/auth/register",
                              { { "email", email }, { "username", username }, { "password", password } });
        if (r.status != 201)
            return {};
        // Asks the server object directly for the code, standing in for the user who would read it
        // from a message. This works only because the server runs in the same process.
        const auto code = server.verificationCode(email);
        if (!code)
            return {};
        const Answer v = post(server.port(), "/auth/verify-code", { { "email", email }, { "code", *code } });
        // When the code is refused the answer has no "token", so the result is empty here too, and
        // one check in the caller covers all the steps.
        return v.object().value("token").toString();
    }

private slots:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the test functions, so they may assume
        // a valid folder, a running server and a demo token.
        QVERIFY(m_dir.isValid());
        // The shared server makes the sample videos when ffmpeg is there, like the demo does.
        DevServerOptions o = options(m_dir.path(), true);
        m_server = std::make_unique<DevServer>(o);
        QString error;
        QVERIFY2(m_server->start(&error), qPrintable(error));
        QVERIFY(m_server->port() > 0);
        // baseUrl() must carry the port really in use and not the requested 0, since the links in
        // the answers are compared with it.
        QCOMPARE(m_server->baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(m_server->port()));
        // The server seeds this account itself, so no registration is needed before it.
        m_demoToken = login(port(), "demo@zorvane.local", "zorvane-demo");
        QVERIFY(!m_demoToken.isEmpty());
    }

    // Ends the server while the mutex and log its callback uses still exist. Left to the
    // destructor, those members would go first, because they are declared after m_server.
    void cleanupTestCase() { m_server.reset(); }

    // Every endpoint answers 200, as JSON in UTF-8, with the members and JSON types that the
    // client's records define; reads without their header set are refused.
    void endpointAnswersItsRecord_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("kind"); // catalogue, authenticated or open
        QTest::addColumn<bool>("rootIsArray");
        QTest::addColumn<QString>("schema");
        // An empty text also marks answers with no list to check, such as "Found" or "Detail".
        QTest::addColumn<QString>("listMember"); // must be a non-empty array ("" for the root array)

        QTest::newRow("slider") << "/slider" << "catalogue" << true << "SliderItem" << "";
        QTest::newRow("homepage-sections") << "/homepage-sections" << "catalogue" << false << "Sections" << "sections";
        QTest::newRow("latest") << "/archive/latest?page=1" << "catalogue" << false << "Results" << "results";
        QTest::newRow("top-rated page 2") << "/archive/top-rated?page=2" << "catalogue" << false << "Results" << "results";
        QTest::newRow("genre action, filtered") << "/genre/action?page=1&q=iron" << "catalogue" << false << "Results" << "results";
        QTest::newRow("genre comedy") << "/genre/comedy?page=1" << "catalogue" << false << "Results" << "results";
        QTest::newRow("genre fantasy") << "/genre/fantasy?page=1" << "catalogue" << false << "Results" << "results";
        QTest::newRow("multi-word genre") << "/genre/slice-of-life?page=1" << "catalogue" << false << "Results" << "results";
        // The genre is sent as percent-encoded UTF-8, so the row also covers decoding of the path
        // and not just of the query.
        QTest::newRow("Persian genre") << "/genre/" + encoded("تاریخی") + "?page=1" << "catalogue" << false << "Results" << "results";
        QTest::newRow("genres") << "/genres" << "catalogue" << false << "Genres" << "genres";
        QTest::newRow("search") << "/search?q=iron%20garden" << "catalogue" << false << "Results" << "results";
        // The "+" reaches the server unchanged because call() turns the client's encoding off, so
        // the server has to read it as a space.
        QTest::newRow("find-by-title, plus for space") << "/find-by-title?q=Crimson+Horizon" << "catalogue" << false << "Found" << "";
        QTest::newRow("find-by-title, Persian") << "/find-by-title?q=" + encoded("شب‌های توکیو") << "catalogue" << false << "Found" << "";
        // Ten rows, ids 1001 to 1010. addRow builds each name from the id, so a failure shows
        // which title it was.
        for (int id = 1001; id <= 1010; ++id)
            QTest::addRow("animes/%d", id) << QStringLiteral("/animes/%1").arg(id) << "catalogue" << false << "Detail" << "";
        QTest::newRow("me") << "/auth/me" << "authenticated" << false << "Account" << "";
        QTest::newRow("watchlist") << "/auth/watchlist" << "authenticated" << false << "Watchlist" << "watchlist";
        QTest::newRow("history") << "/auth/history" << "authenticated" << false << "History" << "history";
        // "open" means the request carries neither a user email nor a token.
        QTest::newRow("update manifest") << "/update_info_win.json" << "open" << false << "Manifest" << "";
    }
    void endpointAnswersItsRecord()
    {
        QFETCH(QString, path);
        QFETCH(QString, kind);
        QFETCH(bool, rootIsArray);
        QFETCH(QString, schema);
        QFETCH(QString, listMember);

        // The kind decides which headers are sent; the end of this test leaves them out to see the
        // request refused.
        const httplib::Headers headers = kind == "catalogue"       ? catalogueHeaders()
                                         : kind == "authenticated" ? bearer(m_demoToken)
                                                                   : httplib::Headers {};
        const Answer a = call(port(), "GET", path, headers);
        QCOMPARE(a.status, 200);
        // Compared as a whole text, so a missing charset or a different spacing fails too.
        QCOMPARE(a.header("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(a.body, &parseError);
        QVERIFY2(parseError.error == QJsonParseError::NoError, qPrintable(parseError.errorString()));

        QStringList problems;
        // Guards against a typing slip in the schema column, which would otherwise lead to a null
        // dereference below.
        const Schema *s = kSchemas.value(schema);
        QVERIFY(s);
        if (rootIsArray) {
            QVERIFY(doc.isArray());
            QVERIFY(!doc.array().isEmpty());
            // Wraps the root array in a made-up member, so that checkValue walks its items and
            // reports them as "root[0]", "root[1]" and so on.
            checkValue(doc.array(), Member { "", Arr, true, s }, "root", problems);
        } else {
            QVERIFY(doc.isObject());
            // An object root needs no wrapper; its paths begin with "root." and the member name.
            checkObject(doc.object(), *s, "root", problems);
            if (!listMember.isEmpty())
                QVERIFY(!doc.object().value(listMember).toArray().isEmpty());
        }
        // All problems are joined into one message, so a single run shows the full list for the
        // endpoint.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));

        if (kind == "catalogue")
            QCOMPARE(call(port(), "GET", path).status, 400);
        // A missing token and an unknown one must both answer 401, unlike the 400 for a missing
        // user email on catalogue reads.
        if (kind == "authenticated") {
            QCOMPARE(call(port(), "GET", path).status, 401);
            QCOMPARE(call(port(), "GET", path, bearer("not-a-token")).status, 401);
        }
    }

    // The sample catalogue holds every optional member both present and absent, and the file
    // kinds and labels the title screen treats differently; every record keeps its types.
    void catalogueCoversEveryCase()
    {
        QList<qint64> ids;
        // present and absent record which optional members were met and which were missing in at
        // least one title; a name can be in both. seen holds labels for the other cases found.
        QSet<QString> present, absent, seen;
        const QStringList summaryOptional = { "title", "poster_url", "mal_rating", "release_year", "air_status",
                                              "post_type", "display_type" };
        const QStringList detailOptional = { "story", "genre", "related_movie", "download_data" };
        // Reads pages until one is empty. A failed request also gives an empty list and ends the
        // loop, and the minimum count below then catches it.
        for (int page = 1;; ++page) {
            const QJsonArray results =
                call(port(), "GET", QStringLiteral("/archive/latest?page=%1").arg(page), catalogueHeaders()).object().value("results").toArray();
            if (results.isEmpty())
                break;
            for (const QJsonValue &v : results)
                ids << v.toObject().value("id").toInteger();
        }
        // Shows the real count on failure. The floor also makes sure that the checks below ran
        // over many titles and not over an empty list.
        QVERIFY2(ids.size() >= 150, qPrintable(QString::number(ids.size())));

        QStringList problems;
        for (qint64 id : std::as_const(ids)) {
            // The detail record is fetched for each id, as the list answers do not carry story,
            // related titles or downloads.
            const QJsonObject d = call(port(), "GET", QStringLiteral("/animes/%1").arg(id), catalogueHeaders()).object();
            checkObject(d, kDetail, QStringLiteral("animes/%1").arg(id), problems);
            // Sorts each optional member into one of the two sets for this title. Over the whole
            // catalogue, a covered member ends up in both.
            for (const QString &m : summaryOptional + detailOptional)
                (d.contains(m) ? present : absent).insert(m);
            const QString title = d.value("title").toString();
            static const QRegularExpression latin("[A-Za-z]");
            // A single Latin letter is enough to count as Latin; any other title counts as
            // Persian.
            seen.insert(title.contains(latin) ? "Latin title" : "Persian title");
            // kindOf separates 8 from 8.5, so both forms of rating must turn up somewhere in the
            // catalogue.
            if (d.value("mal_rating").isDouble())
                seen.insert(kindOf(d.value("mal_rating")) == Int ? "integer rating" : "real rating");
            // toString() gives an empty text for a missing member as well, so contains() is needed
            // to tell "empty" from "absent".
            if (d.value("air_status").toString().isEmpty() && d.contains("air_status"))
                seen.insert("empty air status");
            // Same distinction for lists: a missing genre would also turn into an empty array,
            // hence the isArray() test first.
            if (d.value("genre").isArray() && d.value("genre").toArray().isEmpty())
                seen.insert("empty genre list");
            for (const QJsonValue &r : d.value("related_movie").toArray()) {
                const QJsonObject o = r.toObject();
                // "id" wins when both ids are present, so the second label means that videos_id is
                // the only one.
                seen.insert(o.contains("id") ? "related with id" : o.contains("videos_id") ? "related with videos_id only" : "related without ids");
                // contains() is used on both names, so an empty poster_url counts as present.
                if (!o.contains("poster_url") && o.contains("thumbnail_url"))
                    seen.insert("related with thumbnail only");
            }
            // Missing levels turn into empty objects and arrays, so titles without downloads pass
            // through these loops without a special case.
            for (const QJsonValue &g : d.value("download_data").toObject().value("seasons_meta").toArray()) {
                const QJsonObject links = g.toObject().value("links").toObject();
                for (const QJsonValue &s : links.value("season").toArray()) {
                    if (!s.toObject().value("episodes").toArray().isEmpty())
                        seen.insert("season with episodes");
                }
                for (const QJsonValue &l : links.value("download_links").toArray()) {
                    const QString label = l.toObject().value("label").toString();
                    const QString url = l.toObject().value("download_url").toString();
                    // The exact label is tested first; otherwise it would also match contains()
                    // and the two cases could not be told apart.
                    if (label == QStringLiteral("زیرنویس"))
                        seen.insert("label exactly زیرنویس");
                    else if (label.contains(QStringLiteral("زیرنویس")))
                        seen.insert("label containing زیرنویس");
                    // path() leaves out the query and toLower() evens the case, so "A.ZIP?x=1"
                    // still counts as ".zip".
                    const QString lower = QUrl(url).path().toLower();
                    for (const char *ext : { ".zip", ".srt", ".mkv", ".mp4" }) {
                        if (lower.endsWith(QLatin1String(ext)))
                            seen.insert(QLatin1String(ext));
                    }
                    // Found separately from the extension, for links where the name is not the end
                    // of the URL.
                    if (QUrl(url).hasQuery())
                        seen.insert("query after the extension");
                }
            }
        }
        // Type faults from all titles are reported together, before the coverage checks.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        for (const QString &m : summaryOptional + detailOptional) {
            QVERIFY2(present.contains(m), qPrintable("never present: " + m));
            // title is checked for presence only; no title in the catalogue has to lack it.
            if (m != "title")
                QVERIFY2(absent.contains(m), qPrintable("never absent: " + m));
        }
        // Each label must match a text inserted above letter for letter; a renamed one would fail
        // as not seen.
        for (const char *c : { "Latin title", "Persian title", "integer rating", "real rating", "empty air status",
                               "empty genre list", "related with id", "related with videos_id only", "related without ids",
                               "related with thumbnail only", "season with episodes", "label exactly زیرنویس",
                               "label containing زیرنویس", ".zip", ".srt", ".mkv", ".mp4", "query after the extension" })
            QVERIFY2(seen.contains(QString::fromUtf8(c)), c);

        const QStringList genres = [&] {
            QStringList names;
            for (const QJsonValue &g : call(port(), "GET", "/genres", catalogueHeaders()).object().value("genres").toArray())
                names << g.toString();
            return names;
        }();
        QVERIFY(genres.size() >= 12);
        // At least one genre has a space in its name, the case that a path such as "slice-of-life"
        // has to cover.
        QVERIFY(std::any_of(genres.cbegin(), genres.cend(), [](const QString &g) { return g.contains(' '); }));
        // Each section title names one of the five categories, whose paths all answer.
        const QJsonArray sections = call(port(), "GET", "/homepage-sections", catalogueHeaders()).object().value("sections").toArray();
        const QList<QPair<QString, QString>> categories = {
            { QStringLiteral("جدیدترین"), "/archive/latest" }, { QStringLiteral("برترین"), "/archive/top-rated" },
            { QStringLiteral("اکشن"), "/genre/action" },       { QStringLiteral("کمدی"), "/genre/comedy" },
            { QStringLiteral("فانتزی"), "/genre/fantasy" },
        };
        // Equal counts, together with the search below, mean there is no section beyond the five
        // categories.
        QCOMPARE(sections.size(), categories.size());
        for (const auto &category : categories) {
            // The section title only has to contain the category word, so longer headings are
            // accepted.
            QVERIFY(std::any_of(sections.begin(), sections.end(), [&](const QJsonValue &s) {
                return s.toObject().value("title").toString().toLower().contains(category.first);
            }));
            QCOMPARE(call(port(), "GET", category.second + "?page=1", catalogueHeaders()).status, 200);
        }
    }

    // Pages are full until the list runs out; the page after the last is empty and still 200;
    // "q" filters case-insensitively; no title comes twice.
    // The seed file's literal data is what the catalogue answers: its genres and home-page
    // sections, and each hand-made title member by member, its links made absolute in the
    // title's media folder on this server.
    void seedReachesTheAnswers()
    {
        // The ":/" prefix reads from the Qt resources built into the program, so the test needs no
        // file on disk.
        QFile file(":/devserver/seed/catalogue.json");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
        // A parse error gives an empty object; without this check the comparisons below could run
        // on nothing.
        QVERIFY(!seed.isEmpty());

        // Arrays compare item by item, so the order of the genres counts as well as their names.
        QCOMPARE(call(port(), "GET", "/genres", catalogueHeaders()).object().value("genres").toArray(),
                 seed.value("genres").toArray());
        QStringList sectionTitles, seedSectionTitles;
        for (const QJsonValue &v : call(port(), "GET", "/homepage-sections", catalogueHeaders()).object().value("sections").toArray())
            sectionTitles << v.toObject().value("title").toString();
        for (const QJsonValue &v : seed.value("sections").toArray())
            seedSectionTitles << v.toObject().value("title").toString();
        QCOMPARE(sectionTitles, seedSectionTitles);

        const QJsonArray titles = seed.value("titles").toArray();
        // Keeps the loop below from passing on an empty list.
        QVERIFY(titles.size() >= 9);
        for (const QJsonValue &value : titles) {
            const QJsonObject t = value.toObject();
            const qint64 id = t.value("id").toInteger();
            // Goes into the failure messages, because one test function covers all the titles and
            // has no row name to tell them apart.
            const QString where = QStringLiteral("title %1").arg(id);
            const QJsonObject d = call(port(), "GET", QStringLiteral("/animes/%1").arg(id), catalogueHeaders()).object();
            QVERIFY2(!d.isEmpty(), qPrintable(where));
            QCOMPARE(d.value("title"), t.value("title"));
            for (const char *member : { "story", "air_status", "post_type", "display_type" }) {
                const QString key = QString::fromLatin1(member);
                // Two missing members are both undefined and compare equal, so a member left out
                // of the seed must also be missing from the answer.
                QVERIFY2(d.value(key) == t.value(key), qPrintable(where + ": " + key));
            }
            // -1 stands for "no rating" on both sides, so a rating that exists on one side only
            // does not compare equal.
            QCOMPARE(d.value("mal_rating").toDouble(-1), t.value("rating").toDouble(-1));
            if (t.contains("year")) {
                const QJsonValue year = d.value("release_year");
                // The detail may give the year as a number or as text, while the seed holds a
                // number, so both forms are brought to an integer first.
                QCOMPARE(year.isDouble() ? year.toInteger() : year.toString().toLongLong(), t.value("year").toInteger());
            } else {
                QVERIFY2(!d.contains("release_year"), qPrintable(where));
            }
            // Presence is compared apart from content, because an absent list and an empty one
            // look the same after toArray().
            QCOMPARE(d.contains("genre"), t.contains("genres"));
            QStringList genres;
            for (const QJsonValue &g : d.value("genre").toArray())
                genres << g.toObject().value("name").toString();
            QCOMPARE(QJsonArray::fromStringList(genres), t.value("genres").toArray());
            QCOMPARE(d.contains("related_movie"), t.contains("related"));
            // Only the number of related entries is compared, not what they hold.
            QCOMPARE(d.value("related_movie").toArray().size(), t.value("related").toArray().size());
            // Only the word "none" removes the poster. A title whose seed has no "poster" member
            // is still expected to have a poster_url.
            QCOMPARE(d.contains("poster_url"), t.value("poster").toString() != "none");

            // Literal downloads come back in the same shape, each non-empty link made absolute.
            const QJsonObject downloads = t.value("downloads").toObject();
            QCOMPARE(d.contains("download_data"), t.contains("downloads"));
            // Downloads marked "generate" have no literal data in the seed to compare with; their
            // presence was checked just above.
            if (!t.contains("downloads") || downloads.contains("generate"))
                continue;
            // For id 1001 this is the server's base URL followed by "/media/1001/", to which a
            // link's relative name is added.
            const QString folder = m_server->baseUrl() + QStringLiteral("/media/%1/").arg(id);
            // A std::function and not auto, because the lambda calls itself by name. It walks the
            // answer and the seed in step, and "at" grows into the path shown on failure.
            std::function<void(const QJsonValue &, const QJsonValue &, const QString &)> same =
                [&](const QJsonValue &answered, const QJsonValue &written, const QString &at) {
                    // Types are compared before anything else, so the branches below can convert
                    // both sides alike. A failed check returns from this call of the lambda only;
                    // the failure is still recorded for the test.
                    QVERIFY2(answered.type() == written.type(), qPrintable(where + at));
                    if (written.isArray()) {
                        // With equal lengths the loop can index both arrays by the same i.
                        QVERIFY2(answered.toArray().size() == written.toArray().size(), qPrintable(where + at));
                        for (qsizetype i = 0; i < written.toArray().size(); ++i)
                            same(answered.toArray().at(i), written.toArray().at(i), at + QStringLiteral("[%1]").arg(i));
                    } else if (written.isObject()) {
                        // keys() comes sorted, so the order of members does not matter, but an
                        // extra or missing one fails.
                        QVERIFY2(answered.toObject().keys() == written.toObject().keys(), qPrintable(where + at));
                        for (const QString &key : written.toObject().keys()) {
                            const QJsonValue a = answered.toObject().value(key), w = written.toObject().value(key);
                            // Only these two members are links to be made absolute. An empty link
                            // takes the other branch and must stay empty, not turn into the bare
                            // folder.
                            if ((key == "file_url" || key == "download_url") && !w.toString().isEmpty())
                                QVERIFY2(a.toString() == folder + w.toString(), qPrintable(where + at + "." + key));
                            else
                                same(a, w, at + "." + key);
                        }
                    } else {
                        QVERIFY2(answered == written, qPrintable(where + at));
                    }
                };
            // The answer goes first and the seed second; the seed decides which links get the
            // folder prefix.
            same(d.value("download_data"), downloads, QString());
        }
    }

    void paging_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("query");
        QTest::newRow("latest") << "/archive/latest" << "";
        QTest::newRow("top-rated") << "/archive/top-rated" << "";
        QTest::newRow("action") << "/genre/action" << "";
        QTest::newRow("slice-of-life") << "/genre/slice-of-life" << "";
        // Upper case checks the filter itself: the titles only have to contain the text in some
        // mix of cases.
        QTest::newRow("latest, q in other case") << "/archive/latest" << "IRON";
        // A match across two words, as in "Crimson Horizon", where "n H" fits without regard to
        // case. It shows that the space arrives as part of the text.
        QTest::newRow("comedy, q with a space") << "/genre/comedy" << "N H";
        QTest::newRow("latest, Persian q") << "/archive/latest" << QStringLiteral("سایه");
    }
    void paging()
    {
        QFETCH(QString, path);
        QFETCH(QString, query);
        QSet<qint64> ids;
        int page = 1;
        // -1 means no page has been read yet.
        qsizetype lastSize = -1;
        for (;; ++page) {
            QString url = QStringLiteral("%1?page=%2").arg(path).arg(page);
            // Spaces are kept out of the percent-encoding and then turned into "+", so "N H" is
            // sent as "N+H". A real plus sign would already be "%2B" and stay distinct.
            if (!query.isEmpty())
                url += "&q=" + QString::fromLatin1(QUrl::toPercentEncoding(query, " ")).replace(' ', '+');
            const Answer a = call(port(), "GET", url, catalogueHeaders());
            QCOMPARE(a.status, 200);
            const QJsonArray results = a.object().value("results").toArray();
            if (results.isEmpty())
                break;
            // Judges the page before this one: since this page has titles, the last one was not
            // the end and must have held 20. The true last page is thus never held to that size.
            QVERIFY2(lastSize == -1 || lastSize == 20, "only the last page may be short");
            QVERIFY(results.size() <= 20);
            lastSize = results.size();
            for (const QJsonValue &v : results) {
                const QJsonObject o = v.toObject();
                // The set spans all pages, so a title repeated across a page boundary is found
                // too.
                QVERIFY2(!ids.contains(o.value("id").toInteger()), "a title came twice");
                ids.insert(o.value("id").toInteger());
                if (!query.isEmpty())
                    QVERIFY(o.value("title").toString().contains(query, Qt::CaseInsensitive));
            }
            // Stops the loop if the server gives titles for every page number instead of running
            // out.
            QVERIFY(page < 100);
        }
        // Without this, a path with no titles would pass, as the loop would end on page 1.
        QVERIFY2(!ids.isEmpty(), "the path holds titles");
        // A page far past the end must behave like the first empty one, with "results" still
        // present as an array.
        const Answer far = call(port(), "GET", path + "?page=999", catalogueHeaders());
        QCOMPARE(far.status, 200);
        QVERIFY(far.object().value("results").isArray());
        QVERIFY(far.object().value("results").toArray().isEmpty());
    }

    // Errors answer their status with a JSON object carrying "message" (account calls: "error").
    void errorAnswers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        // Lets a row choose whether a refusal comes from the missing header or from the path
        // itself.
        QTest::addColumn<bool>("withUserEmail");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("member");
        // The header is checked before anything else can answer, so an otherwise valid path gives
        // 400.
        QTest::newRow("no X-User-Email") << "GET" << "/slider" << false << 400 << "message";
        QTest::newRow("page 0") << "GET" << "/archive/latest?page=0" << true << 400 << "message";
        QTest::newRow("page not a number") << "GET" << "/genre/action?page=two" << true << 400 << "message";
        QTest::newRow("unknown genre") << "GET" << "/genre/no-such-genre?page=1" << true << 404 << "message";
        QTest::newRow("unknown anime") << "GET" << "/animes/99999" << true << 404 << "message";
        QTest::newRow("find-by-title without match") << "GET" << "/find-by-title?q=zzzz" << true << 404 << "message";
        QTest::newRow("unknown path") << "GET" << "/no/such/path" << false << 404 << "message";
        QTest::newRow("blob without size") << "GET" << "/files/blob" << false << 400 << "message";
        // Title 1005 has no poster, so its image path answers 404 like any unknown one.
        QTest::newRow("poster of a title without one") << "GET" << "/posters/1005.png" << false << 404 << "message";
        // call() gets no body and sends an empty text with the JSON content type, so the server
        // has to cope with input that does not parse.
        QTest::newRow("login without body") << "POST" << "/auth/login" << false << 400 << "error";
        QTest::newRow("register without body") << "POST" << "/auth/register" << false << 400 << "error";
        // The missing token decides the answer: 401, and not the 404 that a signed-in user gets
        // for an entry that is not in the list.
        QTest::newRow("watchlist without token") << "DELETE" << "/auth/watchlist/1001" << false << 401 << "message";
    }
    void errorAnswers()
    {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(bool, withUserEmail);
        QFETCH(int, status);
        QFETCH(QString, member);
        const Answer a = call(port(), method.toStdString(), path, withUserEmail ? catalogueHeaders() : httplib::Headers {});
        QCOMPARE(a.status, status);
        QCOMPARE(a.header("Content-Type"), QStringLiteral("application/json; charset=utf-8"));
        // The body is the failure message, so the log shows what the server said instead.
        QVERIFY2(a.object().value(member).isString(), a.body.constData());
    }

    // A satisfiable range answers 206 with exactly those bytes of the whole file and a matching
    // Content-Range; one that starts past the end answers 416 with "bytes */size".
    void ranges_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("range");
        QTest::addColumn<int>("status");
        // Start and length describe the expected slice of the whole file. For 416 rows they are
        // not read.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("length");

        // 1048576 bytes, so valid offsets run from 0 to 1048575; the rows below work at both ends
        // of that span.
        const QString blob = "/files/blob?bytes=1048576";
        QTest::newRow("blob, first bytes") << blob << "bytes=0-99" << 206 << qint64(0) << qint64(100);
        // Both ends of a range are included: 23456 - 12345 + 1 = 11112 bytes.
        QTest::newRow("blob, unaligned middle") << blob << "bytes=12345-23456" << 206 << qint64(12345) << qint64(11112);
        QTest::newRow("blob, open end") << blob << "bytes=1048570-" << 206 << qint64(1048570) << qint64(6);
        // A suffix range counts from the end: the last 7 bytes start at 1048576 - 7 = 1048569.
        QTest::newRow("blob, suffix") << blob << "bytes=-7" << 206 << qint64(1048569) << qint64(7);
        // An end past the file is cut back to the last byte, which leaves 1048576 - 1048000 = 576
        // bytes.
        QTest::newRow("blob, end past the size") << blob << "bytes=1048000-9999999" << 206 << qint64(1048000) << qint64(576);
        // The first offset that does not exist. One less would still be a valid range of a single
        // byte.
        QTest::newRow("blob, start at the size") << blob << "bytes=1048576-" << 416 << qint64(0) << qint64(0);
        QTest::newRow("blob, no range") << blob << "" << 200 << qint64(0) << qint64(1048576);
        QTest::newRow("installer") << "/files/ZorvaneSetup-1.2.0.exe" << "bytes=0-1" << 206 << qint64(0) << qint64(2);
        QTest::newRow("subtitles") << "/media/1001/subs/1001-fa.srt" << "bytes=2-40" << 206 << qint64(2) << qint64(39);
        QTest::newRow("zip, upper-case name") << "/media/1002/NIGHT-TOKYO-FA.ZIP" << "bytes=0-3" << 206 << qint64(0) << qint64(4);
        // Bytes 4 to 7 of an MP4 hold the type of its first box, which the test compares with
        // "ftyp".
        QTest::newRow("mp4") << "/media/1002/night-tokyo-720p.mp4" << "bytes=4-7" << 206 << qint64(4) << qint64(4);
        QTest::newRow("mkv with a space in its name") << "/media/1002/Episode%2001.mkv" << "bytes=0-3" << 206 << qint64(0) << qint64(4);
        // The offset is far larger than the sample video, whose exact size depends on the encoder.
        QTest::newRow("mp4, past the end") << "/media/1002/night-tokyo-720p.mp4" << "bytes=900000000-" << 416 << qint64(0) << qint64(0);
    }
    void ranges()
    {
        QFETCH(QString, path);
        QFETCH(QString, range);
        QFETCH(int, status);
        QFETCH(qint64, start);
        QFETCH(qint64, length);
        // Without ffmpeg the server has no video files to serve, so these rows are skipped rather
        // than failed.
        if ((path.endsWith(".mp4") || path.endsWith(".mkv")) && QStandardPaths::findExecutable("ffmpeg").isEmpty())
            QSKIP("ffmpeg is not installed, so there is no sample media");

        // The whole file, fetched without a range, is the reference for the slice, so no expected
        // bytes need to be written down here.
        const Answer whole = call(port(), "GET", path);
        QCOMPARE(whole.status, 200);
        QCOMPARE(whole.header("Accept-Ranges"), QStringLiteral("bytes"));
        const qint64 size = whole.body.size();
        QCOMPARE(whole.header("Content-Length").toLongLong(), size);

        // An empty range sends no Range header at all, which is the plain 200 case.
        const Answer a = call(port(), "GET", path, range.isEmpty() ? httplib::Headers {} : httplib::Headers { { "Range", range.toStdString() } });
        QCOMPARE(a.status, status);
        if (status == 416) {
            // The real size is reported even though no bytes can be given, so a client can correct
            // its request.
            QCOMPARE(a.header("Content-Range"), QStringLiteral("bytes */%1").arg(size));
            return;
        }
        QCOMPARE(a.body, whole.body.mid(start, length));
        // The last position is inclusive: start 0 and length 100 give "bytes 0-99/1048576".
        if (status == 206)
            QCOMPARE(a.header("Content-Range"), QStringLiteral("bytes %1-%2/%3").arg(start).arg(start + length - 1).arg(size));
        // Only the "bytes=4-7" row gets this far; the other MP4 row has already returned with its
        // 416.
        if (path.endsWith(".mp4"))
            QCOMPARE(a.body, QByteArray("ftyp")); // a real MP4 made by ffmpeg
        // The test is case-sensitive and so picks the upper-case row alone; its four bytes are the
        // signature that opens a zip entry.
        if (path.endsWith(".ZIP"))
            QCOMPARE(a.body, QByteArray("PK\x03\x04"));
    }

    // Every byte answer carries a strong tag and a date, the same on a second request and after a
    // restart on the same data.
    void validators_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("blob") << "/files/blob?bytes=4096";
        QTest::newRow("installer") << "/files/ZorvaneSetup-1.2.0.exe";
        QTest::newRow("poster") << "/posters/1001.png";
        QTest::newRow("subtitles") << "/media/1001/subs/1001-fa.srt";
        QTest::newRow("zip") << "/media/1002/night-tokyo-fa.zip";
        QTest::newRow("mp4") << "/media/1002/night-tokyo-720p.mp4";
        QTest::newRow("mkv") << "/media/1002/night-tokyo-720p.mkv";
    }
    void validators()
    {
        QFETCH(QString, path);
        // Used twice: to skip the row without ffmpeg, and to ask for media on the second server
        // only when the path needs it.
        const bool media = path.endsWith(".mp4") || path.endsWith(".mkv");
        if (media && QStandardPaths::findExecutable("ffmpeg").isEmpty())
            QSKIP("ffmpeg is not installed, so there is no sample media");

        const Answer first = call(port(), "GET", path);
        QCOMPARE(first.status, 200);
        const QString etag = first.header("ETag");
        // A quoted run of printable ASCII without spaces or inner quotes. A weak tag fails because
        // it starts with W/ and not with a quote.
        QVERIFY2(QRegularExpression("^\"[!#-~]+\"$").match(etag).hasMatch(), qPrintable(etag)); // strong and quoted
        // The fixed HTTP date form, "Sun, 06 Nov 1994 08:49:37 GMT", of a moment not in the future.
        const QString date = first.header("Last-Modified");
        QVERIFY2(QRegularExpression("^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                    "\\d{4} \\d\\d:\\d\\d:\\d\\d GMT$")
                         .match(date)
                         .hasMatch(),
                 qPrintable(date));
        // chopped(4) removes " GMT" before parsing. The C locale is needed because the day and
        // month names are English whatever the system language is.
        QDateTime modified = QLocale::c().toDateTime(date.chopped(4), "ddd, dd MMM yyyy hh:mm:ss");
        // The text was parsed as local time. This keeps the clock reading and marks it as UTC,
        // without which the comparison with the present could be hours off.
        modified.setTimeSpec(Qt::UTC);
        QVERIFY2(modified.isValid(), qPrintable(date));
        QVERIFY(modified <= QDateTime::currentDateTimeUtc());

        // One byte is enough, as only the headers matter; it also shows that a 206 carries the
        // same validators as the full answer.
        const Answer again = call(port(), "GET", path, { { "Range", "bytes=0-0" } });
        QCOMPARE(again.header("ETag"), etag);
        QCOMPARE(again.header("Last-Modified"), first.header("Last-Modified"));

        // A second server on the same data folder (the media files made by the first stay).
        DevServer other(options(m_dir.path(), media));
        QVERIFY(other.start());
        const Answer restarted = call(other.port(), "GET", path, { { "Range", "bytes=0-0" } });
        QCOMPARE(restarted.header("ETag"), etag);
        QCOMPARE(restarted.header("Last-Modified"), first.header("Last-Modified"));
    }

    // Different content has a different tag: a client resuming one file never takes another's bytes.
    void validatorsTellContentApart()
    {
        // Includes near neighbours: two blobs one byte apart in size, two installer versions, and
        // a poster next to its own thumbnail.
        const QStringList paths = { "/files/blob?bytes=4096", "/files/blob?bytes=4097", "/files/ZorvaneSetup-1.2.0.exe",
                                    "/files/ZorvaneSetup-1.3.0.exe", "/posters/1001.png", "/posters/1002.png",
                                    "/posters/1001-thumb.png" };
        QSet<QString> tags;
        for (const QString &path : paths)
            tags.insert(call(port(), "GET", path, { { "Range", "bytes=0-0" } }).header("ETag"));
        // Equal tags fall together in the set, so any clash makes it smaller than the list of
        // paths.
        QCOMPARE(tags.size(), paths.size());
    }

    // If-Range: the range is answered only when the validator names what is served now (the strong
    // tag, or exactly the date); otherwise the whole file comes with 200. Without Range it changes
    // nothing.
    void ifRange_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("range");
        // The real values are known only once the file has been fetched, so the test body puts
        // them in place of these words. "W/ETAG" becomes the weak form, and "UNQUOTED" the tag
        // without its quotes.
        QTest::addColumn<QString>("ifRange"); // "ETAG" and "DATE" stand for the served ones
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("length"); // -1: to the end

        const QString blob = "/files/blob?bytes=200000";
        const QString installer = "/files/ZorvaneSetup-1.2.0.exe";
        const QString mp4 = "/media/1002/night-tokyo-720p.mp4";
        // With 200000 bytes and an open end, -1 works out to 200000 - 100000 = 100000 bytes.
        QTest::newRow("blob, tag matches") << blob << "bytes=100000-" << "ETAG" << 206 << qint64(100000) << qint64(-1);
        QTest::newRow("blob, date matches") << blob << "bytes=5-9" << "DATE" << 206 << qint64(5) << qint64(5);
        QTest::newRow("installer, tag matches") << installer << "bytes=1000-" << "ETAG" << 206 << qint64(1000) << qint64(-1);
        QTest::newRow("installer, date matches") << installer << "bytes=0-9" << "DATE" << 206 << qint64(0) << qint64(10);
        QTest::newRow("mp4, tag matches") << mp4 << "bytes=8-" << "ETAG" << 206 << qint64(8) << qint64(-1);
        QTest::newRow("mp4, date matches") << mp4 << "bytes=8-15" << "DATE" << 206 << qint64(8) << qint64(8);
        QTest::newRow("blob, other tag") << blob << "bytes=100000-" << "\"blob-other\"" << 200 << qint64(0) << qint64(-1);
        // If-Range calls for a strong comparison, so the weak form does not match even though the
        // quoted part is the same.
        QTest::newRow("blob, weak form of its tag") << blob << "bytes=100000-" << "W/ETAG" << 200 << qint64(0) << qint64(-1);
        // An earlier date does not count as a match; the date must equal the served one exactly.
        QTest::newRow("blob, older date") << blob << "bytes=100000-" << "Wed, 31 Dec 2025 23:59:59 GMT" << 200 << qint64(0)
                                          << qint64(-1);
        // Without its quotes the text is neither a tag nor a date, so it cannot match and the
        // whole file is sent.
        QTest::newRow("blob, tag without quotes") << blob << "bytes=0-9" << "UNQUOTED" << 200 << qint64(0) << qint64(-1);
        QTest::newRow("installer, other tag") << installer << "bytes=1000-" << "\"0123\"" << 200 << qint64(0) << qint64(-1);
        QTest::newRow("installer, weak form of its tag") << installer << "bytes=1000-" << "W/ETAG" << 200 << qint64(0) << qint64(-1);
        QTest::newRow("mp4, older date") << mp4 << "bytes=8-" << "Mon, 01 Jan 2024 00:00:00 GMT" << 200 << qint64(0) << qint64(-1);
        QTest::newRow("mp4, weak form of its tag") << mp4 << "bytes=8-" << "W/ETAG" << 200 << qint64(0) << qint64(-1);
        // The validator is judged before the range: as it does not match, the range is dropped and
        // the answer is 200, not 416.
        QTest::newRow("blob, other tag, range past the end") << blob << "bytes=300000-" << "\"x\"" << 200 << qint64(0) << qint64(-1);
        // Here the validator matches, so the range counts, and 300000 lies past the 200000 bytes.
        QTest::newRow("blob, tag matches, range past the end") << blob << "bytes=300000-" << "ETAG" << 416 << qint64(0) << qint64(0);
        QTest::newRow("blob, no range, other tag") << blob << "" << "\"x\"" << 200 << qint64(0) << qint64(-1);
        QTest::newRow("blob, no range, tag matches") << blob << "" << "ETAG" << 200 << qint64(0) << qint64(-1);
    }
    void ifRange()
    {
        QFETCH(QString, path);
        QFETCH(QString, range);
        QFETCH(QString, ifRange);
        QFETCH(int, status);
        QFETCH(qint64, start);
        QFETCH(qint64, length);
        if (path.endsWith(".mp4") && QStandardPaths::findExecutable("ffmpeg").isEmpty())
            QSKIP("ffmpeg is not installed, so there is no sample media");

        // Supplies the reference bytes and the current validators in one request.
        const Answer whole = call(port(), "GET", path);
        QCOMPARE(whole.status, 200);
        const QString etag = whole.header("ETag");
        const QString date = whole.header("Last-Modified");
        QVERIFY(!etag.isEmpty() && !date.isEmpty());
        QString validator = ifRange;
        // A row's own literal tag or date contains neither word and passes through unchanged.
        validator.replace("ETAG", etag).replace("DATE", date);
        // Drops the first and last character, the two quotes of the tag.
        if (ifRange == "UNQUOTED")
            validator = etag.mid(1, etag.size() - 2);

        httplib::Headers headers { { "If-Range", validator.toStdString() } };
        // The rows without a range send If-Range alone, which must change nothing.
        if (!range.isEmpty())
            headers.insert({ "Range", range.toStdString() });
        const Answer a = call(port(), "GET", path, headers);
        QCOMPARE(a.status, status);
        // The tag is expected on 200, 206 and 416 answers alike.
        QCOMPARE(a.header("ETag"), etag);
        const qint64 size = whole.body.size();
        if (status == 416) {
            QCOMPARE(a.header("Content-Range"), QStringLiteral("bytes */%1").arg(size));
            return;
        }
        // Works out the length of open-ended rows from the real size. For the 200 rows start is 0,
        // so this is the whole file.
        const qint64 n = length < 0 ? size - start : length;
        QCOMPARE(a.body.size(), n);
        QVERIFY(a.body == whole.body.mid(start, n));
        if (status == 206)
            QCOMPARE(a.header("Content-Range"), QStringLiteral("bytes %1-%2/%3").arg(start).arg(start + n - 1).arg(size));
        else
            QCOMPARE(a.header("Content-Range"), QString());
    }

    // With a cut, a byte answer announces its whole length but stops after the cut's bytes and the
    // connection drops; each resumed request gets the next bytes the same way, so a file of ten
    // cuts' length takes ten requests. JSON answers are never cut.
    void cutTransfers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("cut");
        QTest::newRow("blob, ten cuts") << "/files/blob?bytes=100000" << qint64(10000);
        // 25000 bytes in cuts of 10000 take three requests: 10000, 10000 and then 5000.
        QTest::newRow("blob, a last short piece") << "/files/blob?bytes=25000" << qint64(10000);
        QTest::newRow("blob, cut past the provider's chunk") << "/files/blob?bytes=300000" << qint64(100000);
        // 3145728 bytes in cuts of 1000000 take four requests, the last one bringing 145728 bytes.
        QTest::newRow("installer") << "/files/ZorvaneSetup-1.2.0.exe" << qint64(1000000);
        QTest::newRow("subtitles") << "/media/1001/subs/1001-fa.srt" << qint64(100);
        // The smallest cut: five requests for five bytes, each but the first resuming with a
        // range.
        QTest::newRow("one byte at a time") << "/files/blob?bytes=5" << qint64(1);
    }
    void cutTransfers()
    {
        QFETCH(QString, path);
        QFETCH(qint64, cut);
        // Comes from the shared server, which does not cut. The test therefore also needs both
        // servers to give the same bytes for the same path.
        const QByteArray whole = call(port(), "GET", path).body;
        const qint64 size = whole.size();
        QVERIFY(size > 0);

        QTemporaryDir dir;
        DevServerOptions o = options(dir.path());
        // Applies to this server alone; the shared one keeps sending whole files.
        o.cutAfterBytes = cut;
        DevServer server(o);
        QVERIFY(server.start());

        QByteArray received;
        QString etag;
        int requests = 0;
        // Plays a client that resumes a broken download: ask for what is missing, append it, and
        // repeat until the size is reached.
        while (received.size() < size) {
            // Written by hand so that rawCall can see the short body. The first request has no
            // range; later ones ask from the number of bytes already held, for example
            // "bytes=10000-", and send the saved tag so that the server goes on with the same
            // file.
            const QByteArray request = "GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n"
                    + (received.isEmpty() ? QByteArray()
                                          : "Range: bytes=" + QByteArray::number(received.size()) + "-\r\nIf-Range: "
                                                    + etag.toUtf8() + "\r\n")
                    + "\r\n";
            const RawAnswer a = rawCall(server.port(), request);
            ++requests;
            // rawCall reports an open socket when it gave up waiting, so this separates a real
            // hang-up from a stall.
            QVERIFY2(a.closed, "the server closes the connection");
            // Short of the announced length unless it is the last piece: a broken transfer.
            const qint64 expected = std::min(cut, size - received.size());
            QCOMPARE(a.body.size(), expected);
            if (received.isEmpty()) {
                QCOMPARE(a.status, 200);
                QCOMPARE(a.headers.value("content-length").toLongLong(), size); // the whole length is announced
                // Kept from the first answer and sent with each later request; if it did not
                // match, the server would start again with a 200.
                etag = QString::fromLatin1(a.headers.value("etag"));
            } else {
                QCOMPARE(a.status, 206);
                // The header names the rest of the file and not the piece that arrives: at 10000
                // of 100000 it reads "bytes 10000-99999/100000".
                QCOMPARE(a.headers.value("content-range"),
                         QStringLiteral("bytes %1-%2/%3").arg(received.size()).arg(size - 1).arg(size).toLatin1());
                // The announced length is likewise the whole remainder, 90000 in that example,
                // though only 10000 bytes follow.
                QCOMPARE(a.headers.value("content-length").toLongLong(), size - received.size());
            }
            QVERIFY(a.body == whole.mid(received.size(), a.body.size()));
            received += a.body;
            // Keeps the loop finite. Integer division gives 25000 / 10000 + 1 = 3, just enough for
            // a short last piece.
            QVERIFY(requests <= size / cut + 1);
        }
        // Division rounded up: (25000 + 9999) / 10000 = 3, and (100000 + 9999) / 10000 = 10.
        QCOMPARE(requests, int((size + cut - 1) / cut));
        QVERIFY(received == whole);

        // JSON answers come whole.
        const Answer genres = call(server.port(), "GET", "/genres", catalogueHeaders());
        QCOMPARE(genres.status, 200);
        QVERIFY(!genres.object().value("genres").toArray().isEmpty());
    }

    // The manifest names the program's own version, or with announceUpdate the next one; the
    // installer it names is served, about 3 MB, and matches the manifest's "sha256".
    void updateManifest_data()
    {
        QTest::addColumn<bool>("announce");
        QTest::addColumn<QString>("version");
        QTest::newRow("no update") << false << "1.2.0";
        QTest::newRow("announced update") << true << "1.3.0";
    }
    void updateManifest()
    {
        QFETCH(bool, announce);
        QFETCH(QString, version);
        QTemporaryDir dir;
        DevServerOptions o = options(dir.path());
        o.announceUpdate = announce;
        DevServer server(o);
        QVERIFY(server.start());
        // The two web pages answer without any user header, like the manifest.
        QCOMPARE(call(server.port(), "GET", "/").status, 200);
        QCOMPARE(call(server.port(), "GET", "/download").status, 200);
        const QJsonObject manifest = call(server.port(), "GET", "/update_info_win.json").object();
        QCOMPARE(manifest.value("version").toString(), version);
        QVERIFY(!manifest.value("updateDetails").toString().isEmpty());
        const QUrl url(manifest.value("downloadUrlwindows").toString());
        // The link has to carry the port the system assigned, as the options asked for 0.
        QCOMPARE(url.port(), server.port());
        QVERIFY(url.path().endsWith(QStringLiteral("ZorvaneSetup-%1.exe").arg(version)));
        // Only the path is used, since call() connects to the local address by itself.
        const Answer installer = call(server.port(), "GET", url.path());
        QCOMPARE(installer.status, 200);
        QCOMPARE(installer.body.size(), 3 * 1024 * 1024);
        // The manifest's value must be lower-case hex, the form toHex() gives, because the texts
        // are compared directly.
        QCOMPARE(QString::fromLatin1(QCryptographicHash::hash(installer.body, QCryptographicHash::Sha256).toHex()),
                 manifest.value("sha256").toString());
    }

    // The sample subtitle archive is a whole zip: its one stored member is the served subtitle
    // file, and the local and central headers both carry that member's CRC-32 and size, which
    // unzip tools check before they hand the file over.
    void subtitleZipIsWhole()
    {
        // Archive and subtitle file are fetched separately, so the archive is compared with what
        // the server really hands out.
        const Answer zip = call(port(), "GET", "/media/1002/night-tokyo-fa.zip");
        const Answer srt = call(port(), "GET", "/media/1002/night-tokyo-fa.srt");
        QCOMPARE(zip.status, 200);
        QCOMPARE(srt.status, 200);
        QVERIFY(!srt.body.isEmpty());
        const QByteArray &z = zip.body;
        // Zip numbers are little-endian and may start at any offset, so they are read through a
        // byte pointer. Neither helper checks bounds; the size check below has to come first.
        const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(z.constData() + at); };
        const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(z.constData() + at); };
        // The fixed parts alone take 30 bytes for the local header, 46 for the central entry and
        // 22 for the end record, so a whole archive with one named file is larger.
        QVERIFY(z.size() > 30 + 46 + 22);
        // The inner call returns zlib's starting value, and the outer one runs it over the
        // subtitle bytes.
        const quint32 expectedCrc = quint32(
            crc32(crc32(0L, nullptr, 0), reinterpret_cast<const Bytef *>(srt.body.constData()), uInt(srt.body.size())));

        // The local file header begins at byte 0, as nothing comes before the first entry.
        QCOMPARE(u32(0), 0x04034B50U);
        QCOMPARE(u16(8), quint16(0)); // stored, not compressed
        QCOMPARE(u32(14), expectedCrc);
        // Offset 18 is the compressed size and 22 the original one. They are equal because the
        // member is stored as it is.
        QCOMPARE(u32(18), quint32(srt.body.size()));
        QCOMPARE(u32(22), quint32(srt.body.size()));
        // The name and an extra field, whose lengths sit at 26 and 28, stand between the 30-byte
        // header and the data.
        const qsizetype dataAt = 30 + u16(26) + u16(28);
        QCOMPARE(z.mid(dataAt, srt.body.size()), srt.body);

        // The end record is the last 22 bytes only when the archive has no comment; the signature
        // check below fails otherwise.
        const qsizetype end = z.size() - 22;
        QCOMPARE(u32(end), 0x06054B50U);
        // Offset 16 of the end record tells where the central directory starts, so following it
        // also tests that pointer.
        const qsizetype central = u32(end + 16);
        QCOMPARE(u32(central), 0x02014B50U);
        // The central entry keeps its CRC at offset 16 and the original size at 24, which differs
        // from the local header's layout.
        QCOMPARE(u32(central + 16), expectedCrc);
        QCOMPARE(u32(central + 24), quint32(srt.body.size()));
    }

    // Register, verify with the code the server "sent", read the account, edit both lists.
    void accountRoundTrip()
    {
        // The capitals are deliberate input: later steps register the email in upper case and sign
        // in with it in lower case.
        const QString email = "Mina.Round@example.org", username = "mina_round", password = "round-trip-pass";
        const Answer registered = post(port(), "/auth/register", { { "email", email }, { "username", username }, { "password", password } });
        QCOMPARE(registered.status, 201);
        QVERIFY(registered.object().value("message").isString());
        // The username is new, so the 409 can only come from the email, which must count as taken
        // whatever its case.
        QCOMPARE(post(port(), "/auth/register", { { "email", email.toUpper() }, { "username", "another" }, { "password", password } }).status, 409);

        // Not verified yet: the right password is refused with 403 and an "error" text.
        const Answer early = post(port(), "/auth/login", { { "identifier", email }, { "password", password } });
        QCOMPARE(early.status, 403);
        QVERIFY(early.object().value("error").isString());

        // Read from the server object, since the code is not part of the HTTP answer that the test
        // checks.
        const auto code = m_server->verificationCode(email);
        QVERIFY(code.has_value());
        QVERIFY(QRegularExpression("^\\d{6}$").match(*code).hasMatch());
        // The log is shared by all servers, but the code must be somewhere in it for a person
        // running the demo to find.
        QVERIFY2(logText().contains(*code), "the code is printed to the server's log");
        QVERIFY2(!logText().contains(password), "the password never reaches the log");

        // Picks a code sure to differ from the real one, even if that happens to be all zeros.
        const QString wrong = *code == "000000" ? "111111" : "000000";
        const Answer bad = post(port(), "/auth/verify-code", { { "email", email }, { "code", wrong } });
        QCOMPARE(bad.status, 400);
        QVERIFY(bad.object().value("error").isString());
        // The right code still works after one wrong try, so a failed attempt must not use it up.
        const Answer verified = post(port(), "/auth/verify-code", { { "email", email }, { "code", *code } });
        QCOMPARE(verified.status, 200);
        // Verification signs the user in: the token works at once, without a separate login.
        const QString token = verified.object().value("token").toString();
        QVERIFY(!token.isEmpty());
        QVERIFY2(!logText().contains(token), "tokens are never logged");

        const QJsonObject me = call(port(), "GET", "/auth/me", bearer(token)).object();
        // The email comes back as it was typed, capitals included, although lookups ignore case.
        QCOMPARE(me.value("email").toString(), email);
        QCOMPARE(me.value("username").toString(), username);
        QCOMPARE(me.value("isVerified").toInt(), 1);

        // Either the username or the email serves as the identifier.
        QVERIFY(!login(port(), username, password).isEmpty());
        QVERIFY(!login(port(), email.toLower(), password).isEmpty());
        const Answer refused = post(port(), "/auth/login", { { "identifier", username }, { "password", "wrong-pass" } });
        // A wrong password gives 401, while the unverified account above gave 403, so a client can
        // tell the two apart.
        QCOMPARE(refused.status, 401);
        QVERIFY(refused.object().value("error").isString());

        // Builds the three members that a list entry must have.
        const auto entry = [](qint64 id, const QString &title) {
            return QJsonObject { { "anime_id", id }, { "anime_title", title }, { "anime_poster_url", QStringLiteral("http://x/%1.png").arg(id) } };
        };
        // The list's name is both the end of the path and the name of the member in the answer.
        // Ids are returned in the server's order, which the comparisons below depend on.
        const auto ids = [&](const QString &list) {
            QList<qint64> out;
            const QJsonObject body = call(port(), "GET", "/auth/" + list, bearer(token)).object();
            for (const QJsonValue &v : body.value(list).toArray())
                out << v.toObject().value("anime_id").toInteger();
            return out;
        };

        QCOMPARE(ids("watchlist"), QList<qint64> {});
        QCOMPARE(post(port(), "/auth/watchlist", entry(1001, "Crimson Horizon"), bearer(token)).status, 200);
        const Answer twice = post(port(), "/auth/watchlist", entry(1001, "Crimson Horizon"), bearer(token));
        // Adding a title twice is refused rather than ignored, and the list below still holds it
        // once.
        QCOMPARE(twice.status, 409);
        QVERIFY(twice.object().value("message").isString());
        QCOMPARE(post(port(), "/auth/watchlist", entry(1002, QStringLiteral("شب‌های توکیو")), bearer(token)).status, 200);
        QCOMPARE(ids("watchlist"), (QList<qint64> { 1002, 1001 })); // newest first
        const QJsonObject first = call(port(), "GET", "/auth/watchlist", bearer(token)).object().value("watchlist").toArray().at(0).toObject();
        QCOMPARE(first.value("anime_title").toString(), QStringLiteral("شب‌های توکیو"));
        QCOMPARE(first.value("anime_poster_url").toString(), QStringLiteral("http://x/1002.png"));
        // The id is given as text, and the title and poster are missing; such an entry must be
        // refused and not stored in part.
        QCOMPARE(post(port(), "/auth/watchlist", QJsonObject { { "anime_id", "1003" } }, bearer(token)).status, 400);

        QCOMPARE(call(port(), "DELETE", "/auth/watchlist/1001", bearer(token)).status, 200);
        // The same removal again finds nothing and answers 404, so the first one did take the
        // entry out.
        const Answer gone = call(port(), "DELETE", "/auth/watchlist/1001", bearer(token));
        QCOMPARE(gone.status, 404);
        QVERIFY(gone.object().value("message").isString());
        QCOMPARE(ids("watchlist"), QList<qint64> { 1002 });
        // Without an id in the path, the whole list is cleared.
        QCOMPARE(call(port(), "DELETE", "/auth/watchlist", bearer(token)).status, 200);
        QCOMPARE(ids("watchlist"), QList<qint64> {});

        // The history holds each title once, the latest opening first.
        for (qint64 id : { 1001, 1002, 1001 })
            QCOMPARE(post(port(), "/auth/history", entry(id, "t"), bearer(token)).status, 200);
        // 1001 was opened first and again last, so it moves to the front instead of appearing
        // twice. Unlike the watchlist, a repeat is answered with 200.
        QCOMPARE(ids("history"), (QList<qint64> { 1001, 1002 }));
        QCOMPARE(call(port(), "DELETE", "/auth/history/1002", bearer(token)).status, 200);
        QCOMPARE(call(port(), "DELETE", "/auth/history/1002", bearer(token)).status, 404);
        QCOMPARE(call(port(), "DELETE", "/auth/history", bearer(token)).status, 200);
        QCOMPARE(ids("history"), QList<qint64> {});
    }

    // Request a code, trade it for a reset token, set the password: old sessions end, the token
    // works once, and a refused token says "توکن" so the reset screen starts over.
    void passwordReset()
    {
        const QString email = "reza.reset@example.org", oldPassword = "old-password", newPassword = "new-password";
        // This session is kept to show later that setting a new password ends it.
        const QString session = registerVerified(*m_server, email, "reza_reset", oldPassword);
        QVERIFY(!session.isEmpty());

        // An email without an account is answered with 404, and no code is made for it.
        QCOMPARE(post(port(), "/auth/password/request-reset", { { "email", "nobody@example.org" } }).status, 404);
        const Answer requested = post(port(), "/auth/password/request-reset", { { "email", email } });
        QCOMPARE(requested.status, 200);
        QVERIFY(requested.object().value("message").isString());
        // Taken from the server object, like the verification code, but kept under a separate
        // call.
        const auto code = m_server->resetCode(email);
        QVERIFY(code.has_value());
        QVERIFY(logText().contains(*code));

        const Answer checked = post(port(), "/auth/password/verify-code", { { "email", email }, { "code", *code } });
        QCOMPARE(checked.status, 200);
        // The code only buys this token; the new password is then set with the token, without the
        // email or the code.
        const QString resetToken = checked.object().value("resetToken").toString();
        QVERIFY(!resetToken.isEmpty());

        // Five characters are too few. The next request uses the same token with success, so a
        // refused password must not use it up.
        const Answer tooShort = post(port(), "/auth/password/set-new", { { "resetToken", resetToken }, { "password", "12345" } });
        QCOMPARE(tooShort.status, 400);
        // Faults in the input are listed under "details", each with its own message, and not only
        // as one "error" text.
        QVERIFY(tooShort.object().value("details").toArray().at(0).toObject().value("message").isString());
        QCOMPARE(post(port(), "/auth/password/set-new", { { "resetToken", resetToken }, { "password", newPassword } }).status, 200);

        // The token from before the reset no longer opens the account, so a session held elsewhere
        // ends too.
        QCOMPARE(call(port(), "GET", "/auth/me", bearer(session)).status, 401);
        // Both sides of the change are checked: the old password is refused and the new one
        // accepted.
        QVERIFY(login(port(), email, oldPassword).isEmpty());
        QVERIFY(!login(port(), email, newPassword).isEmpty());

        // Two tokens that must be refused alike: the one already used, and a JSON null where a
        // text is expected.
        for (const QJsonValue &token : { QJsonValue(resetToken), QJsonValue(QJsonValue::Null) }) {
            const Answer again = post(port(), "/auth/password/set-new", { { "resetToken", token }, { "password", newPassword } });
            QCOMPARE(again.status, 400);
            QVERIFY(again.object().value("error").toString().contains(QStringLiteral("توکن")));
        }
    }

    // Accounts, sessions and lists survive a restart on the same data folder; --revoke-tokens
    // ends every session but keeps the accounts. Nothing secret is stored in clear.
    void persistsAcrossRestart()
    {
        QTemporaryDir dir;
        const QString email = "sara.persist@example.org", password = "persist-pass";
        // Lives outside the blocks because it must outlast the first server; the lists helper
        // reads it by reference.
        QString token;
        {
            // The inner block ends this server before the next one opens the same folder, which
            // makes it a true restart.
            DevServer server(options(dir.path()));
            QVERIFY(server.start());
            token = registerVerified(server, email, "sara_persist", password);
            QVERIFY(!token.isEmpty());
            const QJsonObject e { { "anime_id", 1007 }, { "anime_title", QStringLiteral("ستاره دوردست") }, { "anime_poster_url", "p" } };
            QCOMPARE(post(server.port(), "/auth/watchlist", e, bearer(token)).status, 200);
            QCOMPARE(post(server.port(), "/auth/history", e, bearer(token)).status, 200);
        }
        // Captures token by reference, so after the sessions are revoked it uses the new token
        // without being defined again.
        const auto lists = [&](int port) {
            const QJsonObject w = call(port, "GET", "/auth/watchlist", bearer(token)).object();
            const QJsonObject h = call(port, "GET", "/auth/history", bearer(token)).object();
            return std::make_pair(w.value("watchlist").toArray(), h.value("history").toArray());
        };
        {
            DevServer server(options(dir.path()));
            QVERIFY(server.start());
            // The token itself still works, so sessions are stored and not only kept in memory.
            QCOMPARE(call(server.port(), "GET", "/auth/me", bearer(token)).object().value("email").toString(), email);
            const auto [watchlist, history] = lists(server.port());
            QCOMPARE(watchlist.size(), 1);
            QCOMPARE(watchlist.at(0).toObject().value("anime_title").toString(), QStringLiteral("ستاره دوردست"));
            QCOMPARE(history.size(), 1);
            // The demo account is seeded once, not again on every start.
            QCOMPARE(call(server.port(), "GET", "/auth/me", bearer(login(server.port(), "demo", "zorvane-demo"))).status, 200);
        }
        // Read after the second server has ended, so the file also reflects what that run saved,
        // including the new demo session.
        QFile file(dir.filePath("accounts.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray stored = file.readAll();
        // The email is stored as plain text. Finding it shows that this is the right file and that
        // the two searches below are not run on empty data.
        QVERIFY(stored.contains(email.toUtf8()));
        QVERIFY2(!stored.contains(token.toUtf8()), "tokens are stored only as hashes");
        QVERIFY2(!stored.contains(password.toUtf8()) && !stored.contains("zorvane-demo"), "passwords are stored only as hashes");
        {
            DevServerOptions o = options(dir.path());
            // Applies at start: sessions loaded from the file are dropped before the first
            // request.
            o.revokeTokens = true;
            DevServer server(o);
            QVERIFY(server.start());
            QCOMPARE(call(server.port(), "GET", "/auth/me", bearer(token)).status, 401);
            token = login(server.port(), email, password);
            QVERIFY(!token.isEmpty());
            // The watchlist belongs to the account and not to the session, so it is there again
            // under the new token.
            QCOMPARE(lists(server.port()).first.size(), 1);
        }
    }

    // The stored password hash is PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes, one 32-byte
    // key. Expected keys: the first row is RFC 7914 section 11 ("passwd", "salt", 1 round; its
    // first 32 bytes), the others were computed with Python's hashlib.pbkdf2_hmac("sha256", ...).
    void passwordKey_data()
    {
        // Given as text, because turning it into UTF-8 bytes is part of what is tested.
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("salt");
        QTest::addColumn<int>("iterations");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("RFC 7914, one round")
            << "passwd" << QByteArray("salt") << 1
            << QByteArray::fromHex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
        // Many rounds on short ASCII input test the repeated step, which a single round does not
        // reach.
        QTest::newRow("4096 rounds")
            << "password" << QByteArray("salt") << 4096
            << QByteArray::fromHex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
        // The joiner takes three bytes in UTF-8, so a key made from another encoding would differ.
        // The salt begins with a zero byte, which fails if the salt is handled as a
        // zero-terminated string.
        QTest::newRow("Persian with a zero-width non-joiner, binary salt, the stored round count")
            << QStringLiteral("رمز\u200cعبور-۱۲۳") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f") << 10000
            << QByteArray::fromHex("e0b523ee9812d0666313120c9897f50ed2a0a893f4ac6613c892713c76d2c175");
    }
    void passwordKey()
    {
        QFETCH(QString, password);
        QFETCH(QByteArray, salt);
        QFETCH(int, iterations);
        QFETCH(QByteArray, key);
        // Compared as hex so that a failure prints readable keys.
        QCOMPARE(devserver::DevAccounts::passwordKey(password, salt, iterations).toHex(), key.toHex());
    }

    // An accounts file written earlier keeps working: its stored salt and hash (made with
    // Python's hashlib.pbkdf2_hmac("sha256", password, salt, 10000)) let the right password in
    // and keep a wrong one out.
    void storedPasswordsVerify_data()
    {
        QTest::addColumn<QString>("password");
        // Salt and hash are the Base64 texts as they stand in the accounts file: 24 characters for
        // 16 bytes, 44 for 32.
        QTest::addColumn<QString>("salt");
        QTest::addColumn<QString>("hash");
        QTest::newRow("ASCII") << "stored-pass" << "jx4tPEtaaXiHlqW0w9Lh8A=="
                               << "Z6lzmnaBANG8TiI7L35J8Yx6Sh7VidWpFFH07CaKwUE=";
        QTest::newRow("Persian") << QStringLiteral("رمز\u200cعبور-۱۲۳") << "EBESExQVFhcYGRobHB0eHw=="
                                 << "fcFj6CN5Z0ilcNo39lnB2Oxi+5yWtTAHrJA8AouGzJE=";
    }
    void storedPasswordsVerify()
    {
        QFETCH(QString, password);
        QFETCH(QString, salt);
        QFETCH(QString, hash);
        QTemporaryDir dir;
        // One account in the stored form. passwordScheme names the method and the round count,
        // which must fit the hash, and verified must be true or the login would answer 403.
        const QJsonObject account {
            { "email", "stored@example.org" },
            { "username", "stored_user" },
            { "salt", salt },
            { "passwordHash", hash },
            { "passwordScheme", "pbkdf2-sha256:10000" },
            { "verified", true },
            { "createdAt", "2026-01-02T03:04:05.000Z" },
            { "subscription", QJsonObject { { "status", "free" }, { "isSubscribed", false } } },
        };
        // The file has to be in place before the server starts, so that it loads this account at
        // start.
        QFile file(dir.filePath("accounts.json"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject { { "format", 1 }, { "accounts", QJsonArray { account } } }).toJson());
        // Flushes the text to disk; without it the server could read an incomplete file.
        file.close();
        DevServer server(options(dir.path()));
        QString error;
        QVERIFY2(server.start(&error), qPrintable(error));
        QVERIFY(!login(server.port(), "stored@example.org", password).isEmpty());
        // The same stored hash has to serve both ways of signing in, by email and by username.
        QVERIFY(!login(server.port(), "stored_user", password).isEmpty());
        // One character too many and one too few must both fail, which rules out a comparison of
        // only the beginning of the password.
        QVERIFY(login(server.port(), "stored@example.org", password + "x").isEmpty());
        QVERIFY(login(server.port(), "stored@example.org", password.chopped(1)).isEmpty());
    }
};

// A QCoreApplication is enough here: the sockets need Qt's application object but no display.
QTEST_GUILESS_MAIN(TestDevServer)
#include "tst_devserver.moc"
