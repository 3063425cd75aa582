#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

// The program's folders form layers, and every #include, like every QML type a view uses, must
// point down or sideways within its own folder, never up or across:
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

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// QML text with its comments and string literals blanked out, so that only code is left to read
// type names from. Line breaks are kept.
QString qmlCode(const QString &text)
{
    QString code = text;
    qsizetype i = 0;
    const auto blank = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k < to && k < code.size(); ++k) {
            if (code.at(k) != u'\n')
                code[k] = u' ';
        }
    };
    while (i < code.size()) {
        const QChar c = code.at(i);
        if (c == u'/' && i + 1 < code.size() && code.at(i + 1) == u'/') {
            qsizetype end = code.indexOf(u'\n', i);
            end = end < 0 ? code.size() : end;
            blank(i, end);
            i = end;
        } else if (c == u'/' && i + 1 < code.size() && code.at(i + 1) == u'*') {
            qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            end = end < 0 ? code.size() : end + 2;
            blank(i, end);
            i = end;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            qsizetype end = i + 1;
            while (end < code.size() && code.at(end) != c)
                end += code.at(end) == u'\\' ? 2 : 1;
            end = std::min(end + 1, code.size());
            blank(i, end);
            i = end;
        } else {
            ++i;
        }
    }
    return code;
}

// Every capitalised name a QML file's code mentions outside a member access: the types it declares objects of, its
// property types, the singletons and enums it reads. Imports and pragmas name modules, not types.
QSet<QString> namesUsed(const QString &text)
{
    static const QRegularExpression directive(QStringLiteral("^\\s*(import|pragma)\\b[^\n]*"),
                                              QRegularExpression::MultilineOption);
    // A name after a dot is a member or an enum value (Screen.SettingsScreen), not a type.
    static const QRegularExpression name(QStringLiteral("(?<![.\\w])[A-Z][A-Za-z0-9_]*\\b"));
    QString code = qmlCode(text);
    code.replace(directive, QString());
    QSet<QString> names;
    for (auto it = name.globalMatch(code); it.hasNext();)
        names.insert(it.next().captured());
    return names;
}

// The QML types our sources make, by the name QML knows them by, with the folder each belongs to:
// a view is named by its file; a C++ type by its class or its QML_NAMED_ELEMENT, and a foreign
// registration (QML_FOREIGN) belongs where the class it stands for is declared.
QHash<QString, QString> qmlTypeAreas(const QString &srcRoot)
{
    QHash<QString, QString> areas;
    QDirIterator views(srcRoot, { "*.qml" }, QDir::Files, QDirIterator::Subdirectories);
    while (views.hasNext()) {
        const QString path = views.next();
        areas.insert(QFileInfo(path).completeBaseName(), areaOf(srcRoot, path));
    }
    static const QRegularExpression declaration(QStringLiteral("\\b(?:class|struct)\\s+(\\w+)[^;{()]*\\{"));
    static const QRegularExpression named(QStringLiteral("QML_NAMED_ELEMENT\\((\\w+)\\)"));
    static const QRegularExpression foreign(QStringLiteral("QML_FOREIGN\\((\\w+)\\)"));
    struct Registration
    {
        QString name;
        QString area;
        QString foreignClass;
    };
    QHash<QString, QString> classAreas;
    QList<Registration> registrations;
    QDirIterator headers(srcRoot, { "*.h" }, QDir::Files, QDirIterator::Subdirectories);
    while (headers.hasNext()) {
        const QString path = headers.next();
        const QString text = readText(path);
        QList<QRegularExpressionMatch> classes;
        for (auto it = declaration.globalMatch(text); it.hasNext();)
            classes.append(it.next());
        for (qsizetype k = 0; k < classes.size(); ++k) {
            const QString className = classes.at(k).captured(1);
            classAreas.insert(className, areaOf(srcRoot, path));
            const qsizetype end = k + 1 < classes.size() ? classes.at(k + 1).capturedStart() : text.size();
            const QString body = text.mid(classes.at(k).capturedStart(), end - classes.at(k).capturedStart());
            if (!body.contains(QLatin1String("QML_ELEMENT")) && !body.contains(QLatin1String("QML_NAMED_ELEMENT")))
                continue;
            const auto alias = named.match(body);
            registrations.append({ alias.hasMatch() ? alias.captured(1) : className, areaOf(srcRoot, path),
                                   foreign.match(body).captured(1) });
        }
    }
    for (const Registration &registration : registrations)
        areas.insert(registration.name, registration.foreignClass.isEmpty()
                                                ? registration.area
                                                : classAreas.value(registration.foreignClass, registration.area));
    return areas;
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

    // The reading of QML itself: names in comments, strings and imports are not uses.
    void namesUsedInQml_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("object, property type, singleton")
            << "Item {\n    property Dialogs d\n    Card { onClicked: SnackBars.show(x) }\n}"
            << QStringList { "Item", "Dialogs", "Card", "SnackBars" };
        QTest::newRow("enum value") << "Button { onClicked: Navigator.push(Screen.SettingsScreen) }"
                                    << QStringList { "Button", "Navigator", "Screen" };
        QTest::newRow("comments") << "// Dialogs\n/* SnackBars\n Card */ Item { }" << QStringList { "Item" };
        QTest::newRow("strings") << "Text { text: \"Dialogs\" + 'Card \\' SnackBars' + `Menu` }" << QStringList { "Text" };
        QTest::newRow("imports and pragmas") << "pragma Singleton\nimport QtQuick.Controls\nimport Zorvane\nQtObject { }"
                                             << QStringList { "QtObject" };
    }
    void namesUsedInQml()
    {
        QFETCH(QString, qml);
        QFETCH(QStringList, names);
        const QSet<QString> used = namesUsed(qml);
        QCOMPARE(used, QSet<QString>(names.cbegin(), names.cend()));
    }

    // The same layers for QML: a view may use the types of its own folder and of the folders its
    // C++ may include.
    void everyQmlTypeFollowsTheLayers()
    {
        const QString srcRoot = QDir(QStringLiteral(ZORVANE_SOURCE_DIR)).canonicalPath();
        const QHash<QString, QString> areas = qmlTypeAreas(srcRoot);
        // Named where they are declared: the design system's views, a C++ model, a foreign singleton.
        QCOMPARE(areas.value("Dialogs"), QStringLiteral("ui"));
        QCOMPARE(areas.value("HomePageModel"), QStringLiteral("browse"));
        QCOMPARE(areas.value("Theme"), QStringLiteral("ui"));
        QStringList problems;
        int checked = 0;
        QDirIterator it(srcRoot, { "*.qml" }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString from = areaOf(srcRoot, path);
            for (const QString &name : namesUsed(readText(path))) {
                const auto to = areas.constFind(name);
                if (to == areas.cend())
                    continue; // not one of ours
                ++checked;
                if (!mayInclude(from, *to))
                    problems.append(QStringLiteral("%1 uses %2: %3 may not depend on %4")
                                            .arg(QDir(srcRoot).relativeFilePath(path), name, from, *to));
            }
        }
        QVERIFY2(checked > 100, "the views were not found");
        problems.sort();
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
