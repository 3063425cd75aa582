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

// An ASS file in `dir` whose one event, shown for the first minute, is a filled box in one flat
// colour (RGB 0x12 0x34 0x56, which no sample video holds) at the top left of a 640×360 script,
// then `line`: what only a renderer that honours the file's styling draws.
inline QString writeStyledSubtitle(const QTemporaryDir &dir, const QString &name, const QString &line)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // ASS colours are &HAABBGGRR.
    file.write(QStringLiteral("[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n\n"
                              "[V4+ Styles]\nFormat: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
                              "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, "
                              "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                              "Style: Box,DejaVu Sans,24,&H00563412,&H00563412,&H00000000,&H00000000,0,0,0,0,100,100,0,0,1,0,0,"
                              "7,0,0,0,1\n\n"
                              "[Events]\nFormat: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                              "Dialogue: 0,0:00:00.00,0:01:00.00,Box,,0,0,0,,{\\pos(40,40)\\p1}m 0 0 l 160 0 160 90 0 90{\\p0}\n"
                              "Dialogue: 0,0:00:00.00,0:01:00.00,Box,,0,0,0,,%1\n")
                       .arg(line)
                       .toUtf8());
    return path;
}
