#pragma once

#include "ListEntries.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The kind of a tab of the lists page, in tab order.
enum class ListType {
    watchlist,
    history,
};

// The lists page ("لیست من"): the account's watchlist and viewing history in two tabs. The page is
// made afresh each time it is shown and loads both lists then (never faster than the minimum
// loading time); every change waits for the server's confirmation before anything on the page
// moves.
class MyListsScreenModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A load is running; the view shows the loading placeholder.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // The text form of the last load's failure; empty when it succeeded.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // The failure asks the user to log in: a log-in symbol instead of an error one, and no retry.
    Q_PROPERTY(bool loginRequested READ loginRequested NOTIFY stateChanged)
    // The tab shown, as its ListType: 0 the watchlist, 1 the history.
    Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
    // The clear button works: loaded without failure, and the shown tab's list is not empty.
    Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY clearEnabledChanged)
    Q_PROPERTY(ListEntries *watchlist READ watchlist CONSTANT)
    Q_PROPERTY(ListEntries *history READ history CONSTANT)

public:
    static inline const QString LoginFirstMessage
            = QStringLiteral("برای دسترسی به این بخش، لطفا ابتدا وارد حساب کاربری خود شوید.");
    static inline const QString WatchlistFailedText = QStringLiteral("خطا در بروزرسانی لیست تماشا");
    static inline const QString HistoryRemovedText = QStringLiteral("آیتم با موفقیت از تاریخچه حذف شد.");
    static inline const QString HistoryRemoveFailedText = QStringLiteral("خطا در حذف آیتم");
    static inline const QString ClearedText = QStringLiteral("لیست با موفقیت پاک شد.");
    static inline const QString ClearFailedLead = QStringLiteral("خطا در پاک کردن لیست: ");

    // The first load starts at once.
    explicit MyListsScreenModel(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    bool loginRequested() const;
    int tabIndex() const { return static_cast<int>(m_tab); }
    void setTabIndex(int index);
    ListType tab() const { return m_tab; }
    bool clearEnabled() const { return m_clearEnabled; }
    ListEntries *watchlist() { return &m_watchlist; }
    ListEntries *history() { return &m_history; }
    ListEntries *list(ListType type) { return type == ListType::watchlist ? &m_watchlist : &m_history; }
    const QSet<qint64> &watchlistIds() const { return m_watchlistIds; }

    // How many columns of cards a grid `width` wide holds: one per 200, at least 2, at most 8.
    Q_INVOKABLE static int columnsFor(qreal width);

    // Starts a new load in place of the current one; the page follows the newest.
    Q_INVOKABLE void reload();

    // The heart of the card at `row` of the list `listType`: takes the title off the watchlist, or
    // puts it on, once the server has agreed.
    Q_INVOKABLE void toggleWatchlist(int listType, int row);
    // The delete button of the history card at `row`: its title is the one that
    // removePickedFromHistory() removes, whatever happens to the rows while the user is asked.
    // False, and nothing picked, when there is no such row.
    Q_INVOKABLE bool pickForHistoryRemoval(int row);
    // After the user confirmed: the picked title leaves the history, as removeFromHistory does.
    Q_INVOKABLE void removePickedFromHistory();
    // Every history entry of the title goes, once the server agreed. Not for QML, whose numbers
    // cannot hold every id: views pass rows.
    void removeFromHistory(qint64 animeId);
    // After the user confirmed: the whole list `listType` is emptied, once the server agreed.
    Q_INVOKABLE void clearList(int listType);
    // Opens the title of the card at `row`; the page reloads when the user comes back.
    Q_INVOKABLE void openEntry(int listType, int row);
    // The page is shown again (a title screen over it was closed).
    Q_INVOKABLE void shownAgain();

signals:
    void stateChanged();
    void tabChanged();
    void clearEnabledChanged();
    // A text for the snack bar.
    void message(const QString &text);

private:
    static std::optional<ListType> typeOf(int listType);
    void setWatchlistIds(QSet<qint64> ids);
    void updateClearEnabled();

    QSet<qint64> m_watchlistIds;
    ListEntries m_watchlist;
    ListEntries m_history;
    ListType m_tab = ListType::watchlist;
    bool m_loading = false;
    QString m_errorText;
    bool m_clearEnabled = false;
    quint64 m_loadGeneration = 0;
    QSet<qint64> m_pendingToggles; // titles whose heart waits for the server
    std::optional<qint64> m_pickedForRemoval;
    bool m_titleOpen = false;      // a title screen was opened from here and is not closed yet
};
