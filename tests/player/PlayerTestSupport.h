#pragma once

#include "DevServer.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The local catalogue with its sample videos (made with ffmpeg on first start), shared by a suite.
class SampleMedia
{
public:
    bool start()
    {
        devserver::DevServerOptions options;
        options.port = 0;
        options.dataDir = m_data.path();
        options.log = [](const QString &) {};
        m_server = std::make_unique<devserver::DevServer>(options);
        QString error;
        if (!m_server->start(&error)) {
            qWarning() << "The local catalogue did not start:" << error;
            return false;
        }
        return true;
    }
    // 30 s, one audio track.
    QString mp4() const { return m_server->baseUrl() + QStringLiteral("/media/sample.mp4"); }
    // 10 s, two audio tracks ("Japanese"/jpn, "Persian dub"/per).
    QString mkv() const { return m_server->baseUrl() + QStringLiteral("/media/sample.mkv"); }
    QString missing() const { return m_server->baseUrl() + QStringLiteral("/no-such-file.mp4"); }
    QString baseUrl() const { return m_server->baseUrl(); }

private:
    QTemporaryDir m_data;
    std::unique_ptr<devserver::DevServer> m_server;
};

// A SubRip file in `dir` whose one cue, `line`, shows for the first minute.
inline QString writeSubtitle(const QTemporaryDir &dir, const QString &name, const QString &line)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(QStringLiteral("1\n00:00:00,000 --> 00:01:00,000\n%1\n\n").arg(line).toUtf8());
    return path;
}
