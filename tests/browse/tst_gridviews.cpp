#include "CatalogueFake.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include <QAccessible>
#include <QBuffer>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QSGTexture>
#include <QSGTextureProvider>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <optional>

using TestSupport::j;

using Reply = TestHttpServer::Reply;
using namespace UiTestSupport;

namespace {

// Grids keep pooled delegates hidden; only the shown ones count.
QList<QQuickItem *> shownItemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found = findItems(root, name);
    found.removeIf([](QQuickItem *item) { return !item->isVisible(); });
    return found;
}

QString focusedName(QQuickWindow *w)
{
    QQuickItem *item = w->activeFocusItem();
    QAccessibleInterface *node = item ? QAccessible::queryAccessibleInterface(item) : nullptr;
    return node ? node->text(QAccessible::Name) : QString();
}

// Types `text` into the focused field key by key, as a keyboard would, whatever its script.
void type(QQuickWindow *w, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown,
                            QString(c), Qt::NoModifier);
}


// `image` as the server's PNG answer.
Reply pictureReply(const QImage &image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    Reply picture = Reply::json(200, png);
    picture.contentType = "image/png";
    return picture;
}

// A tall poster in one colour, decoded wider than a picture Qt's atlas takes.
QImage tallPoster()
{
    QImage image(300, 450, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    return image;
}

// The section at /archive/latest answers one title, with the poster at `url`.
void serveOneTitle(TestHttpServer &server, const QString &url)
{
    server.route("GET", "/archive/latest", [url](const TestHttpServer::Request &request) {
        QJsonArray results;
        if (request.query.startsWith("page=1"))
            results.append(QJsonObject { { "id", 1 }, { "title", QStringLiteral("Title 1") }, { "poster_url", url } });
        return Reply::json(200, QJsonDocument(QJsonObject { { "results", results } }).toJson(QJsonDocument::Compact));
    });
}

}

// The section and genre grids, the genre list and the search page as a user meets them: in a real
// window against a local catalogue.
class TestGridViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestHttpServer> m_server;
    std::unique_ptr<TestSupport::ProgramFixture> m_program;

private slots:
    void initTestCase()
    {
        TestSupport::useIsolatedSecureStore(QStringLiteral("gridviews"));
        TestSupport::wipeSecureStore();
        m_server = std::make_unique<TestHttpServer>();
        m_program = std::make_unique<TestSupport::ProgramFixture>(m_server->baseUrl());
        prepareProgram();
    }
    void init()
    {
        m_server->reset();
        m_program->navigation().clear();
    }
    void cleanup() { m_server->releaseHeld(); }
    void cleanupTestCase()
    {
        m_program.reset();
        TestSupport::wipeSecureStore();
        m_server.reset();
    }

    // A window taller than the first pages asks for more until it is filled, without scrolling;
    // scrolling then pages through to the empty page and no further. Only the cards in sight are
    // built, and the row of grey cards shows while a next page loads.
    void sectionGridPages()
    {
        CataloguePath path(*m_server, "/archive/latest", 45, 5);
        WarningCollector warnings;
        auto engine = loadRoot(Screens::sectionGrid("/archive/latest", "جدیدترین انیمه‌ها"));
        QVERIFY(engine);
        QQuickItem *screen = currentScreen(*engine);
        QObject *controller = screen->property("controller").value<QObject *>();
        auto *grid = screen->property("grid").value<QQuickItem *>();
        QVERIFY(controller && grid);
        QCOMPARE(controller->property("columns").toInt(), 7); // 1280 wide
        // 5 a page, 7 a row, 272 a row in 800: three rows fill the window.
        QTRY_COMPARE(controller->property("page").toInt(), 3);
        QTest::qWait(200); // negative check: three pages fill the window, no fourth is asked
        QCOMPARE(m_server->requestCount("GET", "/archive/latest"), 3);
        QCOMPARE(grid->property("contentY").toReal(), -grid->property("topMargin").toReal());
        QVERIFY(findAccessible(window(*engine), "جدیدترین انیمه‌ها"));
        QVERIFY(findAccessible(window(*engine), "جستجو در این بخش..."));

        // The next page held: the grey row shows until it arrives.
        path.setHook([](int page, const QString &, Reply &reply) {
            if (page != 4)
                return false;
            reply = Reply::json(200, j("{'results':[{'id':16,'title':'Title 16'}]}"));
            reply.hold = true;
            return true;
        });
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QVERIFY(m_server->waitForHeld(1));
        QTRY_COMPARE(shownItemsNamed(screen, "loadingRow").size(), 1);
        path.setHook({});
        m_server->releaseHeld();
        QTRY_VERIFY(shownItemsNamed(screen, "loadingRow").isEmpty());

        QDeadlineTimer deadline(30000);
        while (!controller->property("reachedEnd").toBool() && !deadline.hasExpired()) {
            QMetaObject::invokeMethod(grid, "positionViewAtEnd");
            QTest::qWait(50); // negative check: polling: scrolled to the end until the last page is in
        }
        QVERIFY(controller->property("reachedEnd").toBool());
        const int requests = m_server->requestCount("GET", "/archive/latest");
        QCOMPARE(controller->property("page").toInt(), requests);
        for (int i = 0; i < 5; ++i) {
            grid->setProperty("contentY", grid->property("contentY").toReal() - 100);
            QMetaObject::invokeMethod(grid, "positionViewAtEnd");
            QTest::qWait(30); // negative check, each scroll given its turn
        }
        QCOMPARE(m_server->requestCount("GET", "/archive/latest"), requests);
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Tab leads from the way back to the field and the cards in reading order; arrows move as a
    // right-to-left reader sees the grid; Enter opens a card; Ctrl+F goes to the field, where Enter
    // submits the filter.
    void sectionGridKeyboard()
    {
        CataloguePath path(*m_server, "/archive/top-rated", 45);
        auto engine = loadRoot(Screens::sectionGrid("/archive/top-rated", "برترین انیمه‌ها"));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QQuickItem *screen = currentScreen(*engine);
        QObject *controller = screen->property("controller").value<QObject *>();
        QTRY_VERIFY(controller->property("gridShown").toBool());
        QTRY_VERIFY(!shownItemsNamed(screen, "gridCard").isEmpty());
        const int columns = controller->property("columns").toInt();

        auto *back = qobject_cast<QQuickItem *>(findAccessible(w, "بازگشت")->object());
        back->forceActiveFocus(Qt::TabFocusReason);

        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(w), QStringLiteral("جستجو در این بخش..."));
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(w), QStringLiteral("Title 1 IMDB: N/A | ????"));
        QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(focusedName(w), QStringLiteral("Title 2 IMDB: N/A | ????"));
        QTest::keyClick(w, Qt::Key_Left); // the next card is to the left
        QCOMPARE(focusedName(w), QStringLiteral("Title 3 IMDB: N/A | ????"));
        QTest::keyClick(w, Qt::Key_Down);
        QCOMPARE(focusedName(w), QStringLiteral("Title %1 IMDB: N/A | ????").arg(3 + columns));
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(focusedName(w), QStringLiteral("Title %1 IMDB: N/A | ????").arg(2 + columns));
        QTest::keyClick(w, Qt::Key_Backtab);
        QCOMPARE(focusedName(w), QStringLiteral("Title %1 IMDB: N/A | ????").arg(1 + columns));
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(m_program->navigation().requests().size(), 1);
        QCOMPARE(m_program->navigation().requests().first().properties.value("animeId").toLongLong(), 1 + columns);
        // Ctrl+F belongs to the title screen now; back on the grid it is the field's again.
        QTRY_VERIFY(currentScreen(*engine) != screen);
        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(focusedName(w) != QStringLiteral("جستجو در این بخش..."));
        Navigation::instance()->pop();
        QTRY_VERIFY(currentScreen(*engine) == screen);

        // Back to the grid with Tab from the field: the card last visited.
        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(focusedName(w), QStringLiteral("جستجو در این بخش..."));
        QTest::keyClick(w, Qt::Key_Tab);
        QTRY_COMPARE(focusedName(w), QStringLiteral("Title %1 IMDB: N/A | ????").arg(1 + columns));

        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
        type(w, "Title 4");
        const qsizetype before = m_server->requests().size();
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(controller->property("gridShown").toBool());
        // The filter's first page is the grid's first request; a slow machine may already be
        // filling the window with the next, and a call of the title screen closed a moment ago
        // may still reach the server in between.
        const auto firstOfGrid = [&]() -> std::optional<TestHttpServer::Request> {
            const QList<TestHttpServer::Request> requests = m_server->requests();
            for (qsizetype i = before; i < requests.size(); ++i) {
                if (requests.at(i).path.startsWith("/archive/"))
                    return requests.at(i);
            }
            return std::nullopt;
        };
        QTRY_VERIFY(firstOfGrid().has_value());
        QCOMPARE(firstOfGrid()->query, QByteArray("page=1&q=Title+4"));
        QCOMPARE(controller->property("query").toString(), QStringLiteral("Title 4"));
    }

    // A card loads its poster from a web address only: one on the local disk, however good a
    // picture it is, and any other kind of URL show the placeholder without being read.
    void postersComeFromTheWebOnly()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QImage image(24, 36, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
        const QString file = dir.filePath(QStringLiteral("poster.png"));
        QVERIFY(image.save(file, "PNG"));
        Reply picture = Reply::json(200, png);
        picture.contentType = "image/png";
        m_server->reply("GET", "/posters/1.png", picture);
        const QStringList posters = { m_server->baseUrl() + QStringLiteral("/posters/1.png"),
                                      QUrl::fromLocalFile(file).toString(), QStringLiteral("file:///etc/passwd"),
                                      QStringLiteral("qrc:/assets/fonts/vazirmatn/Vazirmatn-Regular.ttf") };
        m_server->route("GET", "/archive/latest", [posters](const TestHttpServer::Request &request) {
            QJsonArray results;
            if (request.query.startsWith("page=1"))
                for (qsizetype i = 0; i < posters.size(); ++i)
                    results.append(QJsonObject { { "id", i + 1 }, { "title", QStringLiteral("Title %1").arg(i + 1) },
                                                 { "poster_url", posters.at(i) } });
            return Reply::json(200, QJsonDocument(QJsonObject { { "results", results } }).toJson(QJsonDocument::Compact));
        });
        WarningCollector warnings;
        auto engine = loadRoot(Screens::sectionGrid("/archive/latest", "جدیدترین انیمه‌ها"));
        QVERIFY(engine);
        QQuickItem *screen = currentScreen(*engine);
        const auto posterOf = [&](const QString &url) -> QQuickItem * {
            for (QQuickItem *item : shownItemsNamed(screen, "posterImage"))
                if (item->property("url").toString() == url)
                    return item;
            return nullptr;
        };
        const auto pictureStatus = [](QQuickItem *poster) { return findItem(poster, "posterPicture")->property("status").toInt(); };
        for (const QString &url : posters)
            QTRY_VERIFY2(posterOf(url), qPrintable(url));

        const int ready = 1; // Image.Ready
        QTRY_COMPARE(pictureStatus(posterOf(posters.at(0))), ready);
        QVERIFY(!posterOf(posters.at(0))->property("failed").toBool());
        QCOMPARE(m_server->requestCount("GET", "/posters/1.png"), 1);
        QTest::qWait(200); // negative check: a local file would have been read by now
        for (const QString &url : posters.mid(1)) {
            QQuickItem *poster = posterOf(url);
            QVERIFY2(poster->property("failed").toBool(), qPrintable(url));
            QCOMPARE(poster->property("pictureUrl").toUrl(), QUrl());
            QCOMPARE(findItem(poster, "posterPicture")->property("source").toUrl(), QUrl());
            QCOMPARE(pictureStatus(poster), 0); // Image.Null: nothing asked for
        }
        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

    // Until its picture arrives, a poster shows the loading sheen in its rounded box: the base
    // shade with a band of light that moves across it, nothing past the rounded corners, and none
    // of it once the picture is there.
    void postersShowTheSheenUntilTheyArrive()
    {
        Reply picture = pictureReply(tallPoster());
        picture.hold = true;
        m_server->reply("GET", "/posters/held.png", picture);
        serveOneTitle(*m_server, m_server->baseUrl() + QStringLiteral("/posters/held.png"));
        auto engine = loadRoot(Screens::sectionGrid("/archive/latest", "جدیدترین انیمه‌ها"));
        QVERIFY(engine);
        QQuickItem *screen = currentScreen(*engine);
        QQuickItem *poster = nullptr;
        QTRY_VERIFY((poster = [&]() -> QQuickItem * {
            const QList<QQuickItem *> shown = shownItemsNamed(screen, "posterImage");
            return shown.isEmpty() ? nullptr : shown.first();
        }()));
        QTRY_COMPARE(m_server->requestCount("GET", "/posters/held.png"), 1);
        QVERIFY(!poster->property("ready").toBool());
        QVERIFY(!poster->property("failed").toBool());
        QVERIFY(findItem(poster, "posterSheen"));

        // Samples across the top of the box, above the fade that the card lays over its foot.
        QQuickWindow *w = window(*engine);
        const QPointF origin = poster->mapToScene(QPointF(0, 0));
        const auto samples = [&](const QImage &grab) {
            QList<QRgb> row;
            for (int i = 1; i < 10; ++i)
                row << grab.pixel(int(origin.x() + poster->width() * i / 10), int(origin.y() + poster->height() / 5));
            return row;
        };
        // The light scheme's shades: 224 grey at the base, 245 in the band.
        const auto isSheen = [](QRgb c) {
            return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qRed(c) >= 222 && qRed(c) <= 247;
        };
        QTRY_VERIFY(w->isExposed());
        const QImage first = w->grabWindow();
        for (QRgb c : samples(first))
            QVERIFY2(isSheen(c), qPrintable(QColor(c).name()));
        QVERIFY2(!isSheen(first.pixel(int(origin.x()) + 1, int(origin.y()) + 1)), "the rounded corner is left open");
        QList<QRgb> later;
        QTRY_VERIFY((later = samples(w->grabWindow())) != samples(first));
        for (QRgb c : later)
            QVERIFY2(isSheen(c), qPrintable(QColor(c).name()));

        m_server->releaseHeld();
        QTRY_VERIFY(poster->property("ready").toBool());
        QTRY_VERIFY(!findItem(poster, "posterSheen"));
    }

    // A poster is drawn from a texture of its own. In Qt's shared atlas, sized to the window, a few
    // dozen would fill it, and every poster after them would get a texture of its own anyway.
    void postersHaveTexturesOfTheirOwn()
    {
        m_server->reply("GET", "/posters/tall.png", pictureReply(tallPoster()));
        serveOneTitle(*m_server, m_server->baseUrl() + QStringLiteral("/posters/tall.png"));
        auto engine = loadRoot(Screens::sectionGrid("/archive/latest", "جدیدترین انیمه‌ها"));
        QVERIFY(engine);
        QQuickItem *screen = currentScreen(*engine);
        QQuickItem *shown = nullptr;
        QTRY_VERIFY((shown = [&]() -> QQuickItem * {
            for (QQuickItem *poster : shownItemsNamed(screen, "posterImage"))
                if (poster->property("ready").toBool())
                    return findItem(poster, "posterPicture");
            return nullptr;
        }()));
        QVERIFY2(shown->property("implicitWidth").toInt() > 128, "decoded larger than a picture the atlas takes");

        // Asked on the render thread while the scene synchronises, as textures must be.
        QQuickWindow *w = window(*engine);
        std::atomic<int> inAtlas { -1 };
        const auto asked = connect(
                w, &QQuickWindow::beforeSynchronizing, w,
                [&] {
                    if (QSGTextureProvider *provider = shown->textureProvider(); provider && provider->texture())
                        inAtlas = provider->texture()->isAtlasTexture() ? 1 : 0;
                },
                Qt::DirectConnection);
        w->update();
        QTRY_VERIFY(inAtlas != -1);
        disconnect(asked);
        QCOMPARE(inAtlas.load(), 0);
    }

    // The genre grid: its name in the bar, its own hint, "/genre/" and the slug; a path that
    // answers nothing shows the empty message.
    void genreGrid()
    {
        m_server->reply("GET", "/genre/slice-of-life", Reply::json(200, j("{'results':[]}")));
        auto engine = loadRoot(Screens::genre("slice-of-life", "Slice of Life"));
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QTRY_VERIFY(findAccessible(w, "نتیجه‌ای یافت نشد."));
        QVERIFY(findAccessible(w, "Slice of Life"));
        QVERIFY(findAccessible(w, "جستجو در این ژانر..."));
        QCOMPARE(m_server->requestCount("GET", "/genre/slice-of-life"), 1);
    }

    // The genre list: a row per name; Enter opens its grid. A failure shows the message.
    void genreList()
    {
        m_server->reply("GET", "/genres", Reply::json(200, j("{'genres':['Action','Slice of Life']}")));
        auto engine = loadView("GenreListScreen");
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QTRY_VERIFY(findAccessible(w, "Slice of Life"));
        auto *row = qobject_cast<QQuickItem *>(findAccessible(w, "Slice of Life")->object());
        row->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(w, Qt::Key_Return);
        QCOMPARE(m_program->navigation().requests().size(), 1);
        QCOMPARE(m_program->navigation().requests().first().view, QStringLiteral("GenreScreen"));
        QCOMPARE(m_program->navigation().requests().first().properties.value("slug").toString(),
                 QStringLiteral("slice-of-life"));

        m_server->reply("GET", "/genres", Reply::json(500, "{}"));
        auto failed = loadView("GenreListScreen");
        QVERIFY(failed);
        QTRY_VERIFY(findAccessible(window(*failed), "ژانری یافت نشد."));
    }

    // The search page from the keyboard: only Latin letters, digits and spaces reach the field,
    // typed or pasted; Enter searches the trimmed text, the pending view quotes it, and the
    // results show as cards whose ratings keep their decimal point.
    void searchPage()
    {
        m_server->route("GET", "/search", [](const TestHttpServer::Request &request) {
            Reply r = Reply::json(200, request.query == "q=Attack%20Titan"
                                          ? j("{'results':[{'id':3,'title':'Attack Titan','mal_rating':8}]}")
                                          : j("{'results':[]}"));
            r.hold = true;
            return r;
        });
        auto engine = loadView("SearchScreen");
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QVERIFY(findAccessible(w, "برای یافتن انیمه، نام آن را جستجو کنید."));
        QQuickItem *page = currentScreen(*engine);
        QObject *input = page->property("field").value<QQuickItem *>()->property("input").value<QObject *>();

        QTest::keyClick(w, Qt::Key_Slash);
        QCOMPARE(focusedName(w), QStringLiteral("جستجوی انیمه..."));
        type(w, " Attack ناروتو؟!");
        QCOMPARE(input->property("text").toString(), QStringLiteral(" Attack "));
        QGuiApplication::clipboard()->setText(QStringLiteral("Ti-tan!"));
        QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(input->property("text").toString(), QStringLiteral(" Attack Titan"));
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_VERIFY(findAccessible(w, "در حال جستجو برای: 'Attack Titan'"));
        QVERIFY(findAccessible(w, "کمی زمان می‌برد، صبر کنید..."));
        QVERIFY(m_server->waitForHeld(1));
        m_server->releaseHeld();
        QTRY_VERIFY(findAccessible(w, "Attack Titan IMDB: 8.0 | ????"));
        QVERIFY(findAccessible(w, "افزودن به لیست تماشا"));

        // Nothing found: the message quotes the query.
        QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
        type(w, "zzz");
        QTest::keyClick(w, Qt::Key_Return);
        QVERIFY(m_server->waitForHeld(1));
        m_server->releaseHeld();
        QTRY_VERIFY(findAccessible(w, "نتیجه‌ای برای 'zzz' یافت نشد."));
    }

    // Back from a title opened on the search page, the page reads the watchlist again, and the
    // heart of a title added there is filled.
    void searchReturnFromTitle()
    {
        QVERIFY(TestSupport::await(m_program->session().saveLogin("reader_1", "tok-view")).ok());
        auto watchlist = std::make_shared<std::atomic<bool>>(false);
        m_server->route("GET", "/auth/watchlist", [watchlist](const TestHttpServer::Request &) {
            return Reply::json(200, *watchlist ? j("{'watchlist':[{'anime_id':3}]}") : j("{'watchlist':[]}"));
        });
        m_server->reply("GET", "/search", Reply::json(200, j("{'results':[{'id':3,'title':'Attack Titan'}]}")));
        m_server->fallback([](const TestHttpServer::Request &) { return Reply::json(404, "{}"); });
        auto engine = loadView("SearchScreen");
        QVERIFY(engine);
        QQuickWindow *w = window(*engine);
        QTRY_COMPARE(m_server->requestCount("GET", "/auth/watchlist"), 1);
        QObject *model = currentScreen(*engine)->property("model").value<QObject *>();
        QMetaObject::invokeMethod(model, "submit", Q_ARG(QString, "Attack Titan"));
        QTRY_VERIFY(findAccessible(w, "Attack Titan IMDB: N/A | ????"));
        QMetaObject::invokeMethod(model, "openResult", Q_ARG(int, 0));
        QTRY_VERIFY(currentScreen(*engine)->property("animeId").toLongLong() == 3);
        *watchlist = true;
        // The title screen has finished sliding in before the user goes back.
        auto *stack = window(*engine)->property("stack").value<QQuickItem *>();
        QVERIFY(stack);
        QTRY_VERIFY(!stack->property("busy").toBool());
        m_program->navigation().clear();
        Navigation::instance()->pop();
        QTRY_COMPARE(m_server->requestCount("GET", "/auth/watchlist"), 2);
        QTRY_VERIFY(currentScreen(*engine)->property("model").value<QObject *>() == model);
        auto hearts = shownItemsNamed(currentScreen(*engine), "searchCard");
        QCOMPARE(hearts.size(), 1);
        QTRY_VERIFY(hearts.first()->property("inWatchlist").toBool());
        QVERIFY(TestSupport::await(m_program->session().clear()).ok());
    }
};

QTEST_MAIN(TestGridViews)
#include "tst_gridviews.moc"
