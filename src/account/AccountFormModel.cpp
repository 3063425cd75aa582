#include "AccountFormModel.h"

#include "SessionStore.h"

#include <QPointer>

AccountFormModel::AccountFormModel(QObject *parent) : QObject(parent) { }

void AccountFormModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

AccountFormModel::Step AccountFormModel::stepAfter(const AccountOutcome &)
{
    return Step::stay();
}

void AccountFormModel::run(const Future<AccountOutcome> &call)
{
    setBusy(true);
    onReady(call, this, [this](const Result<AccountOutcome> &result) {
        setBusy(false);
        // The calls end every way they can in an outcome; a failure here would be a fault of ours,
        // and still deserves a message rather than silence.
        AccountOutcome outcome;
        if (result)
            outcome = result.value();
        else
            outcome.message = result.failure().textForm();
        Step step = stepAfter(outcome);
        // A login's message waits until the login is saved.
        if (step.kind == Step::Kind::SaveLoginThenMoveOn)
            return saveLoginThen(outcome, std::move(step.then));
        if (!outcome.message.isEmpty())
            emit message(outcome.message, step.kind == Step::Kind::MoveOn);
        if (step.then)
            step.then();
    });
}

void AccountFormModel::saveLoginThen(const AccountOutcome &outcome, std::function<void()> next)
{
    setBusy(true);
    // The login is held in memory at once; a store that cannot write has already been reported at
    // start-up, and the login still counts for this run.
    onReady(SessionStore::instance()->saveLogin(outcome.identifier, outcome.token), this,
            [this, text = outcome.message, next = std::move(next)](const Result<Done> &) {
                setBusy(false);
                if (!text.isEmpty())
                    emit message(text, true);
                next();
            });
}
