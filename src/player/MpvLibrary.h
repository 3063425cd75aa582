#pragma once

#include "Result.h"

#include <QString>

// libmpv, loaded at run time rather than linked: the library and the many it pulls in would
// otherwise be relocated before the first frame of every start, though only the player needs them.
// Start-up begins the check after its first frame; the player waits for ready() before it opens.
class MpvLibrary
{
public:
    // Loads `library` (a file name or a path; empty for the platform's own), then creates and destroys
    // one mpv core to prove it works. Runs on a worker thread. The numeric locale must already be
    // "C" (libmpv refuses to start otherwise): call prepareLocale() on the main thread first.
    static Future<Done> check(const QString &library);
    // The file that check(library) loads: `library`, or the platform's own when it is empty.
    static QString fileName(const QString &library);
    static void prepareLocale();

    // Starts the check that everything after start-up waits for; later calls change nothing.
    static void begin(const QString &library);
    // The check begun by start-up, or a failure when none was begun.
    static Future<Done> ready();
};
