#pragma once

#include "Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QObject;

// Ends a running download with the "cancelled" failure. Copies share one handle; cancelling
// twice, or after the download ended, does nothing. A handle cancelled before the download starts
// makes it fail at once.
class DownloadCancel
{
public:
    DownloadCancel();
    void cancel() const;
    bool isCancelled() const;

    struct State;

private:
    friend class Download;
    std::shared_ptr<State> m_state;
};

struct DownloadOptions
{
    // (bytes written so far, total bytes or -1 when the server announces no length or a
    // compressed body), called on `progressContext`'s thread for every block written, and not at
    // all once that object is gone (the transfer itself goes on).
    std::function<void(qint64 received, qint64 total)> progress;
    QObject *progressContext = nullptr;
    DownloadCancel cancel;
    // SHA-256 of the expected file (32 raw bytes). When set, a body with another digest is thrown
    // away instead of being put in place.
    QByteArray expectedSha256;
};

// Saves one URL into one file: a plain GET with no time-out, written to disk as the bytes arrive.
// The file only ever appears under its final name complete: the body goes to a temporary file in
// the same folder that replaces the target when the transfer has ended well, so an existing file of
// that name survives a failed download and a broken transfer never looks like a finished one.
class Download
{
public:
    // Completes with `filePath` once the file is in place. Missing parent folders are created.
    // Success takes a status that isWholeFileStatus accepts.
    static Future<QString> toFile(const QUrl &url, const QString &filePath, DownloadOptions options);
    static Future<QString> toFile(const QUrl &url, const QString &filePath) { return toFile(url, filePath, {}); }

    // Whether an answer of `status` carries the file: any success status (200 to 299; 204 and 205
    // an empty file) but 206, a part of a file, which only a request with a Range may get.
    static bool isWholeFileStatus(int status);

    // The failures a caller may want to tell apart from the rest.
    static Failure cancelledFailure();
    static Failure checksumFailure();
    static bool isCancelled(const Failure &failure) { return failure == cancelledFailure(); }
    static bool isChecksumMismatch(const Failure &failure) { return failure == checksumFailure(); }
};
