#pragma once

#include "PagedList.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The page "ژانرها" of the main shell: every genre name the catalogue knows, in server order,
// loaded once, the first time the page is shown. There is no reload: a failure stays until the
// program starts again.
class GenreListScreenModel : public PagedList<QString>
{
    Q_OBJECT
    QML_ELEMENT
    // The names have not arrived yet (or the page was never shown): the placeholder rows.
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    // The load failed or gave no name: "ژانری یافت نشد."
    Q_PROPERTY(bool showsNone READ showsNone NOTIFY stateChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1,
        SlugRole, // the name lower-cased, "-" for each space
    };
    Q_ENUM(Role)

    explicit GenreListScreenModel(QObject *parent = nullptr);

    QHash<int, QByteArray> roleNames() const override { return roleNamesOf<Role>(); }

    bool pending() const { return !m_started || firstLoadPending(); }
    bool showsNone() const { return !pending() && (!failureText().isEmpty() || count() == 0); }

    // The page came into view; the names are asked for the first time only.
    Q_INVOKABLE void pageShown();
    // A row's tap: the genre's grid, under its slug and name.
    Q_INVOKABLE void open(int index);

signals:
    void stateChanged();

protected:
    Future<QList<QString>> fetchPage(int page) override;
    QVariant roleData(const QString &row, int role) const override;

private:
    bool m_started = false;
};
