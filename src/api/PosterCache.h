#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// Posters are kept on disk, in the program's cache folder and within a size limit, so that coming
// back to a page or starting the program again shows them without downloading them again.
// Pictures are plain GETs of the URLs the catalogue gives, with no header of ours, and only of
// web addresses (http or https with a host): any other URL fails without being read.
class PosterCache : public QQmlNetworkAccessManagerFactory
{
public:
    static constexpr qint64 MaximumBytes = 200LL * 1024 * 1024;

    // `folder` empty: the "posters" folder under the program's cache location.
    explicit PosterCache(QString folder = QString());

    // The network access of the views' pictures (QML calls this on its loader threads).
    QNetworkAccessManager *create(QObject *parent) override;

    QString folder() const { return m_folder; }
    static QString defaultFolder();
    // Empties the cache (the settings screen's "clear cache").
    static void clear(const QString &folder = defaultFolder());

private:
    QString m_folder;
};
