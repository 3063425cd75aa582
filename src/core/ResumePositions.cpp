/*
 * Nothing is cached between calls: lookups parse the JSON file again, while store() and
 * storeWatched() read it, change one entry through put() and write the whole object back. No lock
 * covers that round trip, so changes have to come one after another. The watched flag outlives the
 * position: replaying a file may change or remove its position, but store() carries the flag over.
 */
#include "ResumePositions.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

namespace {
Q_LOGGING_CATEGORY(lcResume, "zorvane.player")

const QString kPosition = QStringLiteral("position");
const QString kDuration = QStringLiteral("duration");
const QString kWatched = QStringLiteral("watched");
const QString kSaved = QStringLiteral("saved");

// A missing or malformed file gives an empty object, so callers see no entries and the next write
// starts afresh.
QJsonObject readAll(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
}

void writeAll(const QString &file, const QJsonObject &all)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    // The data goes to a temporary file that replaces the real one at commit(); a failure before
    // that leaves the previous positions intact.
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(all).toJson(QJsonDocument::Compact)) < 0 || !out.commit())
        qCWarning(lcResume) << "Could not save the playing position:" << out.errorString();
}

// Puts `entry` under `name`, or removes the name when the entry holds nothing but its date; the
// oldest entries go once there are too many, so the file stays small.
void put(QJsonObject &all, const QString &name, QJsonObject entry)
{
    if (!entry.contains(kPosition) && !entry.value(kWatched).toBool()) {
        all.remove(name);
        return;
    }
    entry.insert(kSaved, QDateTime::currentSecsSinceEpoch());
    all.insert(name, entry);
    // An entry without a date counts as 0 and so goes first.
    while (all.size() > ResumePositions::MaximumEntries) {
        auto oldest = std::min_element(all.begin(), all.end(), [](const QJsonValue &a, const QJsonValue &b) {
            return a.toObject().value(kSaved).toDouble() < b.toObject().value(kSaved).toDouble();
        });
        all.erase(oldest);
    }
}
}

QString ResumePositions::defaultFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
            .filePath(QStringLiteral("resume-positions.json"));
}

ResumePositions::ResumePositions(QString file) : m_file(std::move(file)) { }

QString ResumePositions::key(const QString &url)
{
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool ResumePositions::worthKeeping(double position, double duration)
{
    // The negated test also turns down NaN, which a plain position < SkippedStart would let
    // through.
    if (!(position >= SkippedStart))
        return false;
    // Of 1000 s, positions from 10 up to but not including 950 are kept; with an unknown length
    // just the start rule applies.
    return duration <= 0 || position < duration * (1.0 - SkippedEndShare);
}

bool ResumePositions::countsAsWatched(double position, double duration)
{
    // Reached at 900 of 1000 s, while positions are still kept up to 950, so an entry can hold
    // both.
    return duration > 0 && position >= duration * WatchedShare;
}

std::optional<double> ResumePositions::position(const QString &url) const
{
    const QJsonValue entry = readAll(m_file).value(key(url));
    if (!entry.isObject())
        return std::nullopt;
    // A watched entry may lack a position; the -1 default then fails the test below.
    const double position = entry.toObject().value(kPosition).toDouble(-1);
    if (position < SkippedStart)
        return std::nullopt;
    return position;
}

void ResumePositions::store(const QString &url, double position, double duration)
{
    QJsonObject all = readAll(m_file);
    const QString name = key(url);
    const QJsonObject before = all.value(name).toObject();
    QJsonObject entry;
    if (worthKeeping(position, duration)) {
        entry.insert(kPosition, position);
        if (duration > 0)
            entry.insert(kDuration, duration);
    }
    // The entry is built from nothing, so an earlier flag has to be copied over here.
    if (before.value(kWatched).toBool() || countsAsWatched(position, duration))
        entry.insert(kWatched, true);
    if (entry.isEmpty() && before.isEmpty())
        return; // nothing was kept, and nothing is
    // An empty entry here means an earlier one must go: 3 s into an unwatched file last saved at
    // 400 s removes its name.
    put(all, name, entry);
    writeAll(m_file, all);
}

void ResumePositions::storeWatched(const QString &url)
{
    QJsonObject all = readAll(m_file);
    put(all, key(url), QJsonObject { { kWatched, true } });
    writeAll(m_file, all);
}

QHash<QString, ResumePositions::Mark> ResumePositions::marks() const
{
    QHash<QString, Mark> marks;
    const QJsonObject all = readAll(m_file);
    for (auto it = all.begin(); it != all.end(); ++it) {
        const QJsonObject entry = it.value().toObject();
        Mark mark;
        mark.watched = entry.value(kWatched).toBool();
        const double position = entry.value(kPosition).toDouble(-1);
        const double duration = entry.value(kDuration).toDouble(-1);
        if (!mark.watched && position < SkippedStart)
            continue;
        // 300 of 1200 s gives 0.25; without a length the share stays -1.
        if (!mark.watched && duration > 0)
            mark.share = std::clamp(position / duration, 0.0, 1.0);
        marks.insert(it.key(), mark);
    }
    return marks;
}
