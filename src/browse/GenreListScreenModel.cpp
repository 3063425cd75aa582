/*
 * Presents genre names as rows and opens the tapped one. The first pageShown() starts the only
 * load made here, through the base list's reload(), which gets its rows from fetchPage(). The base
 * list's signals are merged into stateChanged, so the properties derived from them are read again.
 */
#include "GenreListScreenModel.h"

#include "Navigation.h"
#include "api/CatalogueClient.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcGenres, "zorvane.genres")

GenreListScreenModel::GenreListScreenModel(QObject *parent) : PagedList(Paging::Unpaged, parent)
{
    // Loaded once, when the page is first shown; never again, not even after a failure.
    setViewsFetch(false);
    for (auto signal : { &PagedListModel::firstLoadPendingChanged, &PagedListModel::failureTextChanged,
                         &PagedListModel::countChanged })
        connect(this, signal, this, &GenreListScreenModel::stateChanged);
    connect(this, &PagedListModel::failureTextChanged, this, [this] {
        if (!failureText().isEmpty())
            qCDebug(lcGenres).noquote() << "Could not load genres:" << failureText();
    });
}

void GenreListScreenModel::pageShown()
{
    if (m_started)
        return;
    // Set before reload(), so anything that reads pending() during the load already sees it as
    // started.
    m_started = true;
    reload();
    // pending() also depends on m_started, whose change no base signal reports.
    emit stateChanged();
}

void GenreListScreenModel::open(int index)
{
    if (index < 0 || index >= rows().size())
        return;
    const QString &name = rows().at(index);
    Navigation::instance()->push(Screens::genre(CatalogueClient::genreSlug(name), name));
}

Future<QList<QString>> GenreListScreenModel::fetchPage(int)
{
    return CatalogueClient::genres();
}

QVariant GenreListScreenModel::roleData(const QString &row, int role) const
{
    switch (role) {
    case NameRole:
        return row;
    case SlugRole:
        return CatalogueClient::genreSlug(row);
    }
    return {};
}
