#pragma once

#include "TitleScreenModel.h"
#include "api/AnimeDetail.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The rows of one part of a title's file tab: the episodes of one season of a group, or the
// group's plain links. A section makes one when it opens and drops it when it closes, so a long
// series costs rows only for the seasons someone looks at. It keeps the files it was made with;
// a newer record of the title is a new set of sections.
class TitleFileList : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    // Where the files and their watched marks come from.
    Q_PROPERTY(TitleScreenModel *source READ source WRITE setSource NOTIFY sourceChanged)
    // Which group of the source's file groups, and which of its seasons; -1: the group's links.
    Q_PROPERTY(int group READ group WRITE setGroup NOTIFY sourceChanged)
    Q_PROPERTY(int season READ season WRITE setSeason NOTIFY sourceChanged)

public:
    enum Role {
        LabelRole = Qt::UserRole + 1, // shown
        PressLabelRole,               // what a press is judged by
        UrlRole,
        IconRole,                     // the icon's name
        WatchedRole,                  // the player counts the file as watched
        WatchedShareRole,             // how far it was played, 0 to 1; -1 when not part-way
    };
    Q_ENUM(Role)

    explicit TitleFileList(QObject *parent = nullptr);

    TitleScreenModel *source() const { return m_source; }
    void setSource(TitleScreenModel *source);
    int group() const { return m_group; }
    void setGroup(int group);
    int season() const { return m_season; }
    void setSeason(int season);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static QString iconOf(AnimeDetail::File::Kind kind);

signals:
    void sourceChanged();

private:
    // Takes the files the source, group and season now name.
    void refill();
    void marksChanged();

    QPointer<TitleScreenModel> m_source;
    int m_group = -1;
    int m_season = -1;
    QList<AnimeDetail::File> m_files;
};
