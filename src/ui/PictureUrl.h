#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// What a picture box may load for a URL from the catalogue: the URL itself when it is a web
// address (http or https with a host), else an empty URL, so that nothing is loaded and the box
// shows its placeholder. Views never hand a catalogue's text to an Image directly.
class PictureUrl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PictureUrl(QObject *parent = nullptr) : QObject(parent) { }

    Q_INVOKABLE static QUrl of(const QString &url);
};
