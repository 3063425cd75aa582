#include "TestHttpServer.h"
#include "api/CurlLibrary.h"
#include "api/CurlTransfer.h"

#include <QTest>

#include <memory>
#include <optional>

using Reply = TestHttpServer::Reply;

// libcurl is loaded once a process: at the first transfer, or, when start-up has held it back,
// only when begun. This suite's one case must be the first transfer of its process.
class TestCurlLibrary : public QObject
{
    Q_OBJECT

private slots:
    // Transfers asked for while the library is held back wait for it and then run as usual; one
    // dropped while it waits never starts and never reports.
    void heldBackTransfersStartOnceBegun()
    {
        TestHttpServer server;
        server.reply("GET", "/a", Reply::json(200, R"({"a":1})"));
        CurlLibrary::holdBackUntilBegun();

        CurlTransfer::Request request;
        request.url = server.url(QStringLiteral("/a"));
        QByteArray body;
        std::optional<QString> keptEnd;
        CurlTransfer::Handlers keptHandlers;
        keptHandlers.data = [&body](const char *data, qsizetype size) {
            body.append(data, size);
            return true;
        };
        keptHandlers.finished = [&keptEnd](const QString &error) { keptEnd = error; };
        const CurlTransfer kept(request, keptHandlers);
        bool droppedReported = false;
        CurlTransfer::Handlers droppedHandlers;
        droppedHandlers.finished = [&droppedReported](const QString &) { droppedReported = true; };
        std::make_unique<CurlTransfer>(request, droppedHandlers).reset();

        // Negative check: nothing may reach the server while the library is held back.
        QTest::qWait(300);
        QVERIFY(!CurlLibrary::isLoaded());
        QCOMPARE(server.requestCount(), 0);
        QVERIFY(!keptEnd);

        CurlLibrary::begin();
        QTRY_VERIFY(keptEnd.has_value());
        QCOMPARE(*keptEnd, QString());
        QCOMPARE(body, QByteArray(R"({"a":1})"));
        QVERIFY(CurlLibrary::isLoaded());
        // Negative check: the dropped one stays dropped.
        QTest::qWait(100);
        QCOMPARE(server.requestCount(), 1);
        QVERIFY(!droppedReported);
    }
};

QTEST_GUILESS_MAIN(TestCurlLibrary)
#include "tst_curllibrary.moc"
