#include "IdleMemoryTrim.h"
#include "ProgramFixture.h"

#include <QQuickView>
#include <QTest>

// Freed memory goes back to the system once the window has drawn nothing for a while: once per
// quiet spell, never while it keeps drawing, and again after it drew.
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

private slots:
    void initTestCase()
    {
        m_program = std::make_unique<TestSupport::ProgramFixture>(QString(), TestSupport::ProgramFixture::Time::Manual);
    }

    void trimsOnceAfterEachQuietSpell()
    {
        QQuickView view;
        IdleMemoryTrim trim;
        trim.setWindow(&view);
        int frames = 0;
        connect(&view, &QQuickWindow::frameSwapped, this, [&] { ++frames; }, Qt::QueuedConnection);
        view.resize(200, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_VERIFY(frames > 0);
        QVERIFY(waitUntilStill(frames));

        // Still for two quiet spells: one trim, and none after it however long nothing is drawn.
        m_program->clock().advance(2 * IdleMemoryTrim::QuietMs);
        QCOMPARE(trim.trims(), 1);
        m_program->clock().advance(10 * IdleMemoryTrim::QuietMs);
        QCOMPARE(trim.trims(), 1);

        // Drawing every half quiet spell for five spells: nothing given back meanwhile.
        for (int i = 0; i < 10; ++i) {
            const int before = frames;
            view.update();
            QTRY_VERIFY(frames > before);
            m_program->clock().advance(IdleMemoryTrim::QuietMs / 2);
            QCOMPARE(trim.trims(), 1);
        }
        QVERIFY(waitUntilStill(frames));
        m_program->clock().advance(2 * IdleMemoryTrim::QuietMs);
        QCOMPARE(trim.trims(), 2);
    }
};

QTEST_MAIN(TestIdleTrim)
#include "tst_idletrim.moc"
