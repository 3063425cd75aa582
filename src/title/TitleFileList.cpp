/*
 * Serves one season's files, or one group's plain links, to a view as a flat list. Each setter
 * that sees a real change asks the source for the files again through refill(), which resets the
 * model only when the rows differ. The marks are not stored with the rows: data() asks the source
 * at each read, so marksChanged() need only tell the view to read again.
 */
#include "TitleFileList.h"

#include "TitleScreenModel.h"

TitleFileList::TitleFileList(QObject *parent) : QAbstractListModel(parent) { }

void TitleFileList::setSource(TitleScreenModel *source)
{
    if (source == m_source)
        return;
    // Without this, mark changes in the old source would still make these rows announce new data.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (m_source)
        connect(m_source, &TitleScreenModel::marksChanged, this, &TitleFileList::marksChanged);
    refill();
    emit sourceChanged();
}

void TitleFileList::setGroup(int group)
{
    if (group == m_group)
        return;
    // A group set before its season is read with season -1, so the group's links are held until
    // the season arrives.
    m_group = group;
    refill();
    emit sourceChanged();
}

void TitleFileList::setSeason(int season)
{
    if (season == m_season)
        return;
    m_season = season;
    refill();
    emit sourceChanged();
}

void TitleFileList::refill()
{
    QList<AnimeDetail::File> files = m_source ? m_source->filesOf(m_group, m_season) : QList<AnimeDetail::File>();
    if (files == m_files)
        return; // the same rows (a shared list compares at once)
    beginResetModel();
    m_files = std::move(files);
    endResetModel();
}

void TitleFileList::marksChanged()
{
    // An empty list has no last row to name; 12 files give rows 0 to 11.
    if (!m_files.isEmpty())
        emit dataChanged(index(0), index(int(m_files.size()) - 1), { WatchedRole, WatchedShareRole });
}

int TitleFileList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_files.size());
}

QVariant TitleFileList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const AnimeDetail::File &file = m_files.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case LabelRole:
        return file.label;
    case PressLabelRole:
        return file.pressLabel;
    case UrlRole:
        return file.url;
    case IconRole:
        return iconOf(file.kind);
    case WatchedRole:
        return m_source && m_source->markOf(file.url).watched;
    case WatchedShareRole: {
        const ResumePositions::Mark mark = m_source ? m_source->markOf(file.url) : ResumePositions::Mark();
        return mark.watched ? -1.0 : mark.share;
    }
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> TitleFileList::roleNames() const
{
    return { { LabelRole, "label" },     { PressLabelRole, "pressLabel" }, { UrlRole, "url" },
             { IconRole, "icon" },       { WatchedRole, "watched" },       { WatchedShareRole, "watchedShare" } };
}

QString TitleFileList::iconOf(AnimeDetail::File::Kind kind)
{
    // Without a default the compiler can point out a kind not handled here; at run time it would
    // get the download icon.
    switch (kind) {
    case AnimeDetail::File::Kind::Episode:
        return QStringLiteral("movie");
    case AnimeDetail::File::Kind::Subtitles:
        return QStringLiteral("subtitles");
    case AnimeDetail::File::Kind::Download:
        break;
    }
    return QStringLiteral("download");
}
