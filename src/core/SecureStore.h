#pragma once

#include "Result.h"

#include <QString>

#include <optional>

// The platform's encrypted per-user key-value store (Secret Service on Linux, Credential Manager
// on Windows), reached through QtKeychain. Values never go anywhere else: when the store cannot be
// reached the program runs with what it holds in memory, and nothing is kept.
class SecureStore
{
public:
    // Absent keys read as an empty optional; only a store that cannot be reached is a failure.
    static Future<std::optional<QString>> read(const QString &key);
    static Future<Done> write(const QString &key, const QString &value);
    static Future<Done> remove(const QString &key);
    // Reads `keys` one after the other, values in the same order; the first failure ends it.
    static Future<QList<std::optional<QString>>> readInOrder(const QStringList &keys);

    // Once start-up found the store unreachable, reads answer "absent" and writes do nothing, so
    // settings and log-in work for this run only.
    static void setMemoryOnly(bool memoryOnly);
    static bool isMemoryOnly();

    // The keychain service name under which every key is kept; tests use their own.
    static void setServiceName(const QString &name);
    static QString serviceName();
};
