#include "MainShellModel.h"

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

void MainShellModel::verifySession() { }

void MainShellModel::endSession() { }
