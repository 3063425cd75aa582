#pragma once

#include "HomeRows.h"
#include "api/CatalogueClient.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The home page: the featured carousel and the titled sections, loaded together (never faster than
// the minimum loading time), and the hearts that put titles on the watchlist. It lives as long as
// the main shell, so switching pages neither reloads it nor loses its place.
class HomePageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // A load is running; the view shows the loading placeholder.
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    // Set when the last load failed; the previous content is kept behind the error view.
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    // One map per slide: "index", "animeId", "openable", "title", "posterUrl", "titleAlignment".
    Q_PROPERTY(QVariantList slides READ slides NOTIFY stateChanged)
    // The sections with titles to show, as rows for one list view.
    Q_PROPERTY(HomeRows *rows READ rows CONSTANT)
    // How many cards a grid row holds; the view sets it from its width.
    Q_PROPERTY(int columns READ columns WRITE setColumns NOTIFY columnsChanged)
    // The slide at the centre of the carousel.
    Q_PROPERTY(int carouselIndex READ carouselIndex WRITE setCarouselIndex NOTIFY carouselIndexChanged)
    // Whether slides and cards carry hearts: the user is logged in, as of the last redraw.
    Q_PROPERTY(bool heartsShown READ heartsShown NOTIFY heartsShownChanged)
    // This page's copy of the watchlist's anime ids.
    Q_PROPERTY(QVariantList watchlistIds READ watchlistIdList NOTIFY watchlistChanged)
    Q_PROPERTY(int carouselAdvanceInterval READ carouselAdvanceInterval CONSTANT)
    // Whether the page can be seen. The carousel moves on only while it is; shown again, it goes
    // on from the slide where it stopped, a full interval later.
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)

public:
    static inline const QString ConnectionErrorText = QStringLiteral("خطا در اتصال به سرور. لطفاً دوباره تلاش کنید.");
    static inline const QString LoginFirstText
            = QStringLiteral("برای افزودن به لیست تماشا، ابتدا وارد حساب کاربری خود شوید.");
    static inline const QString WatchlistFailedText = QStringLiteral("خطا در بروزرسانی لیست تماشا");

    // The catalogue path a section title names, by the first of its keywords that the lower-cased
    // title contains; nothing when it names none.
    static std::optional<QString> categoryPath(const QString &sectionTitle);

    // The first load starts at once.
    explicit HomePageModel(QObject *parent = nullptr);

    bool loading() const { return m_loading; }
    QString errorText() const { return m_errorText; }
    QVariantList slides() const;
    const QList<AnimeCard> &slideCards() const { return m_slides; }
    HomeRows *rows() { return &m_rows; }
    int columns() const { return m_columns; }
    void setColumns(int columns);
    int carouselIndex() const { return m_carouselIndex; }
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    void setCarouselIndex(int index);
    bool heartsShown() const { return m_heartsShown; }
    const QSet<qint64> &watchlistIds() const { return m_watchlistIds; }
    QVariantList watchlistIdList() const;
    static int carouselAdvanceInterval();

    // Starts a new load in place of the current one; the page follows the newest.
    Q_INVOKABLE void reload();

    // A title's heart: flips at once, then asks the server, and flips back with a message when the
    // server refuses.
    void toggleWatchlist(const AnimeCard &title);
    Q_INVOKABLE void toggleSlide(int index);
    Q_INVOKABLE void toggleCard(int section, int index);
    Q_INVOKABLE bool inWatchlist(qint64 animeId) const { return m_watchlistIds.contains(animeId); }

    // Opening a title or a section's grid; titles without an integer id do nothing.
    Q_INVOKABLE void openSlide(int index);
    Q_INVOKABLE void openCard(int section, int index);
    Q_INVOKABLE void openSection(int section);

    // The user moved the carousel: the next automatic advance comes a full interval later.
    Q_INVOKABLE void restartCarouselTimer();

signals:
    void stateChanged();
    void columnsChanged();
    void carouselIndexChanged();
    void shownChanged();
    void heartsShownChanged();
    void watchlistChanged();
    // A text for the snack bar.
    void message(const QString &text);
    // Time for the carousel to move on by one slide.
    void carouselAdvance();

private:
    void applyContent(const QList<AnimeCard> &slides, const QList<HomeSection> &sections);
    void layOutRows();
    void updateHearts();
    void stopCarouselTimer();

    bool m_loading = false;
    QString m_errorText;
    QList<AnimeCard> m_slides;
    QList<HomeSection> m_sections;
    HomeRows m_rows;
    int m_columns = 1;
    int m_carouselIndex = 0;
    bool m_shown = true;
    bool m_heartsShown = false;
    QSet<qint64> m_watchlistIds;
    quint64 m_loadGeneration = 0;
    QPointer<QObject> m_advanceTimer;
};
