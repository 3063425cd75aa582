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

QJsonObject readAll(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(in.readAll()).object();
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
    if (!(position >= SkippedStart))
        return false;
    return duration <= 0 || position < duration * (1.0 - SkippedEndShare);
}

std::optional<double> ResumePositions::position(const QString &url) const
{
    const QJsonValue entry = readAll(m_file).value(key(url));
    if (!entry.isObject())
        return std::nullopt;
    const double position = entry.toObject().value(QStringLiteral("position")).toDouble(-1);
    if (position < SkippedStart)
        return std::nullopt;
    return position;
}

void ResumePositions::store(const QString &url, double position, double duration)
{
    QJsonObject all = readAll(m_file);
    const QString name = key(url);
    if (!worthKeeping(position, duration)) {
        if (!all.contains(name))
            return;
        all.remove(name);
    } else {
        all.insert(name, QJsonObject { { QStringLiteral("position"), position },
                                       { QStringLiteral("saved"), QDateTime::currentSecsSinceEpoch() } });
        // The oldest entries go once there are too many, so the file stays small.
        while (all.size() > MaximumEntries) {
            auto oldest = std::min_element(all.begin(), all.end(), [](const QJsonValue &a, const QJsonValue &b) {
                return a.toObject().value(QStringLiteral("saved")).toDouble() < b.toObject().value(QStringLiteral("saved")).toDouble();
            });
            all.erase(oldest);
        }
    }
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(all).toJson(QJsonDocument::Compact)) < 0 || !out.commit())
        qCWarning(lcResume) << "Could not save the playing position:" << out.errorString();
}
