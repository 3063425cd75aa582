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
    // A slow frame can carry the pages past more than one half-way point at once; every page
    // passed is still highlighted in turn.
    const int step = index > m_nearestPage ? 1 : -1;
    while (m_nearestPage != index) {
        m_nearestPage += step;
        setSelectedIndex(m_nearestPage);
    }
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
