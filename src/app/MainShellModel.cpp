#include "MainShellModel.h"

#include "Navigation.h"
#include "Result.h"
#include "SessionStore.h"
#include "api/AccountClient.h"

MainShellModel::MainShellModel(QObject *parent) : QObject(parent) { }

void MainShellModel::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

void MainShellModel::choose(int index)
{
    if (index < 0 || index >= pageCount())
        return;
    setSelectedIndex(index);
    emit slideRequested(index);
}

void MainShellModel::reportNearestPage(int index)
{
    if (index < 0 || index >= pageCount() || index == m_nearestPage)
        return;
    m_nearestPage = index;
    setSelectedIndex(index);
}

void MainShellModel::verifySession()
{
    // Bound to this model: once the shell is gone, a late verdict shows nothing.
    onReady(AccountClient::verifyWithServer(SessionStore::instance()), this, [this](const Result<bool> &valid) {
        if (!valid.ok() || !valid.value())
            emit sessionInvalid();
    });
}

void MainShellModel::endSession()
{
    onReady(SessionStore::instance()->clear(), this, [](const Result<Done> &) {
        Navigation::instance()->clear(Screens::welcome());
    });
}
