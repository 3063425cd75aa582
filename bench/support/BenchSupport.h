#pragma once

// What the benchmarks that measure the program in child processes share: the figures read from
// inside a child, how a child's figures come back to the parent, and how a result is printed.

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace BenchSupport {

// This process's resident memory, from the kernel's own count; -1 when it cannot be read.
inline double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// CPU time this process has used, all threads together.
inline double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// An event loop left to itself for `ms`. Not QTest::qWait, which wakes every 10 ms and would be
// counted as the program's own cost.
inline void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs this same program with `arguments` (wrapped in `wrap`, a tool and its arguments, when
// given) and reads back what it printed with printFigure; empty when it failed or ran out of time.
inline QHash<QString, double> runChild(const QStringList &arguments, int timeoutMs, const QStringList &wrap = {})
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList command = wrap;
    command << QCoreApplication::applicationFilePath() << arguments;
    child.start(command.takeFirst(), command);
    QHash<QString, double> values;
    if (!child.waitForFinished(timeoutMs) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s: the run with \"%s\" failed (%s, exit code %d)\n", qPrintable(QCoreApplication::applicationName()),
                     qPrintable(arguments.join(' ')), child.exitStatus() == QProcess::CrashExit ? "crashed" : "ended", child.exitCode());
        return values;
    }
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.trimmed().split(' ');
        if (parts.size() == 2)
            values.insert(QString::fromLatin1(parts[0]), parts[1].toDouble());
    }
    return values;
}

inline double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

inline const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

}
