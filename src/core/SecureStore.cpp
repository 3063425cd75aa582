/*
 * Wraps QtKeychain's signal-based jobs as futures. Each operation first checks the memory-only
 * switch and answers at once when it is on; otherwise it makes a job, connects its finished signal
 * to a shared promise, starts it and returns the promise's future. The switch and the service name
 * are process-wide and read when an operation begins, so changing them does not affect jobs
 * already made.
 */
#include "SecureStore.h"

#include <memory>
#include <qt6keychain/keychain.h>

namespace {
bool s_memoryOnly = false;
QString s_service = QStringLiteral("Zorvane");

// A QPromise cannot be copied, so a shared pointer lets the job's callback keep it alive after the
// calling function has returned.
template<typename T>
std::shared_ptr<QPromise<Result<T>>> startedPromise()
{
    auto promise = std::make_shared<QPromise<Result<T>>>();
    promise->start();
    return promise;
}

template<typename T>
void finish(const std::shared_ptr<QPromise<Result<T>>> &promise, Result<T> result)
{
    promise->addResult(std::move(result));
    promise->finish();
}

template<typename Job>
Job *makeJob(const QString &key)
{
    auto *job = new Job(s_service);
    // The job deletes itself after reporting, so handlers must take what they need from it while
    // they run.
    job->setAutoDelete(true);
    // Without a usable encrypted store the job fails instead of falling back to plain text.
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

Failure storeFailure(const QKeychain::Job *job)
{
    // The error text names the failure, never the value.
    return Failure::plain(QStringLiteral("Secure store error %1: %2").arg(int(job->error())).arg(job->errorString()));
}
}

Future<std::optional<QString>> SecureStore::read(const QString &key)
{
    if (s_memoryOnly)
        return readyFuture<std::optional<QString>>(std::optional<QString>());
    auto promise = startedPromise<std::optional<QString>>();
    auto *job = makeJob<QKeychain::ReadPasswordJob>(key);
    QObject::connect(job, &QKeychain::Job::finished, [promise](QKeychain::Job *j) {
        auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(j);
        // A missing key is a successful read with an empty optional, which callers can tell apart
        // from a stored empty string.
        if (j->error() == QKeychain::NoError)
            finish<std::optional<QString>>(promise, std::optional<QString>(readJob->textData()));
        else if (j->error() == QKeychain::EntryNotFound)
            finish<std::optional<QString>>(promise, std::optional<QString>());
        else
            finish<std::optional<QString>>(promise, storeFailure(j));
    });
    job->start();
    return promise->future();
}

Future<Done> SecureStore::write(const QString &key, const QString &value)
{
    if (s_memoryOnly)
        return readyFuture<Done>(Done {});
    auto promise = startedPromise<Done>();
    auto *job = makeJob<QKeychain::WritePasswordJob>(key);
    job->setTextData(value);
    QObject::connect(job, &QKeychain::Job::finished, [promise](QKeychain::Job *j) {
        finish<Done>(promise, j->error() == QKeychain::NoError ? Result<Done>(Done {}) : storeFailure(j));
    });
    job->start();
    return promise->future();
}

Future<Done> SecureStore::remove(const QString &key)
{
    if (s_memoryOnly)
        return readyFuture<Done>(Done {});
    auto promise = startedPromise<Done>();
    auto *job = makeJob<QKeychain::DeletePasswordJob>(key);
    QObject::connect(job, &QKeychain::Job::finished, [promise](QKeychain::Job *j) {
        // A key that was already absent counts as removed, so deleting twice succeeds.
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        finish<Done>(promise, ok ? Result<Done>(Done {}) : storeFailure(j));
    });
    job->start();
    return promise->future();
}

namespace {
using Stored = QList<std::optional<QString>>;

// The number of values gathered so far is also the index of the next key: with three keys and one
// value, keys.at(1) is read next. An empty key list completes at once with an empty list.
Future<Stored> readFrom(const QStringList &keys, Stored soFar)
{
    if (soFar.size() == keys.size())
        return readyFuture<Stored>(soFar);
    return SecureStore::read(keys.at(soFar.size()))
            .then([keys, soFar](Result<std::optional<QString>> value) mutable -> Future<Stored> {
                if (!value)
                    return readyFuture<Stored>(value.failure());
                // Absent values are appended too; skipping one would shift the index and read the
                // same key again.
                soFar.append(value.value());
                return readFrom(keys, soFar);
            })
            .unwrap();
}
}

Future<QList<std::optional<QString>>> SecureStore::readInOrder(const QStringList &keys)
{
    return readFrom(keys, {});
}

void SecureStore::setMemoryOnly(bool memoryOnly)
{
    s_memoryOnly = memoryOnly;
}

bool SecureStore::isMemoryOnly()
{
    return s_memoryOnly;
}

void SecureStore::setServiceName(const QString &name)
{
    s_service = name;
}

QString SecureStore::serviceName()
{
    return s_service;
}
