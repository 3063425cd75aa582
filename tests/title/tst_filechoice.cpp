/*
 * Checks what a pressed file link leads to, which episodes are queued, what a download is saved
 * as, and how server text is turned into addresses. Each test function reads its columns by name
 * from the rows of its _data partner, so names and types in the two must agree. The link and
 * file-name rules are plain calls on strings, while the genre and title lookups go through a
 * TestHttpServer and are judged by the requests it recorded. Those tests create the server first,
 * because the ProgramFixture is built from its base URL, and make their client calls only while
 * both are in scope.
 */
#include "Navigation.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "api/CatalogueClient.h"
#include "api/DownloadTarget.h"
#include "api/HttpClient.h"
#include "platform/Launcher.h"
#include "title/FileChoice.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTest>

using Press = FileChoice::Press;
using TestSupport::await;

namespace QTest {
// Gives a failed QCOMPARE on a Press readable names. QTest releases the returned text with
// delete[], so each branch hands out its own qstrdup copy and not a literal.
template<>
char *toString(const FileChoice::Press &press)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // one added later. The return after the switch covers a value outside the enumerators.
    switch (press) {
    case FileChoice::Press::InvalidLink:
        return qstrdup("InvalidLink");
    case FileChoice::Press::AskPlayOrDownload:
        return qstrdup("AskPlayOrDownload");
    case FileChoice::Press::AskDownloadOnly:
        return qstrdup("AskDownloadOnly");
    case FileChoice::Press::OpenOutside:
        return qstrdup("OpenOutside");
    }
    return qstrdup("?");
}
}

namespace {
// The bare word, and below it a longer label that contains it. The table needs both, because an
// exact match and a mere mention lead to different actions.
const QString kSubtitle = QStringLiteral("زیرنویس");
const QString kPersianSubtitle = QStringLiteral("زیرنویس فارسی");
}

// The rules behind a press on a file row, the names files are played and saved under, and the
// addresses built from server text: genre slugs and titles to look up.
class TestFileChoice : public QObject
{
    Q_OBJECT

private slots:
    // The press table, first matching row wins.
    void pressTable_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("url");
        QTest::addColumn<Press>("expected");
        QTest::newRow("no URL") << "قسمت ۱" << "" << Press::InvalidLink;
        // The label alone would give OpenOutside, as it does with a URL further down. The missing
        // URL decides first.
        QTest::newRow("subtitle without URL") << kSubtitle << "" << Press::InvalidLink;
        QTest::newRow("episode without a label") << "" << "https://cdn.test/e01.mkv" << Press::AskPlayOrDownload;
        // Without the subtitle word the ending is not looked at, so even a .zip is offered for
        // playing. Whether it can be played is a separate question, answered by canPlay.
        QTest::newRow("plain label, any ending") << "1080p" << "https://cdn.test/pack.zip" << Press::AskPlayOrDownload;
        // A label that is exactly the word goes outside whatever the ending. The same e01.mkv
        // under the longer label asks to play or download instead.
        QTest::newRow("exactly subtitle, video URL") << kSubtitle << "https://cdn.test/e01.mkv" << Press::OpenOutside;
        QTest::newRow("exactly subtitle, zip") << kSubtitle << "https://cdn.test/subs.zip" << Press::OpenOutside;
        // When the label only contains the word, the ending decides: .zip can only be downloaded,
        // .mkv and .mp4 can also be played, and other endings open outside. Case is ignored in the
        // ending.
        QTest::newRow("subtitle in label, .zip") << kPersianSubtitle << "https://cdn.test/subs.zip" << Press::AskDownloadOnly;
        QTest::newRow("subtitle in label, .ZIP") << kPersianSubtitle << "https://cdn.test/SUBS.ZIP" << Press::AskDownloadOnly;
        QTest::newRow("subtitle in label, .mkv") << kPersianSubtitle << "https://cdn.test/e01.mkv" << Press::AskPlayOrDownload;
        QTest::newRow("subtitle in label, .MP4") << kPersianSubtitle << "https://cdn.test/E01.MP4" << Press::AskPlayOrDownload;
        QTest::newRow("subtitle in label, .srt") << kPersianSubtitle << "https://cdn.test/e01.srt" << Press::OpenOutside;
        // The ending is that of the whole URL, query included. "subs.zip?t=1" ends in "t=1", so it
        // matches neither the archive nor the video rule and falls through to the last one.
        QTest::newRow("subtitle in label, query after .zip")
                << kPersianSubtitle << "https://cdn.test/subs.zip?t=1" << Press::OpenOutside;
        QTest::newRow("subtitle in label, query after .mp4")
                << kPersianSubtitle << "https://cdn.test/e01.mp4?v=1" << Press::OpenOutside;
    }
    void pressTable()
    {
        QFETCH(QString, label);
        QFETCH(QString, url);
        QFETCH(Press, expected);
        QCOMPARE(FileChoice::pressAction(label, url), expected);
    }

    // "پخش آنلاین" takes the piece after the last "." of the whole URL.
    void playableEndings_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("playable");
        QTest::newRow("mp4") << "https://cdn.test/e01.mp4" << true;
        QTest::newRow("MP4") << "https://cdn.test/E01.MP4" << true;
        QTest::newRow("mkv") << "https://cdn.test/e01.mkv" << true;
        QTest::newRow("Mkv") << "https://cdn.test/e01.Mkv" << true;
        // The piece after the last dot is "mp4?v=1", which is not "mp4", so the query makes the
        // link unplayable here.
        QTest::newRow("query after the extension") << "https://cdn.test/e01.mp4?v=1" << false;
        QTest::newRow("fragment after the extension") << "https://cdn.test/e01.mkv#t=3" << false;
        QTest::newRow("avi") << "https://cdn.test/e01.avi" << false;
        QTest::newRow("zip") << "https://cdn.test/e01.zip" << false;
        // The last dot sits in the host, so the piece compared is "test/e01".
        QTest::newRow("no extension: the host's dot") << "https://cdn.test/e01" << false;
        // Text without a dot has no extension, even when the whole of it spells one.
        QTest::newRow("no dot at all") << "mp4" << false;
    }
    void playableEndings()
    {
        QFETCH(QString, url);
        QFETCH(bool, playable);
        QCOMPARE(FileChoice::canPlay(url), playable);
    }

    // The saved name: the last path segment, decoded, made safe; it never leaves the folder.
    // Playing an episode queues the playable episodes of its season in its group, in order; a
    // file outside any season plays alone.
    void seasonQueue_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("labels"); // empty: no queue
        // An index into the queue, not into the season. E4 is the fifth entry of S1, but E3 and
        // E3b are left out, so its place is 2. With no queue the value is not compared.
        QTest::addColumn<int>("current");
        QTest::newRow("first episode") << "https://cdn.test/hd/s1e1.mkv" << QStringList { "E1", "E2", "E4" } << 0;
        QTest::newRow("an episode further on") << "https://cdn.test/hd/s1e4.mkv" << QStringList { "E1", "E2", "E4" } << 2;
        // Both groups have a season named S1. The URL picks the 720p one, and its two episodes are
        // queued without those of the 1080p group.
        QTest::newRow("the same season in another quality")
                << "https://cdn.test/sd/s1e2.mp4" << QStringList { "E1", "E2" } << 1;
        QTest::newRow("the other season") << "https://cdn.test/hd/s2e1.mkv" << QStringList { "S2E1" } << 0;
        // The link is playable, but it stands in a group's download_links and not in a season, so
        // there is nothing to play after it.
        QTest::newRow("a plain link") << "https://cdn.test/movie.mkv" << QStringList {} << -1;
        QTest::newRow("no such file") << "https://cdn.test/none.mkv" << QStringList {} << -1;
    }
    void seasonQueue()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, labels);
        QFETCH(int, current);
        // One season holds a file the player cannot take and an episode without a link: neither
        // is queued.
        const AnimeDetail detail = AnimeDetail::fromJson(QJsonDocument::fromJson(TestSupport::j(
                "{'download_data': {'seasons_meta': ["
                " {'title': '1080p', 'links': {'season': ["
                "  {'seasons_name': 'S1', 'episodes': ["
                "   {'episodes_name': 'E1', 'file_url': 'https://cdn.test/hd/s1e1.mkv'},"
                "   {'episodes_name': 'E2', 'file_url': 'https://cdn.test/hd/s1e2.mkv'},"
                "   {'episodes_name': 'E3', 'file_url': 'https://cdn.test/hd/s1e3.avi'},"
                "   {'episodes_name': 'E3b'},"
                "   {'episodes_name': 'E4', 'file_url': 'https://cdn.test/hd/s1e4.mkv'}]},"
                "  {'seasons_name': 'S2', 'episodes': [{'episodes_name': 'S2E1', 'file_url': 'https://cdn.test/hd/s2e1.mkv'}]}]}},"
                " {'title': '720p', 'links': {'season': ["
                "  {'seasons_name': 'S1', 'episodes': ["
                "   {'episodes_name': 'E1', 'file_url': 'https://cdn.test/sd/s1e1.mp4'},"
                "   {'episodes_name': 'E2', 'file_url': 'https://cdn.test/sd/s1e2.mp4'}]}]}},"
                " {'title': 'Film', 'links': {'download_links': [{'label': '1080p', 'download_url': 'https://cdn.test/movie.mkv'}]}}]}}")).object());
        // The pressed URL is the only key: group and season are found by looking for it among the
        // episodes.
        const std::optional<EpisodeQueue> queue = FileChoice::seasonQueue(detail.fileGroups, url);
        QCOMPARE(queue.has_value(), !labels.isEmpty());
        // The rows without a queue end here, since the optional must not be dereferenced when it
        // is empty.
        if (!queue)
            return;
        QStringList shown;
        for (const EpisodeQueue::Episode &episode : queue->episodes)
            shown.append(episode.label);
        QCOMPARE(shown, labels);
        QCOMPARE(queue->current, current);
        // QCOMPARE leaves the function when it fails, so at this point the queue is known to match
        // the expected labels and the index lies inside it.
        QCOMPARE(queue->episodes.at(current).url, url);
    }

    void downloadFileNames_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::newRow("encoded space") << "https://cdn.test/s1/Episode%2001.mkv" << "Episode 01.mkv";
        QTest::newRow("query left out") << "https://cdn.test/e01.mp4?v=1" << "e01.mp4";
        QTest::newRow("Persian name") << "https://cdn.test/%D9%82%D8%B3%D9%85%D8%AA.mkv" << "قسمت.mkv";
        // The split into segments comes before decoding, so the last segment is "..%2F..%2Fx".
        // Decoded it is "../../x"; the separators become "_" and the leading dots go, which leaves
        // "_.._x". Decoding first would have given just "x".
        QTest::newRow("encoded separators climbing up") << "https://cdn.test/..%2F..%2Fx" << "_.._x";
        QTest::newRow("encoded backslashes") << "https://cdn.test/..%5C..%5Cx.mkv" << "_.._x.mkv";
        // Decoded this is "..", and nothing is left once the leading dots are gone. An empty
        // result means that the URL offers no usable name.
        QTest::newRow("only dots") << "https://cdn.test/a/%2E%2E" << "";
        QTest::newRow("no path") << "https://cdn.test" << "";
        QTest::newRow("ends in a slash") << "https://cdn.test/folder/" << "";
        QTest::newRow("control character") << "https://cdn.test/a%0Ab.mkv" << "a_b.mkv";
        // Windows reserves CON as a device name even with an extension, so the prefix is what
        // makes it an ordinary file.
        QTest::newRow("Windows device name") << "https://cdn.test/CON.mkv" << "_CON.mkv";
        // The encoded character is U+202E, which makes the text after it display from right to
        // left: "clip" plus "vkm.exe" would read as "clipexe.mkv". It is dropped, not replaced by
        // "_".
        QTest::newRow("direction override") << "https://cdn.test/clip%E2%80%AEvkm.exe" << "clipvkm.exe";
    }
    void downloadFileNames()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        const QString name = FileChoice::downloadFileName(url);
        QCOMPARE(name, expected);
        const QString folder = QDir::temp().filePath(QStringLiteral("zorvane-downloads"));
        // The parent of the joined path must be the folder itself, also for the rows whose name is
        // empty. A separator surviving in the name would move the parent and fail here.
        QCOMPARE(QFileInfo(DownloadTarget::pathIn(folder, name)).dir().absolutePath(), QDir(folder).absolutePath());
    }

    // A genre name from the server is one path segment under "/genre/": the request reaches that
    // endpoint with the whole name, never another endpoint, a query or a fragment. Names that are
    // only dots give no path at all.
    void genrePathIsOneSegment_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("path"); // empty: no path
        QTest::newRow("plain") << "slice-of-life" << "/genre/slice-of-life";
        QTest::newRow("Persian") << "اکشن" << "/genre/%D8%A7%DA%A9%D8%B4%D9%86";
        // Each slash becomes %2F, so the dots stay inside one segment and cannot climb to
        // /auth/me.
        QTest::newRow("slash") << "a/../../auth/me" << "/genre/a%2F..%2F..%2Fauth%2Fme";
        QTest::newRow("question mark") << "x?page=9" << "/genre/x%3Fpage%3D9";
        QTest::newRow("hash") << "x#y" << "/genre/x%23y";
        QTest::newRow("dots inside") << "a..b" << "/genre/a..b";
        // Encoding cannot help here, because a URL treats an encoded dot like a plain one and the
        // segment would be resolved away. No path is built.
        QTest::newRow("dot dot") << ".." << "";
        QTest::newRow("dot") << "." << "";
        // The encoded spaces make this an ordinary segment, so it is kept.
        QTest::newRow("dots and spaces") << " .. " << "/genre/%20..%20";
        QTest::newRow("empty") << "" << "";
    }
    void genrePathIsOneSegment()
    {
        QFETCH(QString, slug);
        QFETCH(QString, path);
        const std::optional<QString> built = CatalogueClient::genrePath(slug);
        // An absent path and an empty one compare alike here, which lets the column use empty text
        // for "no path". The return below then keeps *built from being read when there is none.
        QCOMPARE(built.value_or(QString()), path);
        if (path.isEmpty())
            return;

        TestHttpServer server;
        TestSupport::ProgramFixture program(server.baseUrl());
        // The route is given with the decoded name. A slug cut at "?" or "#" would ask for
        // "/genre/x" instead and miss it.
        server.reply("GET", "/genre/" + slug.toUtf8(), TestHttpServer::Reply::json(200, "{}"));
        const Result<HttpResponse> answer
                = await(HttpClient::get(HttpClient::endpoint(*built), HttpClient::catalogueHeaders()));
        QVERIFY(answer.ok());
        QCOMPARE(answer.value().status, 200);
        QCOMPARE(server.requests().size(), 1);
        // For "x?page=9" an empty query proves that the question mark travelled as part of the
        // path.
        QCOMPARE(server.requests().first().query, QByteArray());
    }

    // A title to look up is one query component: UTF-8, "+" for a space, the rest encoded.
    void titleQueryEncoding_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("two words") << "Attack Titan" << QByteArray("q=Attack+Titan");
        QTest::newRow("unreserved kept") << "a-b_c.d~e" << QByteArray("q=a-b_c.d~e");
        // A literal plus has to become %2B, since a bare "+" stands for a space in the query.
        QTest::newRow("query syntax encoded") << "a+b&c=d#e/f?" << QByteArray("q=a%2Bb%26c%3Dd%23e%2Ff%3F");
        QTest::newRow("Persian") << "ناروتو شیپودن" << QByteArray("q=%D9%86%D8%A7%D8%B1%D9%88%D8%AA%D9%88+%D8%B4%DB%8C%D9%BE%D9%88%D8%AF%D9%86");
    }
    void titleQueryEncoding()
    {
        QFETCH(QString, title);
        QFETCH(QByteArray, query);
        TestHttpServer server;
        TestSupport::ProgramFixture program(server.baseUrl());
        server.reply("GET", "/find-by-title", TestHttpServer::Reply::json(200, "{\"id\": 41}"));
        QCOMPARE(await(CatalogueClient::findAnimeIdByTitle(title)), std::optional<qint64>(41));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().query, query);
    }

    // Finding by title never fails: every other answer is "no id".
    void findByTitleNeverFails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The body holds a usable id on purpose: the status has to be checked before the body is
        // believed.
        QTest::newRow("not found") << 404 << QByteArray("{\"id\": 3}");
        QTest::newRow("id as text") << 200 << QByteArray("{\"id\": \"3\"}");
        // A fraction is refused and not cut down to 3, which would open some other title.
        QTest::newRow("id not whole") << 200 << QByteArray("{\"id\": 3.5}");
        QTest::newRow("no id") << 200 << QByteArray("{}");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>");
        QTest::newRow("an array") << 200 << QByteArray("[3]");
    }
    void findByTitleNeverFails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestHttpServer server;
        TestSupport::ProgramFixture program(server.baseUrl());
        server.reply("GET", "/find-by-title", TestHttpServer::Reply::json(status, body));
        QCOMPARE(await(CatalogueClient::findAnimeIdByTitle(QStringLiteral("x"))), std::optional<qint64>());
    }
    void findByTitleWithoutServer()
    {
        // No TestHttpServer exists in this test, so the connection itself fails and there is
        // neither a status nor a body to judge. The result is the same empty optional.
        TestSupport::ProgramFixture program(QStringLiteral("http://127.0.0.1:%1").arg(closedLocalPort()));
        QCOMPARE(await(CatalogueClient::findAnimeIdByTitle(QStringLiteral("x"))), std::optional<qint64>());
    }

    // Only web addresses are handed to the system; anything else is refused before it.
    void onlyWebUrlsOpenOutside_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("web");
        QTest::newRow("https") << "https://cdn.test/e01.srt" << true;
        // QUrl lower-cases the scheme when it parses, so the spelling in the text does not matter.
        QTest::newRow("http, upper-case scheme") << "HTTP://cdn.test/e01.srt" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("custom protocol") << "zorvane-helper://run?x=1" << false;
        QTest::newRow("mail") << "mailto:a@b.test" << false;
        QTest::newRow("relative") << "subs/e01.srt" << false;
        // The scheme is right but the host is empty, so checking the scheme alone would let this
        // through.
        QTest::newRow("web scheme without host") << "https:///etc/passwd" << false;
    }
    void onlyWebUrlsOpenOutside()
    {
        QFETCH(QString, url);
        QFETCH(bool, web);
        QCOMPARE(Launcher::isWebUrl(QUrl(url)), web);
        // Only refused addresses are passed to openWebUrl. A web address would start the machine's
        // own browser in the middle of a test run.
        if (!web)
            QVERIFY(!Launcher::openWebUrl(QUrl(url)));
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included after it
// for the link to succeed.
QTEST_MAIN(TestFileChoice)
#include "tst_filechoice.moc"
