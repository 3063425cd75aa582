#pragma once

#include "api/AccountClient.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <utility>

// What every account screen shares: one busy flag for its requests, and how an account call's
// outcome reaches the user. A subclass validates its form, starts the call with run() and says in
// stepAfter() what each answer means for its screen; run() carries that out. Late answers die
// with the model, and so with the screen.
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
    // What a screen does with an answer besides showing its message.
    struct Step
    {
        enum class Kind {
            Stay,                // the screen stays; `then` (if any) changes something within it
            MoveOn,              // `then` opens another screen; the message goes along
            SaveLoginThenMoveOn, // the outcome's login is stored first, then the message and `then`
        };
        Kind kind = Kind::Stay;
        std::function<void()> then; // runs after the message is out

        static Step stay(std::function<void()> within = {}) { return { Kind::Stay, std::move(within) }; }
        static Step moveOn(std::function<void()> go) { return { Kind::MoveOn, std::move(go) }; }
        static Step saveLoginThenMoveOn(std::function<void()> go)
        {
            return { Kind::SaveLoginThenMoveOn, std::move(go) };
        }
    };

    // The screen's reading of every outcome its calls can end in. An answer the screen has nothing
    // to do with beyond its message stays.
    virtual Step stepAfter(const AccountOutcome &outcome);

    // Marks the screen busy until `call` ends, then carries out stepAfter() with its message.
    void run(const Future<AccountOutcome> &call);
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
    // Saves the outcome's login, then shows its message and runs `next`; the screen stays busy
    // until the store is done, so the form cannot be sent twice while the login is written.
    void saveLoginThen(const AccountOutcome &outcome, std::function<void()> next);

    bool m_busy = false;
};
