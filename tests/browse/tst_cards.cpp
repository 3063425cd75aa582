#include "api/AnimeSummary.h"
#include "browse/HomePageModel.h"
#include "browse/HomeRows.h"
#include "ui/TitleAlignment.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// JSON written with single quotes, to keep the tables readable.
QByteArray j(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}
QJsonObject object(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}
}

// The rules every poster card follows: which side a title sits on, what the rating line says,
// how a search result is read, and which catalogue path a section title names.
class TestCards : public QObject
{
    Q_OBJECT

private slots:
    void titleAlignment_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("horizontal");
        QTest::newRow("empty takes the start") << "" << int(TitleAlignment::Start) << int(Qt::AlignRight);
        QTest::newRow("Persian only") << "شبح در پوسته" << int(TitleAlignment::Right) << int(Qt::AlignRight);
        QTest::newRow("Persian with one Latin word") << "شبح در پوسته Ghost" << int(TitleAlignment::Left)
                                                     << int(Qt::AlignLeft);
        QTest::newRow("Latin only") << "Crimson Horizon" << int(TitleAlignment::Left) << int(Qt::AlignLeft);
        QTest::newRow("one lower-case letter") << "۲۰۲۱ x" << int(TitleAlignment::Left) << int(Qt::AlignLeft);
        QTest::newRow("digits only") << "2021" << int(TitleAlignment::Right) << int(Qt::AlignRight);
        QTest::newRow("Persian digits") << "۱۹۸۴" << int(TitleAlignment::Right) << int(Qt::AlignRight);
        QTest::newRow("punctuation only") << "!?-" << int(TitleAlignment::Right) << int(Qt::AlignRight);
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

    // The JSON object as it came: rating and year in their JSON text form.
    void ratingLineOfTheObject_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("line");
        QTest::newRow("real rating, text year") << QByteArray(j("{'mal_rating':7.9,'release_year':'2021'}"))
                                                << "IMDB: 7.9 | 2021";
        QTest::newRow("whole rating without a point") << QByteArray(j("{'mal_rating':8,'release_year':'2019'}"))
                                                      << "IMDB: 8 | 2019";
        QTest::newRow("both absent") << QByteArray("{}") << "IMDB: N/A | ????";
        QTest::newRow("both null") << QByteArray(j("{'mal_rating':null,'release_year':null}")) << "IMDB: N/A | ????";
        QTest::newRow("year as a number") << QByteArray(j("{'mal_rating':6.25,'release_year':2004}"))
                                          << "IMDB: 6.25 | 2004";
        QTest::newRow("rating as text") << QByteArray(j("{'mal_rating':'9.1'}")) << "IMDB: 9.1 | ????";
        QTest::newRow("empty year text") << QByteArray(j("{'mal_rating':5.5,'release_year':''}")) << "IMDB: 5.5 | ";
    }
    void ratingLineOfTheObject()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, line);
        QCOMPARE(AnimeSummary::ratingLine(object(json)), line);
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
        QTest::newRow("whole rating keeps its point") << QByteArray(j("{'id':1,'mal_rating':8}")) << true
                                                      << "IMDB: 8.0 | ????";
        QTest::newRow("nothing but an id") << QByteArray(j("{'id':1}")) << true << "IMDB: N/A | ????";
        QTest::newRow("nulls where allowed")
            << QByteArray(j("{'id':1,'mal_rating':null,'release_year':null,'air_status':null}")) << true
            << "IMDB: N/A | ????";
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
        if (accepted)
            QCOMPARE(summary.value().ratingLine(), line);
        else
            QCOMPARE(summary.failure().kind(), Failure::Kind::Decoding);
    }

    // A member sent as null is read as if it were absent: the record's default.
    void typedRecordNullIsAbsent_data()
    {
        QTest::addColumn<QString>("member");
        for (const char *member : { "id", "title", "poster_url", "mal_rating", "release_year", "air_status", "post_type",
                                    "display_type" })
            QTest::newRow(member) << QString::fromLatin1(member);
    }
    void typedRecordNullIsAbsent()
    {
        QFETCH(QString, member);
        const Result<AnimeSummary> summary = AnimeSummary::fromJson(QJsonObject { { member, QJsonValue::Null } });
        QVERIFY2(summary.ok(), summary.ok() ? "" : qPrintable(summary.failure().textForm()));
        QCOMPARE(summary.value(), AnimeSummary {});
    }

    void typedRecordDefaults()
    {
        const Result<AnimeSummary> summary = AnimeSummary::fromJson(QJsonObject {});
        QVERIFY(summary.ok());
        QCOMPARE(summary.value(), AnimeSummary {});
        QVERIFY(!AnimeSummary::fromJson(QJsonValue(3)).ok());
    }

    // What a home card shows and whether it can be opened, from its JSON object.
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
        QTest::newRow("poster not text") << QByteArray(j("{'id':7,'poster_url':12}")) << true << "" << "";
        QTest::newRow("title null") << QByteArray(j("{'id':7,'title':null}")) << true << "" << "";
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
        const QVariantMap card = HomeRows::card(object(json), 2, 5);
        QCOMPARE(card.value("openable").toBool(), openable);
        QCOMPARE(card.value("title").toString(), title);
        QCOMPARE(card.value("posterUrl").toString(), posterUrl);
        QCOMPARE(card.value("section").toInt(), 2);
        QCOMPARE(card.value("index").toInt(), 5);
        QCOMPARE(card.value("titleAlignment").toInt(), TitleAlignment::horizontal(title));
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
        QTest::newRow("the earlier row wins") << "برترین انیمه‌های اکشن" << "/archive/top-rated";
        QTest::newRow("earlier row wins wherever it stands") << "اکشن‌های برترین" << "/archive/top-rated";
        QTest::newRow("latest before all") << "جدیدترین فانتزی و کمدی" << "/archive/latest";
        QTest::newRow("no keyword") << "پیشنهاد ما" << "";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("keyword inside a longer title") << "Best of اکشن 2024" << "/genre/action";
    }
    void categoryPath()
    {
        QFETCH(QString, title);
        QFETCH(QString, path);
        QCOMPARE(HomePageModel::categoryPath(title).value_or(QString()), path);
    }
};

QTEST_GUILESS_MAIN(TestCards)
#include "tst_cards.moc"
