/*
 * Turns a sample JSON answer into damaged or unusual variants and serves them over HTTP to the
 * client under test. casesFor() builds the variants, addRows() writes them as Qt Test rows,
 * fetchCase() reads the current row back, and serve() answers with it through the ordinary test
 * server or a raw server sending prepared bytes. Members are addressed by text paths such as
 * items[0].id, which collectMembers() writes and stepsOf() parses, so both must keep one syntax. A
 * deflated body is stored as qCompress() returns it; wireBody() and plainBody() derive the sent
 * and the readable bytes.
 */
#include "Hostile.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>

#include <variant>

namespace Hostile {

namespace {

using Step = std::variant<QString, int>; // a member name or an array index

// Splits a path into names and indexes: "items[0].id" gives "items", 0, "id". An empty path gives
// no steps, which replaced() and valueAt() take to mean the whole document.
QList<Step> stepsOf(const QString &path)
{
    QList<Step> steps;
    qsizetype i = 0;
    while (i < path.size()) {
        if (path.at(i) == u'.') {
            ++i;
        } else if (path.at(i) == u'[') {
            // The bracket must be closed, as it is in the paths collectMembers() writes.
            const qsizetype close = path.indexOf(u']', i);
            steps.append(path.mid(i + 1, close - i - 1).toInt());
            i = close + 1;
        } else {
            // A name runs up to the next dot or bracket, so sample members whose own names contain
            // either character cannot be addressed.
            qsizetype end = i;
            while (end < path.size() && path.at(end) != u'.' && path.at(end) != u'[')
                ++end;
            steps.append(path.mid(i, end - i));
            i = end;
        }
    }
    return steps;
}

// `json` with the value at `steps` replaced by `value`, or removed when `value` is undefined.
QJsonValue replaced(const QJsonValue &json, QList<Step> steps, const QJsonValue &value)
{
    // The recursion ends here: with no steps left the new value takes the place of the old one,
    // and an empty path replaces the whole document.
    if (steps.isEmpty())
        return value;
    // The list was passed by value, so taking the first step shortens only this call's copy and
    // the caller can use its own list again.
    const Step step = steps.takeFirst();
    if (const QString *name = std::get_if<QString>(&step)) {
        QJsonObject object = json.toObject();
        const QJsonValue inner = replaced(object.value(*name), steps, value);
        // An undefined result means the member itself is to go. Removal happens here in the
        // parent, and since the parent then returns a defined object, it goes no further up.
        if (inner.isUndefined())
            object.remove(*name);
        else
            object.insert(*name, inner);
        return object;
    }
    const int index = std::get<int>(step);
    QJsonArray array = json.toArray();
    // The index must exist in the sample, because the array is edited in place and is not
    // extended.
    const QJsonValue inner = replaced(array.at(index), steps, value);
    if (inner.isUndefined())
        array.removeAt(index);
    else
        array.replace(index, inner);
    return array;
}

QByteArray compact(const QJsonValue &json)
{
    // QJsonDocument holds only an object or an array at its top, so the two are written directly
    // and anything else takes the detour below.
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact);
    // A scalar document, written as the only element of an array and unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray { json }).toJson(QJsonDocument::Compact);
    // Drops the two brackets: [7] becomes 7.
    return wrapped.mid(1, wrapped.size() - 2);
}

// Two values of other types than `v`: one that is easily mistaken for it, and a container.
QList<std::pair<QString, QJsonValue>> otherTypes(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::String:
        return { { "a number", 7 }, { "an object", QJsonObject() } };
    case QJsonValue::Double:
        return { { "a string", QStringLiteral("7") }, { "an array", QJsonArray() } };
    case QJsonValue::Bool:
        return { { "a string", QStringLiteral("true") }, { "a number", 1 } };
    case QJsonValue::Array:
        return { { "an object", QJsonObject() }, { "a string", QStringLiteral("[]") } };
    case QJsonValue::Object:
        return { { "an array", QJsonArray() }, { "a string", QStringLiteral("{}") } };
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    // A null in the sample has no type of its own to be confused with, so it gets two plain
    // substitutes.
    return { { "a string", QStringLiteral("x") }, { "an object", QJsonObject() } };
}

void collectMembers(const QJsonValue &json, const QString &prefix, QStringList &paths)
{
    if (json.isObject()) {
        const QJsonObject object = json.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            const QString path = prefix.isEmpty() ? it.key() : prefix + u'.' + it.key();
            paths.append(path);
            collectMembers(it.value(), path, paths);
        }
    } else if (json.isArray() && !json.toArray().isEmpty()) {
        const QString path = prefix + QStringLiteral("[0]");
        paths.append(path);
        collectMembers(json.toArray().first(), path, paths);
    }
}

// Placeholders put into the JSON as ordinary strings and then swapped for raw bytes. They must not
// occur in a sample, since the swap replaces all matches, and must contain nothing that JSON would
// escape, or the search would miss them.
const char *const kBadUtf8Marker = "@@not-utf-8@@";
const char *const kNumberMarker = "@@number@@";
const char *const kDeepMarker = "@@deep@@";
constexpr int kDeepLevels = 10'000;

// Numbers an id is given, as written on the wire, and the title each names exactly. Qt reads an
// integer literal into 64 bits, so 2^53 + 1 stays itself; written as a real it goes through a
// double, which makes it 2^53, so it names no title, like a fraction or a value beyond 64 bits.
const std::pair<const char *, std::optional<qint64>> kOddIds[] = {
    { "9007199254740993", 9007199254740993LL },
    { "9007199254740993.0", std::nullopt },
    { "9.007199254740993e15", std::nullopt },
    { "-5", -5 },
    { "3.5", std::nullopt },
    { "1e3", 1000 },
    { "1e300", std::nullopt },
    { "0", 0 },
};

// Written as text, 10,000 opening and as many closing brackets, so no JSON value of that depth has
// to be built.
QByteArray deeplyNested()
{
    return QByteArray(kDeepLevels, '[') + QByteArray(kDeepLevels, ']');
}

// The sample with the value at `path` replaced by raw JSON text.
QByteArray withText(const QJsonValue &json, const QString &path, const char *marker, const QByteArray &text)
{
    // The marker is searched for together with its quotes, so the text lands bare:
    // {"id":"@@number@@"} becomes {"id":3.5}, a number and not a string.
    QByteArray body = compact(replaced(json, stepsOf(path), QString::fromLatin1(marker)));
    return body.replace('"' + QByteArray(marker) + '"', text);
}

// The first string member of `json`, depth first; empty when it has none.
QString firstStringPath(const QJsonValue &json)
{
    QStringList paths;
    collectMembers(json, QString(), paths);
    for (const QString &path : paths) {
        if (valueAt(json, path).isString())
            return path;
    }
    return {};
}


QByteArray transportAnswer(const Case &c)
{
    // All sizes below count the bytes that are sent, so for a deflated case they are those of the
    // compressed body.
    const QByteArray body = c.wireBody();
    if (c.transport == Transport::ChunkedCutOff) {
        // Two chunks were promised (the halves); only the first comes, and no last chunk.
        const QByteArray half = body.left(body.size() / 2);
        // Chunk sizes are hexadecimal in HTTP: a 100 byte body has a half of 50 bytes, announced
        // as 32.
        return "HTTP/1.1 " + QByteArray::number(c.status) + " OK\r\nContent-Type: " + c.contentType
                + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + QByteArray::number(half.size(), 16)
                + "\r\n" + half + "\r\n";
    }
    // Content-Length states the full size even when less follows; that is how the client can tell
    // that a body was cut short.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(c.status) + " OK\r\nContent-Type: " + c.contentType
            + (c.contentEncoding.isEmpty() ? QByteArray() : "\r\nContent-Encoding: " + c.contentEncoding)
            + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    // CutOff and ResetDuringBody send the same bytes here; they differ in how serve() has the
    // connection end. ChunkedCutOff was answered above and is listed to keep the switch complete.
    switch (c.transport) {
    case Transport::Whole:
    case Transport::Trickle:
        return head + body;
    case Transport::CutOff:
    case Transport::ResetDuringBody:
    case Transport::ChunkedCutOff:
        return head + body.left(body.size() / 2);
    case Transport::ResetBeforeBody:
        return head;
    }
    return head;
}

} // namespace

QByteArray Case::wireBody() const
{
    // qCompress() puts the length first; what follows is the zlib stream "deflate" names.
    return contentEncoding == "deflate" ? body.mid(4) : body;
}

// qUncompress() needs the length prefix that wireBody() strips, so it is given the stored body.
QByteArray Case::plainBody() const
{
    return contentEncoding == "deflate" ? qUncompress(body) : body;
}

// The last part of the path, with its index if it has one: "items[0].id" gives "id", while
// "items[0]" stays whole.
QString Case::member() const
{
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot < 0 ? path : path.mid(dot + 1);
}

// A step that does not fit gives an undefined value instead of failing, because toObject() and
// toArray() return empty containers for other types. An empty path returns the document.
QJsonValue valueAt(const QJsonValue &json, const QString &path)
{
    QJsonValue value = json;
    for (const Step &step : stepsOf(path)) {
        if (const QString *name = std::get_if<QString>(&step))
            value = value.toObject().value(*name);
        else
            value = value.toArray().at(std::get<int>(step));
    }
    return value;
}

const QString &hugeString()
{
    // Built on first use and then shared, as filling ten million characters for each case would be
    // slow. The fixed seed gives the same text in each run. The size counts UTF-16 units; the
    // Persian letters take more than one byte in UTF-8, so the body is larger than 10 MiB.
    static const QString text = [] {
        // Varied enough that a compressed transfer stays within ordinary compression ratios.
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789 شبحدرپوسته\u200Cها");
        QRandomGenerator random(20261216);
        QString s;
        s.resize(10 * 1024 * 1024);
        for (qsizetype i = 0; i < s.size(); ++i)
            s[i] = letters.at(random.bounded(int(letters.size())));
        return s;
    }();
    return text;
}

// Matches "id" and names ending in "_id", so "items[0].user_id" counts while "ids" and "paid" do
// not.
bool isIdMember(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString name = dot < 0 ? path : path.mid(dot + 1);
    return name == QLatin1String("id") || name.endsWith(QLatin1String("_id"));
}

// Finds the literal through the change text that casesFor() composes, "id " and the literal, so
// both places must be reworded together. "id 1e3" gives 1000. No value means that the literal
// names no title, and also that the case is not an odd id at all.
std::optional<qint64> oddIdNames(const Case &c)
{
    for (const auto &[literal, id] : kOddIds) {
        if (c.change == QStringLiteral("id ") + QLatin1String(literal))
            return id;
    }
    return std::nullopt;
}

QList<Case> casesFor(const Sample &sample)
{
    QList<Case> cases;
    const QByteArray body = compact(sample.json);
    // Takes the status from the sample and leaves transport and encoding as Case sets them; cases
    // needing others change cases.last() right after the call, before another case is added.
    auto add = [&](Kind kind, const QString &path, const QString &change, const QByteArray &b,
                   const QByteArray &contentType = "application/json") {
        Case c;
        c.kind = kind;
        c.path = path;
        c.change = change;
        c.status = sample.status;
        c.body = b;
        c.contentType = contentType;
        cases.append(c);
    };

    add(Kind::Sample, {}, QStringLiteral("the sample"), body);

    QStringList paths;
    collectMembers(sample.json, QString(), paths);
    for (const QString &path : paths) {
        const QList<Step> steps = stepsOf(path);
        add(Kind::Absent, path, QStringLiteral("absent"), compact(replaced(sample.json, steps, QJsonValue::Undefined)));
        add(Kind::Null, path, QStringLiteral("null"), compact(replaced(sample.json, steps, QJsonValue::Null)));
        for (const auto &[name, value] : otherTypes(valueAt(sample.json, path)))
            add(Kind::WrongType, path, name, compact(replaced(sample.json, steps, value)));
        // Ids that the sample gives as strings are left out; the literals are meant for numeric
        // ones.
        if (isIdMember(path) && valueAt(sample.json, path).isDouble()) {
            // The literals go in as text because a QJsonValue would write its own spelling:
            // 9007199254740993.0 would lose the form that makes it a real.
            for (const auto &[literal, id] : kOddIds)
                add(Kind::OddId, path, QStringLiteral("id ") + QLatin1String(literal),
                    withText(sample.json, path, kNumberMarker, literal));
        }
    }

    add(Kind::NullDocument, {}, QStringLiteral("body null"), "null");
    add(Kind::OtherDocument, {}, sample.json.isArray() ? QStringLiteral("body an object") : QStringLiteral("body an array"),
        sample.json.isArray() ? "{}" : "[]");
    add(Kind::OtherDocument, {}, QStringLiteral("body a string"), "\"surprise\"");
    add(Kind::EmptyBody, {}, QStringLiteral("body empty"), "");
    // Half of an object or array lacks its closing bracket, so it cannot parse, yet it is
    // delivered as a complete HTTP answer, unlike the transfer cases further down.
    add(Kind::JsonCutOff, {}, QStringLiteral("JSON cut off midway"), body.left(body.size() / 2));

    const QString textPath = firstStringPath(sample.json);
    if (!textPath.isEmpty()) {
        // The bad bytes are put in after serialising, since a QString cannot carry them. The
        // quotes around the marker stay, so the JSON structure is intact and only the text is
        // broken.
        QByteArray bad = compact(replaced(sample.json, stepsOf(textPath), QString::fromLatin1(kBadUtf8Marker)));
        bad.replace(kBadUtf8Marker, "ok\xC3\x28 \xFF\xFE \xED\xA0\x80 \xF4\x90\x80\x80");
        add(Kind::InvalidUtf8, textPath, QStringLiteral("invalid UTF-8"), bad);
        add(Kind::InvalidUtf8, textPath, QStringLiteral("invalid UTF-8 declared UTF-8"), bad,
            "application/json; charset=utf-8");
    }
    add(Kind::UnknownCharset, {}, QStringLiteral("unknown charset"), body, "application/json; charset=x-hostile-8");
    add(Kind::WrongCharset, {}, QStringLiteral("UTF-8 declared windows-1256"), body, "application/json; charset=windows-1256");
    add(Kind::Utf16Charset, {}, QStringLiteral("UTF-8 declared UTF-16"), body, "application/json; charset=utf-16");

    if (!sample.hugeStringPath.isEmpty())
        add(Kind::HugeString, sample.hugeStringPath, QStringLiteral("10 MiB string"),
            compact(replaced(sample.json, stepsOf(sample.hugeStringPath), hugeString())));
    // A separate flag is needed because an empty hugeArrayPath is meaningful: the document itself
    // is the list. That list must have at least one element to copy.
    if (sample.hasHugeArray) {
        const QJsonValue list = valueAt(sample.json, sample.hugeArrayPath);
        QJsonArray many;
        for (int i = 0; i < 100'000; ++i)
            many.append(list.toArray().first());
        const QByteArray big = compact(replaced(sample.json, stepsOf(sample.hugeArrayPath), many));
        add(Kind::HugeArray, sample.hugeArrayPath, QStringLiteral("100,000 elements"), big);
        // The same list deflated: a repetitive body shrinks far more than most, as compression of
        // a real answer would.
        add(Kind::HugeArray, sample.hugeArrayPath, QStringLiteral("100,000 elements, deflated"), qCompress(big));
        cases.last().contentEncoding = "deflate";
    }

    // Qt's parser refuses more than 1024 levels; the client must fail as for any unreadable body.
    const QString deepPath = sample.hasHugeArray && !sample.hugeArrayPath.isEmpty() ? sample.hugeArrayPath
                                                                                    : sample.hugeStringPath;
    // With an empty path this would repeat the case below, which nests the whole body.
    if (!deepPath.isEmpty())
        add(Kind::DeepNesting, deepPath, QStringLiteral("10,000 nested arrays"),
            withText(sample.json, deepPath, kDeepMarker, deeplyNested()));
    add(Kind::DeepNesting, {}, QStringLiteral("body 10,000 nested arrays"), deeplyNested());

    // These cases hold the complete body; transportAnswer() does the cutting when the case is
    // served.
    for (const auto &[transport, name] : { std::pair { Transport::CutOff, "transfer cut off midway" },
                                           std::pair { Transport::ChunkedCutOff, "chunked transfer cut off midway" },
                                           std::pair { Transport::ResetBeforeBody, "reset before the body" },
                                           std::pair { Transport::ResetDuringBody, "reset during the body" },
                                           std::pair { Transport::Trickle, "one byte a second" } }) {
        add(Kind::Transport, {}, QString::fromLatin1(name), body);
        cases.last().transport = transport;
    }
    return cases;
}

// The ratio is a whole-number division, so it has to reach 41: 12,000,000 bytes sent as 290,000
// give 41 and are refused, sent as 295,000 they give 40 and pass. A plain size of exactly 10 MiB
// passes too.
bool refusedAsBomb(const Case &c)
{
    const qsizetype plain = c.plainBody().size();
    return c.contentEncoding == "deflate" && plain > 10 * 1024 * 1024 && plain / c.wireBody().size() > 40;
}

void addRows(const Sample &sample)
{
    addRows(nullptr, { { QString(), sample } });
}

void addRows(const char *variantColumn, const QList<std::pair<QString, Sample>> &samples,
             const std::function<bool(const Case &)> &keep)
{
    // Qt Test matches values to columns by position and type, so the order here must be that of
    // the << chain below, with the variant first.
    if (variantColumn)
        QTest::addColumn<QString>(variantColumn);
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Transport>("transport");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("contentEncoding");
    QTest::addColumn<QByteArray>("body");
    for (const auto &[variant, sample] : samples) {
        for (const Case &c : casesFor(sample)) {
            // An empty function keeps all cases.
            if (keep && !keep(c))
                continue;
            // Path and change together tell the rows of one sample apart, as in "items[0].id
            // absent"; the variant in front does so between samples.
            QString name = c.path.isEmpty() ? c.change : c.path + u' ' + c.change;
            if (variantColumn)
                name = variant + u' ' + name;
            QTestData &row = QTest::newRow(qPrintable(name));
            if (variantColumn)
                row << variant;
            row << c.kind << c.transport << c.path << c.change << c.status << c.contentType << c.contentEncoding
                << c.body;
        }
    }
}

// Does what QFETCH does, but fills a Case. It works only inside a test function whose data came
// from addRows(), and names and types must agree with the columns there. A variant column is not
// part of Case, so the test fetches it itself.
Case fetchCase()
{
    Case c;
    c.kind = *static_cast<Kind *>(QTest::qData("kind", qMetaTypeId<Kind>()));
    c.transport = *static_cast<Transport *>(QTest::qData("transport", qMetaTypeId<Transport>()));
    c.path = *static_cast<QString *>(QTest::qData("path", qMetaTypeId<QString>()));
    c.change = *static_cast<QString *>(QTest::qData("change", qMetaTypeId<QString>()));
    c.status = *static_cast<int *>(QTest::qData("status", qMetaTypeId<int>()));
    c.contentType = *static_cast<QByteArray *>(QTest::qData("contentType", qMetaTypeId<QByteArray>()));
    c.contentEncoding = *static_cast<QByteArray *>(QTest::qData("contentEncoding", qMetaTypeId<QByteArray>()));
    c.body = *static_cast<QByteArray *>(QTest::qData("body", qMetaTypeId<QByteArray>()));
    return c;
}

// Calls pointAt once with the address of whichever server answers. The result is null when the
// shared test server does; otherwise the caller owns the raw server and must keep it while the
// client is still to be answered.
std::unique_ptr<RawHttpServer> serve(const Case &c, TestHttpServer &server, const QByteArray &method,
                                     const QByteArray &path, const std::function<void(const QString &)> &pointAt)
{
    // Big and pre-compressed bodies come from the raw server: the test server would compress
    // megabytes anew for every case, which takes it seconds.
    const bool viaRaw = c.transport != Transport::Whole || c.body.size() > 1024 * 1024 || !c.contentEncoding.isEmpty();
    if (!viaRaw) {
        TestHttpServer::Reply reply;
        reply.status = c.status;
        reply.contentType = c.contentType;
        reply.body = c.body;
        server.reply(method, path, reply);
        pointAt(server.baseUrl());
        return nullptr;
    }
    // Only the reset cases end the connection abruptly; the others, cut off or complete, close it
    // in the normal way.
    const bool reset = c.transport == Transport::ResetBeforeBody || c.transport == Transport::ResetDuringBody;
    auto raw = std::make_unique<RawHttpServer>(transportAnswer(c), reset ? RawHttpServer::Ending::Reset
                                                                         : RawHttpServer::Ending::Close,
                                               c.transport == Transport::Trickle ? 1000 : 0);
    pointAt(raw->baseUrl());
    return raw;
}

// Waits for the first byte only: at one byte a second, an answer of 200 bytes would take over
// three minutes.
bool waitForTrickle(RawHttpServer &raw)
{
    return raw.waitForBytesSent(1);
}

// A zero timer fires only when events are processed, so a true result shows that the loop still
// turns. The wait gives up after two seconds and returns false.
bool eventLoopRuns()
{
    bool fired = false;
    QTimer::singleShot(0, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, 2000);
}

}
