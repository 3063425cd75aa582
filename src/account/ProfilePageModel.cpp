#include "ProfilePageModel.h"

#include "Navigation.h"
#include "SessionStore.h"

ProfilePageModel::ProfilePageModel(QObject *parent) : QObject(parent) { }

void ProfilePageModel::logOut()
{
    // The welcome screen follows whether or not the store could delete the keys: the login is
    // dropped from memory at once, and a stale stored one lapses on its own.
    onReady(SessionStore::instance()->clear(), this,
            [](const Result<Done> &) { Navigation::instance()->replace(Screens::welcome()); });
}
