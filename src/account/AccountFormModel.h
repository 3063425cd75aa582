#pragma once

#include "api/AccountClient.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// What every account screen shares: one busy flag for its requests, and how an account call's
// outcome reaches the user. A subclass validates its form, starts the call with run() and carries
// out the outcome's follow-up; late answers die with the model, and so with the screen.
class AccountFormModel : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

public:
    explicit AccountFormModel(QObject *parent = nullptr);

    bool busy() const { return m_busy; }

signals:
    void busyChanged();
    // A text for the snack bar. `outlivesScreen`: the screen moves on together with this message,
    // so it stays when the screen is covered or gone.
    void message(const QString &text, bool outlivesScreen);

protected:
    using OutcomeHandler = std::function<void(const AccountOutcome &)>;

    // Marks the screen busy until `call` ends, shows its message, then hands the outcome over.
    void run(const Future<AccountOutcome> &call, OutcomeHandler handler);
    // Saves the outcome's login, then shows its message and runs `next`; the screen stays busy
    // until the store is done, so the form cannot be sent twice while the login is written.
    void saveLoginThen(const AccountOutcome &outcome, std::function<void()> next);
    void setBusy(bool busy);

    // Sets `field` to `value` and says so; false when nothing changed.
    template<typename T>
    bool assign(T &field, const T &value)
    {
        if (field == value)
            return false;
        field = value;
        return true;
    }

private:
    bool m_busy = false;
};
