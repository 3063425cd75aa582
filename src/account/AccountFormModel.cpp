#include "AccountFormModel.h"

#include "SessionStore.h"

#include <QPointer>

namespace {

using FollowUp = AccountOutcome::FollowUp;

bool savesLogin(const AccountOutcome &outcome)
{
    return outcome.followUp == FollowUp::SaveLoginThenReplaceWithShell
            || outcome.followUp == FollowUp::SaveLoginThenClearToShell;
}

// The outcomes whose message goes along with a move to another screen.
bool movesOn(const AccountOutcome &outcome)
{
    switch (outcome.followUp) {
    case FollowUp::SaveLoginThenReplaceWithShell:
    case FollowUp::SaveLoginThenClearToShell:
    case FollowUp::OpenEmailVerification:
    case FollowUp::ClearToWelcome:
        return true;
    default:
        return false;
    }
}

}

AccountFormModel::AccountFormModel(QObject *parent) : QObject(parent) { }

void AccountFormModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AccountFormModel::run(const Future<AccountOutcome> &call, OutcomeHandler handler)
{
    setBusy(true);
    onReady(call, this, [this, handler = std::move(handler)](const Result<AccountOutcome> &result) {
        setBusy(false);
        // The calls end every way they can in an outcome; a failure here would be a fault of ours,
        // and still deserves a message rather than silence.
        AccountOutcome outcome;
        if (result)
            outcome = result.value();
        else
            outcome.message = result.failure().textForm();
        // A login's message waits until the login is saved (saveLoginThen).
        if (!outcome.message.isEmpty() && !savesLogin(outcome))
            emit message(outcome.message, movesOn(outcome));
        handler(outcome);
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
