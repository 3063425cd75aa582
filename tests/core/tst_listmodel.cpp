/*
 * Tests a list model that loads its rows page by page, with the test itself playing the server.
 * TitleList passes each page request to a PageRequests object, which holds the promise until the
 * test answers it; deliver() then lets the answer reach the model. Checked ties the two to Qt's
 * model tester, which ends the program if the model's signals and contents disagree. The grid test
 * takes another route: LargeList supplies its rows itself, and a real GridView does the asking.
 */
#include "PagedList.h"
#include "UiTestSupport.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QPromise>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <numeric>

namespace {

// The tests tell rows apart by id, while the tag in the name tells which answer a row came from.
struct Title
{
    int id = 0;
    QString name;
};
using Page = QList<Title>;

// Every page a list asked for, in order, each answered when the test says so. It lives outside
// the list so that a request can be answered after the list is gone.
struct PageRequests
{
    struct Request
    {
        int page = 0;
        QString query;
        // Shared because QPromise can be moved but not copied, while this struct is stored by
        // value in a QList.
        std::shared_ptr<QPromise<Result<Page>>> promise;
        // Lets open() find what is still waiting and keeps answer() from finishing the same
        // promise twice.
        bool answered = false;
    };
    QList<Request> list;

    // Returns a future that stays unfinished until answer() is called, so a test can look at the
    // model while it waits. The query is stored by value, so a later change in the list does not
    // alter an earlier request.
    Future<Page> open(int page, const QString &query)
    {
        auto promise = std::make_shared<QPromise<Result<Page>>>();
        promise->start();
        list.append({ page, query, promise, false });
        return promise->future();
    }

    // The full history, answered or not, so a test can prove that nothing extra was asked for.
    QList<int> pages() const
    {
        QList<int> pages;
        for (const Request &r : list)
            pages.append(r.page);
        return pages;
    }

    // The index of the only unanswered request; -1 when none is open, -2 when several are.
    int open() const
    {
        int found = -1;
        // Once found is -2 it stays there, because it is no longer -1. With requests 1 and 3 open
        // it goes from -1 to 1 to -2.
        for (int i = 0; i < list.size(); ++i)
            if (!list[i].answered)
                found = found == -1 ? i : -2;
        return found;
    }

    // Takes an index from open() or a known position in the list; a plain Page or a Failure
    // converts to the result. A failing check in here returns only from this function, not from
    // the test.
    void answer(int index, const Result<Page> &result)
    {
        Request &r = list[index];
        QVERIFY(!r.answered);
        // Marked before the promise is finished, so anything that runs on finishing already sees
        // this request as closed.
        r.answered = true;
        r.promise->addResult(result);
        r.promise->finish();
    }
};

// Lets answered futures reach their models: their watchers report through posted events.
void deliver()
{
    // Until this runs, a model still shows its state from before the answer, so tests call
    // deliver() between answering and checking.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// `count` titles numbered from `first`, named after `tag`.
Page titles(int first, int count, const QString &tag = QStringLiteral("t"))
{
    // titles(7, 2) gives ids 7 and 8 named t7 and t8. A count of 0 gives an empty page, the answer
    // that ends a paged list.
    Page page;
    for (int i = first; i < first + count; ++i)
        page.append({ i, tag + QString::number(i) });
    return page;
}

// A list as a screen would write one, its pages handed out by the test.
class TitleList : public PagedList<Title>
{
    Q_OBJECT
public:
    // Starting above Qt::UserRole keeps clear of Qt's own roles. The enumerator names matter too:
    // QML sees PosterUrlRole as posterUrl, so renaming one changes what a delegate must ask for.
    enum Role { IdRole = Qt::UserRole + 1, NameRole, PosterUrlRole };
    // Puts the enumerator names into the meta-object, where they can be read at run time.
    Q_ENUM(Role)

    TitleList(PageRequests *requests, Paging paging = Paging::Paged) : PagedList(paging), m_requests(requests) { }

    QHash<int, QByteArray> roleNames() const override { return roleNamesOf<Role>(); }

    // The screen's own edits, open to the tests.
    using PagedList::insertRow;
    using PagedList::removeAllRows;
    using PagedList::removeRowsWhere;

    // The query is stored before the reload because the reload asks for page 1 at once, and
    // fetchPage reads m_query.
    void setQuery(const QString &query)
    {
        m_query = query;
        reload();
    }

protected:
    Future<Page> fetchPage(int page) override { return m_requests->open(page, m_query); }

    QVariant roleData(const Title &row, int role) const override
    {
        switch (role) {
        case IdRole:
            return row.id;
        case NameRole:
            return row.name;
        case PosterUrlRole:
            return QStringLiteral("https://posters.test/%1.jpg").arg(row.id);
        }
        // An unknown role gives an invalid QVariant, which is how a view learns that there is
        // nothing to show for it.
        return {};
    }

private:
    // Not owned. It must outlive each call to fetchPage, which is why the tests declare the
    // requests before the list.
    PageRequests *m_requests;
    QString m_query;
};

// A list of 10,000 titles in one answer, for the view test.
class LargeList : public PagedList<int>
{
    Q_OBJECT
public:
    // The role reaches QML as title, the name of the required property in the grid's delegate.
    enum Role { TitleRole = Qt::UserRole + 1 };
    Q_ENUM(Role)

    LargeList() : PagedList(Paging::Unpaged) { }
    QHash<int, QByteArray> roleNames() const override { return roleNamesOf<Role>(); }
    // Counts the fetches so that the grid test can show that scrolling asks for nothing more.
    int requests = 0;

protected:
    Future<QList<int>> fetchPage(int) override
    {
        ++requests;
        QList<int> all(10000);
        // Fills the rows with 0 to 9999, so row n is shown as "Title n". The page number is
        // ignored, as everything comes in one answer.
        std::iota(all.begin(), all.end(), 0);
        return readyFuture<QList<int>>(all);
    }
    QVariant roleData(const int &row, int role) const override
    {
        return role == TitleRole ? QVariant(QStringLiteral("Title %1").arg(row)) : QVariant();
    }
};

// Reads the stored rows directly and not through data(), so a fault in the roles cannot hide or
// imitate a wrong order.
QList<int> idsOf(const TitleList &list)
{
    QList<int> ids;
    for (const Title &t : list.rows())
        ids.append(t.id);
    return ids;
}

// A list checked by QAbstractItemModelTester for its whole life.
struct Checked
{
    // The order of the members counts. The requests must exist before the list that points to them
    // and go after it, and the tester, declared last, is gone before the list it watches.
    PageRequests requests;
    TitleList list;
    QAbstractItemModelTester tester;

    explicit Checked(PagedListModel::Paging paging = PagedListModel::Paging::Paged)
        : list(&requests, paging), tester(&list, QAbstractItemModelTester::FailureReportingMode::Fatal)
    {
    }

    // Starts the first load (the tester may already have) and answers page 1 with `rows`.
    void loadFirstPage(const Page &rows)
    {
        // Calling this when the tester has already started the load adds no second request. Index
        // 0 is required below, so the helper suits only a list that has asked for nothing but its
        // first page.
        list.fetchMore();
        const int first = requests.open();
        QCOMPARE(first, 0);
        requests.answer(first, rows);
        deliver();
    }
};

} // namespace

class TestListModel : public QObject
{
    Q_OBJECT

private slots:
    void roleNamesComeFromTheRoleEnum()
    {
        Checked c;
        const QHash<int, QByteArray> expected { { TitleList::IdRole, "id" },
                                                 { TitleList::NameRole, "name" },
                                                 { TitleList::PosterUrlRole, "posterUrl" } };
        QCOMPARE(c.list.roleNames(), expected);

        c.loadFirstPage(titles(7, 2));
        // The page holds ids 7 and 8, so row 1 is the title with id 8.
        const QModelIndex second = c.list.index(1);
        QCOMPARE(c.list.data(second, TitleList::IdRole), QVariant(8));
        QCOMPARE(c.list.data(second, TitleList::NameRole), QVariant(QStringLiteral("t8")));
        QCOMPARE(c.list.data(second, TitleList::PosterUrlRole), QVariant(QStringLiteral("https://posters.test/8.jpg")));
        QVERIFY(!c.list.data(second, Qt::DisplayRole).isValid());
        // Row 2 is one past the end of the two rows; reading there must give an invalid value and
        // not crash.
        QVERIFY(!c.list.data(c.list.index(2), TitleList::IdRole).isValid());
    }

    // A screen's own edits after the server confirmed: rows matching anywhere go, in one or
    // several runs; a row goes in at the front; the list empties. The tester checks every signal.
    void localEdits_data()
    {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<int>("remove");
        QTest::addColumn<QList<int>>("left");
        QTest::newRow("one in the middle") << QList<int> { 1, 2, 3 } << 2 << QList<int> { 1, 3 };
        // The sevens form three separate runs, at the start, in the middle and at the end, so
        // positions shift while rows are being removed and the signals must still be right.
        QTest::newRow("scattered") << QList<int> { 7, 1, 7, 7, 2, 7 } << 7 << QList<int> { 1, 2 };
        QTest::newRow("all of them") << QList<int> { 7, 7 } << 7 << QList<int> {};
        // With no match the call must report 0 and leave the rows as they were.
        QTest::newRow("none") << QList<int> { 1, 2 } << 9 << QList<int> { 1, 2 };
    }
    void localEdits()
    {
        QFETCH(QList<int>, ids);
        QFETCH(int, remove);
        QFETCH(QList<int>, left);
        // Unpaged, so the single answer already ends the list; the checks on reachedEnd further
        // down depend on it.
        Checked c(PagedListModel::Paging::Unpaged);
        Page rows;
        for (int id : ids)
            rows.append({ id, QStringLiteral("t%1").arg(id) });
        c.loadFirstPage(rows);
        QCOMPARE(c.list.removeRowsWhere([remove](const Title &t) { return t.id == remove; }), ids.count(remove));
        QCOMPARE(idsOf(c.list), left);
        QCOMPARE(c.list.count(), left.size());

        // In the row where all titles matched, this inserts into an empty list; in the others it
        // goes in front of the rows that are left.
        c.list.insertRow(0, { 50, QStringLiteral("front") });
        QCOMPARE(c.list.data(c.list.index(0), TitleList::IdRole), QVariant(50));
        c.list.removeAllRows();
        QCOMPARE(c.list.count(), 0);
        QVERIFY(c.list.reachedEnd()); // an edit is not a reason to fetch again
        QVERIFY(!c.list.canFetchMore());
    }

    void pagesUntilAnEmptyOne_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QList<int>>("expectedPages");

        // The pages hold 20, 20, 5 and 0 rows. A short page does not end the list, only an empty
        // one does, so page 4 is still asked for.
        QTest::newRow("45 at 20: the 4th page is empty") << 45 << 20 << QList<int> { 1, 2, 3, 4 };
        QTest::newRow("40 at 20: a full last page is not the end") << 40 << 20 << QList<int> { 1, 2, 3 };
        QTest::newRow("5 at 20") << 5 << 20 << QList<int> { 1, 2 };
        // Page 1 is itself the empty page, so one request is enough.
        QTest::newRow("nothing at all") << 0 << 20 << QList<int> { 1 };
    }

    void pagesUntilAnEmptyOne()
    {
        QFETCH(int, total);
        QFETCH(int, pageSize);
        QFETCH(QList<int>, expectedPages);

        // Checked is not used here because its tester may start the first load at once, and the
        // spies have to be connected before that to count every signal.
        struct
        {
            PageRequests requests;
            TitleList list { &requests };
        } c;
        QSignalSpy loading(&c.list, &PagedListModel::loadingChanged);
        QSignalSpy firstLoad(&c.list, &PagedListModel::firstLoadPendingChanged);
        QSignalSpy end(&c.list, &PagedListModel::reachedEndChanged);
        QSignalSpy count(&c.list, &PagedListModel::countChanged);
        QSignalSpy page(&c.list, &PagedListModel::pageChanged);
        QSignalSpy failure(&c.list, &PagedListModel::failureTextChanged);
        // The tester asks for more as soon as it sees the list, as a view does.
        QAbstractItemModelTester tester(&c.list, QAbstractItemModelTester::FailureReportingMode::Fatal);

        c.list.fetchMore();
        // The loop runs while a request is open. Two open at once make open() return -2, which
        // enters the loop and fails on the check for a valid index.
        for (int round = 0; c.requests.open() != -1; ++round) {
            // The longest row needs four rounds, so ten is ample; the limit turns endless asking
            // into a failure instead of a hang.
            QVERIFY2(round < 10, "the list keeps asking");
            const int open = c.requests.open();
            QVERIFY(open >= 0);
            const int asked = c.requests.list[open].page;
            // The two flags take turns: page 1 is announced as the pending first load, each later
            // page as loading, and never both together.
            QCOMPARE(c.list.firstLoadPending(), asked == 1);
            QCOMPARE(c.list.loading(), asked > 1);
            QVERIFY(!c.list.canFetchMore());

            const int first = (asked - 1) * pageSize;
            // The bound covers both ends. With 45 titles, page 3 starts at 40 and has 5 left; page
            // 4 starts at 60 with -15 left, which becomes 0 and so an empty page.
            c.requests.answer(open, titles(first, qBound(0, total - first, pageSize)));
            deliver();
            QCOMPARE(c.list.page(), asked);
            QVERIFY(!c.list.loading());
            QVERIFY(!c.list.firstLoadPending());

            // However often a view asks, the next page is asked for once.
            c.list.fetchMore();
            c.list.fetchNext();
            c.list.fetchMore();
        }

        QCOMPARE(c.requests.pages(), expectedPages);
        QVERIFY(c.list.reachedEnd());
        QVERIFY(!c.list.canFetchMore());
        QCOMPARE(c.list.count(), total);
        QList<int> allIds(total);
        std::iota(allIds.begin(), allIds.end(), 0);
        QCOMPARE(idsOf(c.list), allIds);
        // The empty page counts as well: 45 titles end on page 4, although the last rows came with
        // page 3.
        QCOMPARE(c.list.page(), expectedPages.size());

        // Each value announced only when it changed.
        const qsizetype nextPages = expectedPages.size() - 1;
        // Loading goes on and off once for each page after the first, so 45 at 20 gives three
        // further pages and six signals.
        QCOMPARE(loading.count(), 2 * nextPages);
        QCOMPARE(firstLoad.count(), 2);
        QCOMPARE(end.count(), 1);
        // Rounded up, this is the number of pages that brought rows: (45 + 19) / 20 = 3. The empty
        // page changes no count and must announce none.
        QCOMPARE(count.count(), total == 0 ? 0 : (total + pageSize - 1) / pageSize);
        QCOMPARE(page.count(), expectedPages.size());
        QCOMPARE(failure.count(), 0);
    }

    void oneRequestAtATime_data()
    {
        QTest::addColumn<bool>("firstPageAnswered");
        QTest::newRow("while the first page is awaited") << false;
        QTest::newRow("while a next page is awaited") << true;
    }

    void oneRequestAtATime()
    {
        QFETCH(bool, firstPageAnswered);
        Checked c;
        if (firstPageAnswered) {
            c.loadFirstPage(titles(0, 20));
            c.list.fetchMore();
        } else {
            c.list.fetchMore();
        }
        const QList<int> asked = c.requests.pages();
        // Page 1 alone, or page 1 answered and page 2 on its way. This is the state that the
        // repeated calls below must leave untouched.
        QCOMPARE(asked.size(), firstPageAnswered ? 2 : 1);

        // Both ways of asking are tried, the view's fetchMore and the direct fetchNext, as neither
        // may get round the request in flight.
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!c.list.canFetchMore());
            c.list.fetchMore();
            c.list.fetchNext();
        }
        QCOMPARE(c.requests.pages(), asked);
    }

    // Answers to requests that a reload or a new query superseded change nothing, whatever
    // order they arrive in and whether they succeed or fail.
    void supersededAnswersAreDropped_data()
    {
        QTest::addColumn<bool>("nextPageInFlight"); // else the first page is
        QTest::addColumn<bool>("newQuery");         // else a plain reload
        QTest::addColumn<int>("restarts");          // how many reloads or new queries follow
        QTest::addColumn<bool>("staleFails");
        QTest::addColumn<bool>("newestFirst");

        QTest::newRow("reload while page 2 is in flight, old page arrives first") << true << false << 1 << false << false;
        QTest::newRow("reload while page 2 is in flight, old page arrives last") << true << false << 1 << false << true;
        QTest::newRow("reload while page 2 is in flight, old page fails") << true << false << 1 << true << false;
        QTest::newRow("two reloads answered in reverse order") << false << false << 2 << false << true;
        QTest::newRow("new query while page 1 is in flight") << false << true << 1 << false << false;
        QTest::newRow("new query while page 2 is in flight") << true << true << 1 << false << true;
        QTest::newRow("two new queries answered in reverse order") << false << true << 2 << false << true;
        QTest::newRow("two new queries answered in order") << false << true << 2 << false << false;
        // Four requests: page 1 answered, then page 2 and the page 1 of q1 left open, and the page
        // 1 of q2 as the newest.
        QTest::newRow("page 2 and a query superseded, both fail after the newest answer")
                << true << true << 2 << true << true;
    }

    void supersededAnswersAreDropped()
    {
        QFETCH(bool, nextPageInFlight);
        QFETCH(bool, newQuery);
        QFETCH(int, restarts);
        QFETCH(bool, staleFails);
        QFETCH(bool, newestFirst);

        Checked c;
        if (nextPageInFlight) {
            c.loadFirstPage(titles(0, 20, "old"));
            c.list.fetchMore();
            QVERIFY(c.list.loading());
        } else {
            c.list.fetchMore();
        }
        for (int r = 1; r <= restarts; ++r) {
            if (newQuery)
                c.list.setQuery(QStringLiteral("q%1").arg(r));
            else
                c.list.reload();
        }
        // A plain reload keeps the query the list had, which in these rows is empty.
        const QString query = newQuery ? QStringLiteral("q%1").arg(restarts) : QString();

        // The list was emptied and page 1 of the newest query asked for.
        QCOMPARE(c.list.count(), 0);
        QCOMPARE(c.list.page(), 0);
        QVERIFY(c.list.firstLoadPending());
        QVERIFY(!c.list.loading());
        // Each restart appends one request, so the newest is the last. After two reloads during
        // the first load, requests 0 and 1 are stale and 2 is the newest.
        const int newest = int(c.requests.list.size()) - 1;
        QCOMPARE(c.requests.list[newest].page, 1);
        QCOMPARE(c.requests.list[newest].query, query);

        QList<int> stale;
        for (int i = 0; i < newest; ++i)
            if (!c.requests.list[i].answered)
                stale.append(i);
        QCOMPARE(stale.size(), restarts); // each restart superseded one request
        // Stale rows get ids from 100 × (i + 1) and the tag "stale", well apart from the 500 to
        // 502 of the newest answer, so one that slipped in would show.
        const auto answerStale = [&] {
            for (int i : stale)
                c.requests.answer(i, staleFails ? Result<Page>(Failure::plain("stale"))
                                                : Result<Page>(titles(100 * (i + 1), 20, "stale")));
        };

        if (newestFirst) {
            // The late answers arrive when the list is already filled, so they must neither add
            // rows nor set a failure text over a good result.
            c.requests.answer(newest, titles(500, 3, "new"));
            deliver();
            answerStale();
            deliver();
        } else {
            answerStale();
            deliver();
            // Still waiting for the newest request, with nothing stale shown.
            QCOMPARE(c.list.count(), 0);
            QVERIFY(c.list.firstLoadPending());
            QVERIFY(c.list.failureText().isEmpty());
            c.requests.answer(newest, titles(500, 3, "new"));
            deliver();
        }

        QCOMPARE(idsOf(c.list), (QList<int> { 500, 501, 502 }));
        QCOMPARE(c.list.data(c.list.index(0), TitleList::NameRole), QVariant(QStringLiteral("new500")));
        QCOMPARE(c.list.page(), 1);
        QVERIFY(c.list.failureText().isEmpty());
        QVERIFY(!c.list.firstLoadPending());
        QVERIFY(!c.list.loading());
        QVERIFY(!c.list.reachedEnd());

        // The list carries on from the newest request's page 1.
        c.list.fetchMore();
        // Asking for page 2 shows that a stale page did not move the page counter on.
        QCOMPARE(c.requests.list.last().page, 2);
        QCOMPARE(c.requests.list.last().query, query);
    }

    void failedNextPageKeepsRowsAndIsAskedAgain_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("text");
        // Expected texts differ by kind: a plain or token failure shows a prefix before its
        // message, a transport failure or time-out shows the message alone.
        QTest::newRow("our own check") << Failure::plain("bad page") << "Exception: bad page";
        QTest::newRow("token refused") << Failure::token("expired") << "TokenException: expired";
        QTest::newRow("connection lost") << Failure::transport("Connection closed") << "Connection closed";
        QTest::newRow("time-out") << Failure::timeout("no answer in time") << "no answer in time";
    }

    void failedNextPageKeepsRowsAndIsAskedAgain()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, text);

        Checked c;
        c.loadFirstPage(titles(0, 20));
        c.list.fetchMore();
        // Connected after the first page has loaded, so it counts only the failure and its
        // clearing.
        QSignalSpy failureChanged(&c.list, &PagedListModel::failureTextChanged);
        c.requests.answer(1, failure);
        deliver();

        QCOMPARE(c.list.failureText(), text);
        QCOMPARE(c.list.count(), 20);
        QCOMPARE(idsOf(c.list).last(), 19);
        // The page number stays at 1, and that is what makes the next attempt ask for page 2 again
        // and not skip to page 3.
        QCOMPARE(c.list.page(), 1);
        QVERIFY(!c.list.loading());
        QVERIFY(!c.list.reachedEnd());
        QVERIFY(c.list.canFetchMore());

        c.list.fetchMore();
        QCOMPARE(c.requests.pages(), (QList<int> { 1, 2, 2 }));
        QVERIFY(c.list.loading());
        QVERIFY(c.list.failureText().isEmpty()); // retrying, no longer failed

        // Request 2 is the second try at page 2. Its ids 20 to 39 follow the 20 rows that were
        // kept, which makes 40.
        c.requests.answer(2, titles(20, 20));
        deliver();
        QCOMPARE(c.list.count(), 40);
        QCOMPARE(c.list.page(), 2);
        QVERIFY(c.list.failureText().isEmpty());
        QCOMPARE(failureChanged.count(), 2); // set, then cleared by the retry
    }

    void failedFirstLoadLeavesTheListEmpty_data()
    {
        QTest::addColumn<bool>("paged");
        QTest::newRow("paged") << true;
        QTest::newRow("unpaged") << false;
    }

    void failedFirstLoadLeavesTheListEmpty()
    {
        QFETCH(bool, paged);
        Checked c(paged ? PagedListModel::Paging::Paged : PagedListModel::Paging::Unpaged);
        c.list.fetchMore();
        c.requests.answer(0, Failure::transport("Connection refused"));
        deliver();

        QCOMPARE(c.list.count(), 0);
        QCOMPARE(c.list.failureText(), QStringLiteral("Connection refused"));
        QCOMPARE(c.list.page(), 0);
        // A failure is not the end, not even for an unpaged list; otherwise the list would refuse
        // to try again.
        QVERIFY(!c.list.reachedEnd());
        QVERIFY(!c.list.firstLoadPending());
        QVERIFY(!c.list.loading());

        // The next attempt asks for page 1 again and counts as the first load.
        c.list.fetchMore();
        QCOMPARE(c.requests.pages(), (QList<int> { 1, 1 }));
        QVERIFY(c.list.firstLoadPending());
        c.requests.answer(1, titles(0, 4));
        deliver();
        QCOMPARE(c.list.count(), 4);
        QCOMPARE(c.list.page(), 1);
        // The same four rows end an unpaged list and leave a paged one open for page 2.
        QCOMPARE(c.list.reachedEnd(), !paged);
        QVERIFY(c.list.failureText().isEmpty());
    }

    void unpagedListEndsAfterItsFirstAnswer_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty") << 0;
        QTest::newRow("a few") << 3;
        QTest::newRow("more than a page of a paged list") << 60;
    }

    void unpagedListEndsAfterItsFirstAnswer()
    {
        QFETCH(int, rows);
        Checked c(PagedListModel::Paging::Unpaged);
        c.loadFirstPage(titles(0, rows));

        QCOMPARE(c.list.count(), rows);
        QVERIFY(c.list.reachedEnd());
        QVERIFY(!c.list.canFetchMore());
        c.list.fetchMore();
        c.list.fetchNext();
        QCOMPARE(c.requests.pages(), QList<int> { 1 });

        // A reload asks again and ends again.
        c.list.reload();
        QVERIFY(!c.list.reachedEnd());
        QCOMPARE(c.list.count(), 0);
        // One row more than the first time, so rows left over from before the reload could not
        // satisfy the count, even in the empty case.
        c.requests.answer(1, titles(10, rows + 1));
        deliver();
        QCOMPARE(c.requests.pages(), (QList<int> { 1, 1 }));
        QCOMPARE(c.list.count(), rows + 1);
        QVERIFY(c.list.reachedEnd());
    }

    void reloadStartsOverAfterTheEnd()
    {
        Checked c;
        c.loadFirstPage(titles(0, 20));
        c.list.fetchMore();
        // An empty page 2 is what marks the end here.
        c.requests.answer(1, Page {});
        deliver();
        QVERIFY(c.list.reachedEnd());

        QSignalSpy reset(&c.list, &QAbstractItemModel::modelReset);
        c.list.reload();
        // A reload shows as a single model reset, so an attached view drops its rows in one step.
        QCOMPARE(reset.count(), 1);
        QCOMPARE(c.list.count(), 0);
        QCOMPARE(c.list.page(), 0);
        QVERIFY(!c.list.reachedEnd());
        QVERIFY(c.list.firstLoadPending());
        // The last 1 comes from the reload itself; no fetchMore was needed to start it.
        QCOMPARE(c.requests.pages(), (QList<int> { 1, 2, 1 }));

        // These ids start at 40, so the final check can tell the new rows from the first load,
        // which started at 0.
        c.requests.answer(2, titles(40, 20));
        deliver();
        c.list.fetchMore();
        QCOMPARE(c.requests.pages(), (QList<int> { 1, 2, 1, 2 }));
        QCOMPARE(idsOf(c.list).first(), 40);
    }

    // A screen closed while its page was on the way: the answer goes nowhere, and a list still
    // alive gets its own answer delivered in the same pass.
    void listDestroyedWhileAPageIsPending()
    {
        PageRequests closedRequests;
        auto *closed = new TitleList(&closedRequests);
        // The tester is made a child of the list, so deleting the list removes it too.
        new QAbstractItemModelTester(closed, QAbstractItemModelTester::FailureReportingMode::Fatal, closed);
        QPointer<TitleList> guard(closed);
        closed->fetchMore();
        QCOMPARE(closedRequests.open(), 0);

        Checked alive;
        alive.list.fetchMore();

        delete closed;
        QVERIFY(guard.isNull());
        // The promise is kept by closedRequests, so it can still be finished although the list
        // that asked is gone. Both answers are given before the single deliver() that follows.
        closedRequests.answer(0, titles(0, 20));
        alive.requests.answer(0, titles(0, 20));
        deliver();
        // Runs any deleteLater calls still pending, which processEvents outside an event loop
        // leaves waiting, so trouble there shows up inside this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(alive.list.count(), 20);
    }

    // A grid of 10,000 titles creates delegates only for what is on screen, and the view's own
    // fetchMore is what loads the list.
    void gridCreatesOnlyVisibleDelegates()
    {
        // Gathers warnings from here on, so a QML binding error fails the test at its end even
        // when the picture looks right.
        UiTestSupport::WarningCollector warnings;
        LargeList titles;
        QAbstractItemModelTester tester(&titles, QAbstractItemModelTester::FailureReportingMode::Fatal);

        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            Window {
                id: root
                required property QtObject titles
                property int created: 0
                property alias grid: grid
                width: 800; height: 600; visible: true
                GridView {
                    id: grid
                    anchors.fill: parent
                    cellWidth: 100; cellHeight: 150
                    model: root.titles
                    delegate: Text {
                        required property string title
                        width: 100; height: 150
                        text: title
                        Component.onCompleted: root.created++
                    }
                }
            })",
                          QUrl(QStringLiteral("qrc:/tst_listmodel/Grid.qml")));
        // Declared after the engine and the titles, so the window goes first and nothing in it
        // outlives the engine or model it uses.
        std::unique_ptr<QObject> root(
                component.createWithInitialProperties({ { "titles", QVariant::fromValue<QObject *>(&titles) } }));
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));

        auto *grid = root->property("grid").value<QQuickItem *>();
        QVERIFY(grid);
        // The view may need a few passes of the event loop to take in the rows, so this waits
        // instead of checking once.
        QTRY_COMPARE(grid->property("count").toInt(), 10000);
        QTRY_VERIFY(itemAt(grid, 0));
        QCOMPARE(itemAt(grid, 0)->property("text").toString(), QStringLiteral("Title 0"));
        QCOMPARE(titles.requests, 1);
        QVERIFY(titles.reachedEnd());

        const int createdAtTop = root->property("created").toInt();
        // The window shows 8 columns by 4 rows, or 32 cells. The limit of 200 leaves room for what
        // the view prepares outside the visible area and is still far below 10,000.
        QVERIFY2(createdAtTop > 0 && createdAtTop < 200, qPrintable(QString::number(createdAtTop)));

        // Jumping to the end builds the last screenful, not everything in between.
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QTRY_VERIFY(itemAt(grid, 9999));
        QCOMPARE(itemAt(grid, 9999)->property("text").toString(), QStringLiteral("Title 9999"));
        const int createdInAll = root->property("created").toInt();
        // created only grows, so this total covers both the top and the end of the list; building
        // the rows between would push it far past the limit.
        QVERIFY2(createdInAll < 400, qPrintable(QString::number(createdInAll)));
        QCOMPARE(titles.requests, 1);

        QVERIFY2(warnings.warnings().isEmpty(), qPrintable(warnings.warnings().join('\n')));
    }

private:
    // Goes through the meta-object because Qt offers no public C++ class for GridView. The result
    // stays null while the view has no delegate for that index, which lets callers wait for one.
    static QQuickItem *itemAt(QQuickItem *view, int index)
    {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, index));
        return item;
    }
};

// The grid test opens a window, so this needs the full GUI application and not the guiless one.
QTEST_MAIN(TestListModel)
#include "tst_listmodel.moc"
