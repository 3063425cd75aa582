// zorvane-devserver: the local demo catalogue. See DevServer.h and --help.

#include "DevServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {
// Written by the signal handler and polled by main(), hence atomic.
std::atomic<bool> s_quit { false };

// A signal handler may do very little, so it only sets the flag; stopping the server, which joins
// a thread, is left to main().
extern "C" void requestQuit(int)
{
    s_quit = true;
}
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zorvane-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The local demo catalogue of Zorvane: sample titles, posters, media, accounts, lists,\n"
        "the website root and the update manifest, on a loopback port.\n"
        "Prints \"zorvane-devserver listening on http://127.0.0.1:PORT\" on stdout once ready;\n"
        "requests, verification codes and reset codes are logged to stderr.\n"
        "Demo account: demo@zorvane.local (user name \"demo\"), password zorvane-demo."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Loopback port to listen on; 0 picks a free one (default 8787)."),
                                        QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption dataOption(QStringLiteral("data"),
                                        QStringLiteral("Data folder for accounts and sample media (default .devserver-data)."),
                                        QStringLiteral("DIR"), QStringLiteral(".devserver-data"));
    const QCommandLineOption announceOption(QStringLiteral("announce-update"),
                                            QStringLiteral("Announce version %1 in the update manifest.")
                                                .arg(devserver::DevServer::announcedVersion()));
    const QCommandLineOption revokeOption(QStringLiteral("revoke-tokens"),
                                          QStringLiteral("Forget every session token at start (every client must log in again)."));
    const QCommandLineOption noMediaOption(QStringLiteral("no-media"),
                                           QStringLiteral("Do not make the sample videos with ffmpeg (media URLs answer 404)."));
    const QCommandLineOption cutOption(QStringLiteral("cut-after"),
                                       QStringLiteral("Drop the connection after BYTES bytes of every file, poster, media and "
                                                      "installer answer (range requests too), to watch a download resume; "
                                                      "0 sends whole answers (default 0)."),
                                       QStringLiteral("BYTES"), QStringLiteral("0"));
    parser.addOptions({ portOption, dataOption, announceOption, revokeOption, noMediaOption, cutOption });
    // Ends the process itself for --help and for unknown options, so the code below sees only
    // arguments that parsed.
    parser.process(app);

    bool ok = false;
    const int port = parser.value(portOption).toInt(&ok);
    // The conversion alone would accept 70000 or -1, so the range is checked as well. Bad option
    // values exit with 2, a server that fails to start with 1.
    if (!ok || port < 0 || port > 65535) {
        std::fprintf(stderr, "zorvane-devserver: --port needs a number from 0 to 65535\n");
        return 2;
    }

    // Reuses `ok`, which the conversion overwrites, so the result of the port check does not carry
    // over.
    const qint64 cutAfter = parser.value(cutOption).toLongLong(&ok);
    if (!ok || cutAfter < 0) {
        std::fprintf(stderr, "zorvane-devserver: --cut-after needs a whole number of bytes (0 for off)\n");
        return 2;
    }

    devserver::DevServerOptions options;
    options.port = port;
    // Made absolute at once, so the folder stays the same if the working directory changes later.
    options.dataDir = QDir(parser.value(dataOption)).absolutePath();
    options.announceUpdate = parser.isSet(announceOption);
    options.revokeTokens = parser.isSet(revokeOption);
    // The option is phrased negatively while the setting is positive, hence the negation.
    options.generateMedia = !parser.isSet(noMediaOption);
    options.cutAfterBytes = cutAfter;

    // Installed before start(), which may spend time preparing media. A Ctrl+C during that time is
    // remembered in the flag, and the loop below then ends at once.
    std::signal(SIGINT, requestQuit);
    std::signal(SIGTERM, requestQuit);

    devserver::DevServer server(options);
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "zorvane-devserver: %s\n", qPrintable(error));
        return 1;
    }
    std::fprintf(stdout, "zorvane-devserver listening on %s\n", qPrintable(server.baseUrl()));
    // Output to a pipe is normally buffered, so without the flush a program waiting for this line
    // might not see it while the server runs.
    std::fflush(stdout);

    // No Qt event loop runs here; the server has its own thread, and this one wakes every 100 ms
    // to look at the flag, so a quit request waits about that long at most.
    while (!s_quit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stops explicitly so that the message below is printed after the server thread has ended; the
    // destructor then finds nothing left to join.
    server.stop();
    std::fprintf(stderr, "zorvane-devserver stopped\n");
    return 0;
}
