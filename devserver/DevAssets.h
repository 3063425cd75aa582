#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <functional>
#include <mutex>

namespace devserver {

// Deterministic pseudo-random bytes: the byte at a position depends only on the seed and the
// position, so any range of a stream of several GiB can be produced without holding it.
void fillPseudoRandom(quint64 seed, quint64 offset, char *out, size_t length);

// Files the server makes or draws itself.
class DevAssets
{
public:
    using Log = std::function<void(const QString &)>;

    DevAssets(const QString &dataDir, Log log);

    // Sample video files made with ffmpeg into the data folder when missing. Without ffmpeg,
    // or when it fails, one line is logged and the media URLs answer 404.
    void prepareMedia();
    QString mediaFile(const QString &extension) const; // "mp4" or "mkv"; empty when unavailable

    QByteArray poster(qint64 id, bool thumbnail);
    static QByteArray subtitles();
    QByteArray subtitlesZip();
    QByteArray installer(const QString &version);
    QString installerSha256(const QString &version);

    static constexpr qint64 InstallerSize = 3 * 1024 * 1024;
    static QString websitePage();
    static QString downloadPage(const QString &baseUrl, const QString &version);

private:
    bool runFfmpeg(const QString &ffmpeg, const QStringList &arguments, const QString &target);

    QString m_mediaDir;
    Log m_log;
    QString m_mp4;
    QString m_mkv;

    std::mutex m_mutex;
    QHash<qint64, QByteArray> m_posters;
    QHash<qint64, QByteArray> m_thumbnails;
    QHash<QString, QByteArray> m_installers;
    QHash<QString, QString> m_installerHashes;
    QByteArray m_zip;
};

}
