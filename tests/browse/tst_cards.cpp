/*
 * Feeds small JSON objects, titles and addresses to the card-reading code and compares the results
 * with tables of expected values. Most slots come in pairs: the one ending in "_data" fills rows,
 * and Qt Test runs its partner once for each row, which fetches the columns by name and type. Two
 * readers are contrasted: AnimeCard takes whatever types the server sent, while AnimeSummary
 * refuses wrong ones with a decoding failure. The poster access case alone uses a network, with
 * its own local server and temporary directory, so no state passes between rows.
 */
#include "TestSupport.h"
#include "api/AnimeCard.h"
#include "api/AnimeSummary.h"
#include "api/JsonText.h"
#include "api/PosterCache.h"
#include "browse/HomePageModel.h"
#include "browse/HomeRows.h"
#include "ui/PictureUrl.h"
#include "ui/TitleAlignment.h"

#include "TestHttpServer.h"

#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using TestSupport::j;

namespace {

QJsonObject object(const QByteArray &json)
{
    // Text that is not a JSON object gives an empty object here, so a mistyped row would behave
    // like "{}" instead of reporting a parse error.
    return QJsonDocument::fromJson(json).object();
}
}

// The rules every poster card follows: which side a title sits on, what the rating line says,
// how a search result is read, and which catalogue path a section title names.
class TestCards : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin one rule: a single ASCII letter anywhere puts the title on the left, any other
    // non-empty title goes right, and an empty one has a side value of its own.
    void titleAlignment_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("horizontal");
        // Start is a separate side, yet its horizontal flag is the same as that of Right, which is
        // why both results are compared.
        QTest::newRow("empty takes the start") << "" << int(TitleAlignment::Start) << int(Qt::AlignRight);
        QTest::newRow("Persian only") << "شبح در پوسته" << int(TitleAlignment::Right) << int(Qt::AlignRight);
        QTest::newRow("Persian with one Latin word") << "شبح در پوسته Ghost" << int(TitleAlignment::Left)
                                                     << int(Qt::AlignLeft);
        QTest::newRow("Latin only") << "Crimson Horizon" << int(TitleAlignment::Left) << int(Qt::AlignLeft);
        QTest::newRow("one lower-case letter") << "۲۰۲۱ x" << int(TitleAlignment::Left) << int(Qt::AlignLeft);
        QTest::newRow("digits only") << "2021" << int(TitleAlignment::Right) << int(Qt::AlignRight);
        QTest::newRow("Persian digits") << "۱۹۸۴" << int(TitleAlignment::Right) << int(Qt::AlignRight);
        QTest::newRow("punctuation only") << "!?-" << int(TitleAlignment::Right) << int(Qt::AlignRight);
        // This goes left because of its plain n, c and d, not its accented letters; the next row
        // has accented letters alone and goes right.
        QTest::newRow("letters beyond ASCII") << "Ünïcödé" << int(TitleAlignment::Left) << int(Qt::AlignLeft);
        QTest::newRow("accented letters only") << "éàü" << int(TitleAlignment::Right) << int(Qt::AlignRight);
    }
    void titleAlignment()
    {
        QFETCH(QString, title);
        QFETCH(int, side);
        QFETCH(int, horizontal);
        QCOMPARE(int(TitleAlignment::of(title)), side);
        QCOMPARE(TitleAlignment::horizontal(title), horizontal);
    }

    // A card's rating and year in the JSON text form the server wrote them in.
    void ratingLineOfTheCard_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("line");
        QTest::newRow("real rating, text year") << QByteArray(j("{'mal_rating':7.9,'release_year':'2021'}"))
                                                << "IMDB: 7.9 | 2021";
        // The card keeps the number as JSON gives it, so 8 stays "8". The typed record further
        // down prints the same input as "8.0".
        QTest::newRow("whole rating without a point") << QByteArray(j("{'mal_rating':8,'release_year':'2019'}"))
                                                      << "IMDB: 8 | 2019";
        QTest::newRow("both absent") << QByteArray("{}") << "IMDB: N/A | ????";
        QTest::newRow("both null") << QByteArray(j("{'mal_rating':null,'release_year':null}")) << "IMDB: N/A | ????";
        QTest::newRow("year as a number") << QByteArray(j("{'mal_rating':6.25,'release_year':2004}"))
                                          << "IMDB: 6.25 | 2004";
        // Text is accepted as a rating here, whereas AnimeSummary::fromJson refuses it.
        QTest::newRow("rating as text") << QByteArray(j("{'mal_rating':'9.1'}")) << "IMDB: 9.1 | ????";
        QTest::newRow("empty year text") << QByteArray(j("{'mal_rating':5.5,'release_year':''}")) << "IMDB: 5.5 | ";
    }
    void ratingLineOfTheCard()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, line);
        QCOMPARE(AnimeCard::read(object(json)).ratingLine(), line);
    }

    // Real-number form: the shortest text that reads back as the number, a whole one with ".0".
    void realNumberForm_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 8.0 << "8.0";
        QTest::newRow("fraction") << 7.9 << "7.9";
        QTest::newRow("zero") << 0.0 << "0.0";
        // -0.0 and 0.0 compare equal as numbers, so the sign can only be checked in the text.
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("negative whole") << -3.0 << "-3.0";
        QTest::newRow("shortest of a binary fraction") << 0.1 << "0.1";
        // A form with an exponent gets no ".0", although the number is whole.
        QTest::newRow("large whole") << 1e21 << "1e+21";
        // The exponent is written with at least two digits, hence "e-07" and not "e-7".
        QTest::newRow("small") << 1.5e-7 << "1.5e-07";
    }
    void realNumberForm()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(JsonText::realNumber(value), text);
    }

    // The JSON reader makes 8.0 the integer 8; the members shown as written keep a whole real
    // literal as the text of its real-number form, and nothing else changes.
    void wholeRealsAsText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected"); // empty: nothing to change
        QTest::newRow("point zero") << j("{'mal_rating':8.0}") << j("{'mal_rating':'8.0'}");
        QTest::newRow("several zeros") << j("{'mal_rating':8.000}") << j("{'mal_rating':'8.0'}");
        // An exponent alone makes a literal real, even without a point.
        QTest::newRow("exponent") << j("{'mal_rating':8e0}") << j("{'mal_rating':'8.0'}");
        // The value decides, not the spelling: 80E-1 is 80 / 10 = 8, a whole number, so it becomes
        // '8.0'.
        QTest::newRow("upper-case negative exponent") << j("{'mal_rating':80E-1}") << j("{'mal_rating':'8.0'}");
        QTest::newRow("negative zero") << j("{'mal_rating':-0.0}") << j("{'mal_rating':'-0.0'}");
        QTest::newRow("year") << j("{'release_year':2021.0}") << j("{'release_year':'2021.0'}");
        // Only the literal is replaced. The spaces and the line break around it, and the integer
        // id, come through byte for byte.
        QTest::newRow("spaces kept") << j("{ 'mal_rating' :\n 9.0 , 'id' : 1 }") << j("{ 'mal_rating' :\n '9.0' , 'id' : 1 }");
        // Members are found at any depth, and each is judged by itself: 7.0 and 6.0 change while
        // the 7.5 between them stays a number.
        QTest::newRow("in every result")
            << j("{'results':[{'id':1,'mal_rating':7.0},{'id':2,'mal_rating':7.5},{'id':3,'mal_rating':6.0}]}")
            << j("{'results':[{'id':1,'mal_rating':'7.0'},{'id':2,'mal_rating':7.5},{'id':3,'mal_rating':'6.0'}]}");
        QTest::newRow("escaped member name") << j("{'mal\\u005frating':5.0}") << j("{'mal\\u005frating':'5.0'}");
        // Without a point or exponent the literal is already read as the integer it was written
        // as, so there is nothing to preserve.
        QTest::newRow("integer literal") << j("{'mal_rating':8,'release_year':2021}") << QByteArray();
        QTest::newRow("fraction") << j("{'mal_rating':7.9}") << QByteArray();
        // The test for a whole number must not go through a 64-bit integer, which cannot hold
        // 1e300.
        QTest::newRow("whole real beyond 64 bits") << j("{'mal_rating':1e300}") << j("{'mal_rating':'1e+300'}");
        // Names must match in full: "rating" and "mal" are parts of a listed name and do not
        // count.
        QTest::newRow("other members") << j("{'id':8.0,'rating':8.0,'x':{'mal':8.0}}") << QByteArray();
        // The escaped quotes belong to the title's text, so what looks like a member inside it
        // must not be taken for one.
        QTest::newRow("inside a string") << j("{'title':'\\'mal_rating\\':8.0','mal_rating':'8.0'}") << QByteArray();
        // A listed name standing as a value must not mark the next number, here 1.0, for
        // rewriting.
        QTest::newRow("name as a value") << j("{'a':'mal_rating','b':[1.0]}") << QByteArray();
        // Only a number that is the member's direct value counts, not one inside an array it
        // holds.
        QTest::newRow("inside an array value") << j("{'mal_rating':[8.0]}") << QByteArray();
        // Once the nested object closes, the earlier name must no longer apply: 2.0 belongs to
        // "b".
        QTest::newRow("after a nested object") << j("{'mal_rating':{'a':1},'b':2.0}") << QByteArray();
        QTest::newRow("already text") << j("{'mal_rating':'8.0'}") << QByteArray();
    }
    void wholeRealsAsText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        const QStringList members = { QStringLiteral("mal_rating"), QStringLiteral("release_year") };
        const std::optional<QByteArray> rewritten = JsonText::wholeRealsAsText(json, members);
        // An empty expectation stands for no result at all, so returning an unchanged copy of the
        // input would fail here.
        QCOMPARE(rewritten.has_value(), !expected.isEmpty());
        if (rewritten)
            QCOMPARE(*rewritten, expected);
    }

    // An id written as a real from 2^53 up would be read as a neighbouring integer; it becomes
    // text, and nothing else changes.
    void inexactIdsAsText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("expected"); // empty: nothing to change
        // From 2^53 = 9007199254740992 doubles are 2 apart, so ...993.0 has no double of its own
        // and would be read as ...992, another title's id.
        QTest::newRow("2^53 + 1 with a fraction") << j("{'id':9007199254740993.0}") << j("{'id':'9007199254740993.0'}");
        QTest::newRow("with an exponent") << j("{'final_id':9.007199254740993e15}") << j("{'final_id':'9.007199254740993e15'}");
        QTest::newRow("negative") << j("{'anime_id':-9007199254740993.0}") << j("{'anime_id':'-9007199254740993.0'}");
        // This value is exact as a double, but ...993.0 rounds to the same double, so the limit
        // itself has to count as inexact.
        QTest::newRow("2^53 itself as a real") << j("{'id':9007199254740992.0}") << j("{'id':'9007199254740992.0'}");
        // The literal is quoted as written, '1e300'; wholeRealsAsText would give '1e+300' for the
        // same number.
        QTest::newRow("beyond 64 bits") << j("{'videos_id':1e300}") << j("{'videos_id':'1e300'}");
        QTest::newRow("spaces kept, every entry")
            << j("[{'id' : 2e16 ,'title':'a'},{'id':5},{'id':3E16}]")
            << j("[{'id' : '2e16' ,'title':'a'},{'id':5},{'id':'3E16'}]");
        QTest::newRow("escaped member name") << j("{'\\u0069d':1e17}") << j("{'\\u0069d':'1e17'}");
        // An integer literal that fits 64 bits is read exactly, without passing through a double.
        QTest::newRow("integer literal beyond 2^53") << j("{'id':9007199254740993}") << QByteArray();
        // Below the limit a whole real converts exactly: 2.5e3 is simply 2500.
        QTest::newRow("whole real below 2^53") << j("{'id':9007199254740991.0,'anime_id':2.5e3}") << QByteArray();
        QTest::newRow("fraction below 2^53") << j("{'id':3.5}") << QByteArray();
        // The names changed in the rows above are "id" itself or end in "_id". These only contain
        // the letters, as in "paid" and "id_card", or belong to another member.
        QTest::newRow("other members") << j("{'ids':1e17,'paid':1e17,'id_card':1e17,'x':{'rating':1e17}}") << QByteArray();
        QTest::newRow("inside an array value") << j("{'id':[1e17]}") << QByteArray();
        QTest::newRow("name as a value") << j("{'a':'id','b':[1e17]}") << QByteArray();
        QTest::newRow("inside a string") << j("{'title':'\\'id\\':1e17','id':'1e17'}") << QByteArray();
        QTest::newRow("already text") << j("{'id':'9007199254740993.0'}") << QByteArray();
    }
    void inexactIdsAsText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, expected);
        const std::optional<QByteArray> rewritten = AnimeSummary::inexactIdsAsText(json);
        QCOMPARE(rewritten.has_value(), !expected.isEmpty());
        if (rewritten) {
            QCOMPARE(*rewritten, expected);
            QVERIFY(!QJsonDocument::fromJson(expected).isNull()); // still JSON
        }
    }

    // The typed record of the search screen: the rating in real-number form.
    void typedRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("line");
        QTest::newRow("complete")
            << QByteArray(j("{'id':12,'title':'A','poster_url':'https://p/1.png','mal_rating':7.9,'release_year':'2021','air_status':'finished','post_type':'tv','display_type':'TV'}"))
            << true << "IMDB: 7.9 | 2021";
        // The typed rating is a real number, so an integer 8 in the JSON prints with its point.
        QTest::newRow("whole rating keeps its point") << QByteArray(j("{'id':1,'mal_rating':8}")) << true
                                                      << "IMDB: 8.0 | ????";
        QTest::newRow("nothing but an id") << QByteArray(j("{'id':1}")) << true << "IMDB: N/A | ????";
        QTest::newRow("nulls where allowed")
            << QByteArray(j("{'id':1,'mal_rating':null,'release_year':null,'air_status':null}")) << true
            << "IMDB: N/A | ????";
        // Stricter than the card, which shows a numeric year: here one wrong type rejects the
        // whole record.
        QTest::newRow("year as a number") << QByteArray(j("{'id':1,'release_year':2004}")) << false << "";
        QTest::newRow("real id") << QByteArray(j("{'id':1.5}")) << false << "";
        QTest::newRow("id as text") << QByteArray(j("{'id':'3'}")) << false << "";
        QTest::newRow("null title") << QByteArray(j("{'id':1,'title':null}")) << true << "IMDB: N/A | ????";
        QTest::newRow("title as a number") << QByteArray(j("{'id':1,'title':3}")) << false << "";
        QTest::newRow("type as a boolean") << QByteArray(j("{'id':1,'post_type':true}")) << false << "";
        QTest::newRow("rating as text") << QByteArray(j("{'id':1,'mal_rating':'7'}")) << false << "";
        QTest::newRow("poster as a number") << QByteArray(j("{'id':1,'poster_url':5}")) << false << "";
        QTest::newRow("air status as a number") << QByteArray(j("{'id':1,'air_status':2}")) << false << "";
    }
    void typedRecord()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QFETCH(QString, line);
        const Result<AnimeSummary> summary = AnimeSummary::fromJson(object(json));
        QCOMPARE(summary.ok(), accepted);
        // value() is read only on success and failure() only on refusal; the refusal must be of
        // the decoding kind, not just any failure.
        if (accepted)
            QCOMPARE(summary.value().ratingLine(), line);
        else
            QCOMPARE(summary.failure().kind(), Failure::Kind::Decoding);
    }

    // A member sent as null is read as if it were absent: the record's default.
    void typedRecordNullIsAbsent_data()
    {
        QTest::addColumn<QString>("member");
        // One row for each member, so a null that is refused is reported under the member's name.
        for (const char *member : { "id", "title", "poster_url", "mal_rating", "release_year", "air_status", "post_type",
                                    "display_type" })
            QTest::newRow(member) << QString::fromLatin1(member);
    }
    void typedRecordNullIsAbsent()
    {
        QFETCH(QString, member);
        const Result<AnimeSummary> summary = AnimeSummary::fromJson(QJsonObject { { member, QJsonValue::Null } });
        // The conditional keeps failure() from being called on a successful result while the
        // message is built.
        QVERIFY2(summary.ok(), summary.ok() ? "" : qPrintable(summary.failure().textForm()));
        // Comparing the whole record also shows that a null in one member leaves the others at
        // their defaults.
        QCOMPARE(summary.value(), AnimeSummary {});
    }

    void typedRecordDefaults()
    {
        const Result<AnimeSummary> summary = AnimeSummary::fromJson(QJsonObject {});
        QVERIFY(summary.ok());
        QCOMPARE(summary.value(), AnimeSummary {});
        // A bare number is refused and not treated as an object with every member absent.
        QVERIFY(!AnimeSummary::fromJson(QJsonValue(3)).ok());
    }

    // What a poster box loads for the catalogue's URL: a web address as it is; anything else
    // nothing, so that it shows its placeholder.
    void pictureUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("https") << "https://posters.example.com/1.png" << true;
        QTest::newRow("http on this computer") << "http://127.0.0.1:8787/posters/1.png" << true;
        // QUrl lower-cases the scheme and host when it parses, so this spelling must pass as well.
        QTest::newRow("upper-case scheme and host") << "HTTPS://Posters.Example.COM/1.png" << true;
        QTest::newRow("port, query and fragment") << "https://p.example:8443/a%20b.png?size=2#x" << true;
        QTest::newRow("user information") << "https://reader@p.example/1.png" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("file on another machine") << "file://fileserver/share/poster.png" << false;
        QTest::newRow("file on this machine by name") << "file://localhost/etc/passwd" << false;
        QTest::newRow("Windows share path") << "\\\\fileserver\\share\\poster.png" << false;
        // Read as a URL, the drive letter is a scheme named "c", so checking merely that a scheme
        // exists would let it through.
        QTest::newRow("Windows drive") << "C:/Users/reader/poster.png" << false;
        QTest::newRow("qrc") << "qrc:/Zorvane/HomePage.qml" << false;
        QTest::newRow("resource path") << ":/assets/poster.png" << false;
        QTest::newRow("relative path") << "posters/1.png" << false;
        QTest::newRow("path from the root") << "/posters/1.png" << false;
        // Such an address takes its scheme from a base address, and there is none here.
        QTest::newRow("host without a scheme") << "//posters.example.com/1.png" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("image provider") << "image://provider/1" << false;
        QTest::newRow("ftp") << "ftp://posters.example.com/1.png" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        // The scheme is right but the host is empty, so a scheme check alone is not enough.
        QTest::newRow("http without a host") << "http:///etc/passwd" << false;
        QTest::newRow("http with only a path") << "http:posters/1.png" << false;
        // The scheme has to equal a web scheme; comparing only its first letters would accept this
        // one.
        QTest::newRow("web scheme look-alike") << "https-file://p.example/1.png" << false;
    }
    void pictureUrl()
    {
        QFETCH(QString, text);
        QFETCH(bool, loaded);
        const QUrl url = PictureUrl::of(text);
        // An accepted address must come back as QUrl parses the text, with port, query, fragment
        // and user information intact.
        QCOMPARE(url, loaded ? QUrl(text) : QUrl());
        // A refused text must give an empty URL, not merely an invalid one.
        QCOMPARE(url.isEmpty(), !loaded);
    }

    // The pictures' network access reads web addresses only; a file, data or resource URL that
    // reaches it anyway fails with nothing read.
    void posterAccessReadsOnlyWebAddresses_data()
    {
        QTest::addColumn<QString>("url"); // %1: a local PNG file's path, %2: the local server
        QTest::addColumn<bool>("read");
        QTest::newRow("http") << "%2/posters/1.png" << true;
        QTest::newRow("file") << "file://%1" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("qrc") << "qrc:/assets/fonts/vazirmatn/Vazirmatn-Regular.ttf" << false;
    }
    void posterAccessReadsOnlyWebAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, read);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The same bytes go into the local file and the server's reply, so the file row fails
        // because of its scheme and not because the file is missing or empty.
        const QByteArray png = QByteArray::fromBase64(
                "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==");
        const QString file = dir.filePath(QStringLiteral("poster.png"));
        QFile out(file);
        // The length check catches a short write, and closing the file below puts the bytes on
        // disk before they are asked for.
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(png) == png.size());
        out.close();
        TestHttpServer server;
        TestHttpServer::Reply picture = TestHttpServer::Reply::json(200, png);
        // The JSON helper is used only to fill in the status and body; the type is then changed to
        // that of a picture.
        picture.contentType = "image/png";
        server.reply("GET", "/posters/1.png", picture);

        // The cache has a directory of its own inside the temporary one, so each row starts with
        // nothing cached.
        PosterCache cache(dir.filePath(QStringLiteral("cache")));
        // Created without a parent, the manager belongs to this pointer alone. Being declared
        // after the cache and the server, it is destroyed before them.
        std::unique_ptr<QNetworkAccessManager> access(cache.create(nullptr));
        // Plain replacement leaves a row without a marker, such as the data one, unchanged.
        const QUrl target(QString(url).replace(QLatin1String("%1"), file).replace(QLatin1String("%2"), server.baseUrl()));
        QNetworkReply *reply = access->get(QNetworkRequest(target));
        // The spy is connected before the event loop runs again, so a finish delivered by the loop
        // is not missed.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(10000));
        QCOMPARE(reply->error() == QNetworkReply::NoError, read);
        // A refused request must also deliver no bytes; checking the error alone would miss
        // content handed over with it.
        QCOMPARE(reply->readAll(), read ? png : QByteArray());
        reply->deleteLater();
    }

    // What a heart marks: the id a card opens, or a slide's "final_id" when the object has no id
    // at all; an id of the wrong type marks nothing rather than the slide's.
    void markedId_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("marked"); // 0: nothing
        QTest::newRow("card") << QByteArray(j("{'id':3}")) << qint64(3);
        QTest::newRow("slide") << QByteArray(j("{'final_id':4}")) << qint64(4);
        QTest::newRow("both") << QByteArray(j("{'id':3,'final_id':4}")) << qint64(3);
        // A null id counts as no id, so the slide's id is used.
        QTest::newRow("id null") << QByteArray(j("{'id':null,'final_id':4}")) << qint64(4);
        // An id that is present but of the wrong type blocks the fallback: marking 4 would mark a
        // title other than the one the card names.
        QTest::newRow("id as text") << QByteArray(j("{'id':'3','final_id':4}")) << qint64(0);
        QTest::newRow("neither") << QByteArray("{}") << qint64(0);
    }
    void markedId()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, marked);
        const AnimeCard card = AnimeCard::read(object(json));
        // The column cannot hold "no value", so 0 is turned into an empty optional; a row
        // therefore cannot expect a real id of 0.
        QCOMPARE(card.markedId, marked ? std::optional<qint64>(marked) : std::nullopt);
    }

    // What a home card shows and whether it can be opened, from the title's object.
    void homeCard_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("openable");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("posterUrl");
        QTest::newRow("complete") << QByteArray(j("{'id':7,'title':'Crimson','poster_url':'https://p/7.png'}"))
                                  << true << "Crimson" << "https://p/7.png";
        QTest::newRow("poster absent") << QByteArray(j("{'id':7,'title':'T'}")) << true << "T" << "";
        QTest::newRow("poster null") << QByteArray(j("{'id':7,'poster_url':null}")) << true << "" << "";
        QTest::newRow("poster empty") << QByteArray(j("{'id':7,'poster_url':''}")) << true << "" << "";
        // A poster of the wrong type counts as none, and the card can still be opened.
        QTest::newRow("poster not text") << QByteArray(j("{'id':7,'poster_url':12}")) << true << "" << "";
        QTest::newRow("title null") << QByteArray(j("{'id':7,'title':null}")) << true << "" << "";
        // Without a usable id the card still shows its title; only opening is ruled out.
        QTest::newRow("no id") << QByteArray(j("{'title':'T'}")) << false << "T" << "";
        QTest::newRow("real id") << QByteArray(j("{'id':7.5,'title':'T'}")) << false << "T" << "";
        QTest::newRow("id as text") << QByteArray(j("{'id':'7','title':'T'}")) << false << "T" << "";
    }
    void homeCard()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, openable);
        QFETCH(QString, title);
        QFETCH(QString, posterUrl);
        // Section 2 and index 5 differ, so exchanging the two would be noticed below.
        const QVariantMap card = HomeRows::card(AnimeCard::read(object(json)), 2, 5);
        QCOMPARE(card.value("openable").toBool(), openable);
        QCOMPARE(card.value("title").toString(), title);
        QCOMPARE(card.value("posterUrl").toString(), posterUrl);
        QCOMPARE(card.value("section").toInt(), 2);
        QCOMPARE(card.value("index").toInt(), 5);
        QCOMPARE(card.value("titleAlignment").toInt(), TitleAlignment::horizontal(title));
        // Every openable row uses id 7. For the others nothing is claimed about "animeId".
        if (openable)
            QCOMPARE(card.value("animeId").toLongLong(), 7);
    }

    void categoryPath_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("path"); // "" for none
        QTest::newRow("latest") << "جدیدترین انیمه‌ها" << "/archive/latest";
        QTest::newRow("top rated") << "برترین انیمه‌ها" << "/archive/top-rated";
        QTest::newRow("action") << "انیمه‌های اکشن" << "/genre/action";
        QTest::newRow("comedy") << "کمدی" << "/genre/comedy";
        QTest::newRow("fantasy") << "دنیای فانتزی" << "/genre/fantasy";
        // The title holds both the top-rated and the action keyword. The order of the keyword
        // table decides, so the archive path is chosen over the genre.
        QTest::newRow("the earlier row wins") << "برترین انیمه‌های اکشن" << "/archive/top-rated";
        // Here the action keyword comes first in the title and the result is still top-rated:
        // position in the text does not count.
        QTest::newRow("earlier row wins wherever it stands") << "اکشن‌های برترین" << "/archive/top-rated";
        QTest::newRow("latest before all") << "جدیدترین فانتزی و کمدی" << "/archive/latest";
        QTest::newRow("no keyword") << "پیشنهاد ما" << "";
        QTest::newRow("empty") << "" << "";
        // A keyword is found anywhere in the title, even among Latin words and digits.
        QTest::newRow("keyword inside a longer title") << "Best of اکشن 2024" << "/genre/action";
    }
    void categoryPath()
    {
        QFETCH(QString, title);
        QFETCH(QString, path);
        // No path and an empty path look alike here, since both compare equal to "".
        QCOMPARE(HomePageModel::categoryPath(title).value_or(QString()), path);
    }
};

// No window is shown, so a core application is enough; it still supplies the event loop the
// network case waits on.
QTEST_GUILESS_MAIN(TestCards)
#include "tst_cards.moc"
