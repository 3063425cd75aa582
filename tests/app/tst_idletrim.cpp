#include "IdleMemoryTrim.h"
#include "ProgramFixture.h"
#include "TestHttpServer.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// Freed memory goes back to the system once the window has drawn nothing for a while: once per
// quiet spell, never while it keeps drawing, and again after it drew. Decoded pictures that no item
// shows go first.
class TestIdleTrim : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSupport::ProgramFixture> m_program;

    // Waits until the window has swapped no frame for a moment, counting what it swapped.
    static bool waitUntilStill(const int &frames)
    {
        int seen = -1;
        for (int i = 0; i < 100; ++i) {
            if (frames == seen)
                return true;
            seen = frames;
            QTest::qWait(100); // negative check: a quiet spell: no frame swapped in it
        }
        return false;
    }

    // A window that the trim watches, with the frames it swapped counted.
    struct Watched
    {
        QQuickView view;
        IdleMemoryTrim trim;
        int frames = 0;

        Watched()
        {
            view.setSource(QUrl(QStringLiteral("data:text/plain,import QtQuick; Item {}")));
            trim.setWindow(&view);
            connect(&view, &QQuickWindow::frameSwapped, &view, [this] { ++frames; }, Qt::QueuedConnection);
            view.resize(200, 200);
        }
        // Shown, drawn, and then still.
        bool show()
        {
            view.show();
            return QTest::qWaitForWindowExposed(&view) && QTest::qWaitFor([this] { return frames > 0; })
                    && waitUntilStill(frames);
        }
        bool draw()
        {
            const int drawn = frames;
            view.update();
            return QTest::qWaitFor([&] { return frames > drawn; });
        }
    };

private slots:
    void initTestCase()
    {
        m_program = std::make_unique<TestSupport::ProgramFixture>(QString(), TestSupport::ProgramFixture::Time::Manual);
    }

    void trimsOnceAfterEachQuietSpell()
    {
        Watched w;
        QVERIFY(w.show());

        // Still for two quiet spells: one trim, and none after it however long nothing is drawn.
        m_program->clock().advance(2 * IdleMemoryTrim::QuietMs);
        QCOMPARE(w.trim.trims(), 1);
        m_program->clock().advance(10 * IdleMemoryTrim::QuietMs);
        QCOMPARE(w.trim.trims(), 1);

        // Drawing every half quiet spell for five spells: nothing given back meanwhile.
        for (int i = 0; i < 10; ++i) {
            QVERIFY(w.draw());
            m_program->clock().advance(IdleMemoryTrim::QuietMs / 2);
            QCOMPARE(w.trim.trims(), 1);
        }
        QVERIFY(waitUntilStill(w.frames));
        m_program->clock().advance(2 * IdleMemoryTrim::QuietMs);
        QCOMPARE(w.trim.trims(), 2);
    }

    // An animation that moves briefly every two quiet spells, as the home page's carousel does,
    // rests most of the time: each rest is a quiet spell, whatever the animation's phase.
    void trimsBetweenTheMovesOfARepeatingAnimation()
    {
        Watched w;
        QVERIFY(w.show());
        m_program->clock().advance(2 * IdleMemoryTrim::QuietMs);
        const int before = w.trim.trims();

        // A frame, then frames just before and just after each time a check set by the one
        // before comes due: a rest of nearly two spells in each period of two.
        const qint64 spell = IdleMemoryTrim::QuietMs;
        QVERIFY(w.draw());
        for (int period = 0; period < 3; ++period) {
            m_program->clock().advance(spell - 100);
            QVERIFY(w.draw());
            m_program->clock().advance(200);
            QVERIFY(w.draw());
            m_program->clock().advance(spell - 100);
        }
        m_program->clock().advance(spell);
        QCOMPARE(w.trim.trims(), before + 3);
    }

    void dropsPicturesNoItemShows()
    {
        TestHttpServer server;
        QImage picture(40, 60, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        TestHttpServer::Reply png;
        png.contentType = "image/png";
        QBuffer buffer(&png.body);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        server.reply("GET", "/poster.png", png);

        Watched w;
        QVERIFY(w.show());
        QQmlComponent component(w.view.engine());
        component.setData("import QtQuick; Image { width: 40; height: 60; source: \"" + server.url("/poster.png").toEncoded()
                                  + "\" }",
                          QUrl());
        // A picture shown, then its item gone: how many times the picture was fetched once it
        // has been shown again.
        const auto showAndDrop = [&] {
            std::unique_ptr<QObject> image(component.create());
            auto *item = qobject_cast<QQuickItem *>(image.get());
            if (!item)
                return -1;
            item->setParentItem(w.view.rootObject());
            if (!QTest::qWaitFor([&] { return item->property("status").toInt() == 1; })) // Image.Ready
                return -1;
            return server.requestCount("GET", "/poster.png");
        };

        QCOMPARE(showAndDrop(), 1);
        // Shown again at once: Qt still holds the decoded picture.
        QCOMPARE(showAndDrop(), 1);
        // Shown again after the window was still: it is fetched and decoded anew.
        QVERIFY(waitUntilStill(w.frames));
        m_program->clock().advance(2 * IdleMemoryTrim::QuietMs);
        QVERIFY(w.trim.trims() > 0);
        QCOMPARE(showAndDrop(), 2);
    }
};

QTEST_MAIN(TestIdleTrim)
#include "tst_idletrim.moc"
