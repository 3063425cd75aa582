#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

// The program's folders form layers, and every #include must point down or sideways within its
// own folder, never up or across:
//   core      state, clock, configuration, results, colour: depends on nothing of ours above it
//   api       the catalogue protocol: core only
//   ui        the design system: core only
//   platform  what differs by operating system: core only
//   screens   browse, title, player, downloads, account, startup, settings: core, api, ui and
//             platform, never each other or app
//   app       composes everything (so does main.cpp)
namespace {

const QStringList kScreens = { "browse", "title", "player", "downloads", "account", "startup", "settings" };
const QStringList kAreas = QStringList { "core", "api", "ui", "platform", "app" } + kScreens;

bool mayInclude(const QString &from, const QString &to)
{
    if (from == to || from == "app" || from == "main")
        return true;
    if (from == "core")
        return false;
    if (from == "api" || from == "ui" || from == "platform")
        return to == "core";
    if (kScreens.contains(from))
        return to == "core" || to == "api" || to == "ui" || to == "platform";
    return false;
}

// The folder under src/ a file belongs to; "main" for files at the top.
QString areaOf(const QString &srcRoot, const QString &path)
{
    const QString relative = QDir(srcRoot).relativeFilePath(path);
    return relative.contains('/') ? relative.section('/', 0, 0) : QStringLiteral("main");
}

struct Include
{
    QString file;
    int line;
    QString target;
};

QList<Include> quotedIncludes(const QString &path)
{
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"([^\"]+)\""));
    QList<Include> found;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return found;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const auto match = include.match(QString::fromUtf8(file.readLine()));
        if (match.hasMatch())
            found.append({ path, number, match.captured(1) });
    }
    return found;
}

// Where the build finds a quoted include: beside the including file, then in src/ and in every
// area folder (they are all include folders). Empty when it is not one of our files (generated
// sources); more than one match means the name is ambiguous.
QStringList resolve(const QString &srcRoot, const Include &include)
{
    QStringList folders = { QFileInfo(include.file).absolutePath(), srcRoot };
    for (const QString &area : kAreas)
        folders.append(srcRoot + '/' + area);
    QSet<QString> matches;
    for (const QString &folder : folders) {
        const QFileInfo candidate(folder + '/' + include.target);
        if (candidate.isFile())
            matches.insert(candidate.canonicalFilePath());
    }
    return matches.values();
}

}

class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    // The rule itself, so a mistake in it cannot pass every include by accident.
    void rule_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("core to core") << "core" << "core" << true;
        QTest::newRow("core to api") << "core" << "api" << false;
        QTest::newRow("core to ui") << "core" << "ui" << false;
        QTest::newRow("api to core") << "api" << "core" << true;
        QTest::newRow("api to app") << "api" << "app" << false;
        QTest::newRow("ui to api") << "ui" << "api" << false;
        QTest::newRow("platform to core") << "platform" << "core" << true;
        QTest::newRow("platform to ui") << "platform" << "ui" << false;
        QTest::newRow("screen to api") << "startup" << "api" << true;
        QTest::newRow("screen to platform") << "startup" << "platform" << true;
        QTest::newRow("screen to app") << "startup" << "app" << false;
        QTest::newRow("screen to another screen") << "browse" << "title" << false;
        QTest::newRow("app to a screen") << "app" << "browse" << true;
        QTest::newRow("main to app") << "main" << "app" << true;
    }
    void rule()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, allowed);
        QCOMPARE(mayInclude(from, to), allowed);
    }

    void everyIncludeFollowsTheLayers()
    {
        const QString srcRoot = QDir(QStringLiteral(ZORVANE_SOURCE_DIR)).canonicalPath();
        QStringList problems;
        int checked = 0;
        QDirIterator it(srcRoot, { "*.h", "*.cpp" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString from = areaOf(srcRoot, path);
            for (const Include &include : quotedIncludes(path)) {
                const QStringList targets = resolve(srcRoot, include);
                const QString where = QStringLiteral("%1:%2 includes \"%3\"")
                                              .arg(QDir(srcRoot).relativeFilePath(include.file))
                                              .arg(include.line)
                                              .arg(include.target);
                if (targets.size() > 1) {
                    problems.append(where + QStringLiteral(", which names more than one file"));
                    continue;
                }
                if (targets.isEmpty())
                    continue;
                ++checked;
                const QString to = areaOf(srcRoot, targets.first());
                if (!mayInclude(from, to))
                    problems.append(QStringLiteral("%1: %2 may not depend on %3").arg(where, from, to));
            }
        }
        QVERIFY2(checked > 50, "the sources were not found");
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
