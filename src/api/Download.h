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

// What a download keeps of a transfer that broke off, so that the next try asks only for the
// rest: the bytes so far, in their temporary file next to the target, and what names that
// version of the file on the server (its ETag or Last-Modified). Copies share one part; the
// temporary file is deleted when the last copy goes, so a part lives only as long as whoever
// may resume it.
class DownloadPart
{
public:
    DownloadPart();
    // Bytes kept; 0 when there is nothing to resume from.
    qint64 size() const;

    struct State;

private:
    friend class Download;
    std::shared_ptr<State> m_state;
};

struct DownloadOptions
{
    // (bytes of the file so far, total bytes or -1 when the server announces no length or a
    // compressed body), called on `progressContext`'s thread for every block written, and not at
    // all once that object is gone (the transfer itself goes on).
    std::function<void(qint64 received, qint64 total)> progress;
    // Called (on the same terms) when a transfer that broke off will be tried again: (which retry,
    // from 1; how many there may be).
    std::function<void(int retry, int retries)> retrying;
    QObject *progressContext = nullptr;
    DownloadCancel cancel;
    // Where a broken transfer's bytes stay when the retries are used up; a later download of the
    // same URL to the same file with this part resumes from them.
    DownloadPart part;
    // SHA-256 of the expected file (32 raw bytes). When set, a body with another digest is thrown
    // away instead of being put in place.
    QByteArray expectedSha256;
};

// Saves one URL into one file: a plain GET with no time-out, on a connection of its own, written
// to disk as the bytes arrive. The file only ever appears under its final name complete: the body
// goes to a temporary file in the same folder that replaces the target when the transfer has ended
// well, so an existing file of that name survives a failed download and a broken transfer never
// looks like a finished one.
//
// A transfer that breaks off after the server began to send the file is tried again on its own,
// after growing pauses (retryDelaysMs), asking only for the rest (Range, with If-Range naming the
// version already in hand). The rest is appended only when the server answers 206 with exactly the
// missing range; any other answer starts the file over. A retry that moved the file forward
// starts the count again, so only a connection that keeps failing without progress gives up.
class Download
{
public:
    // Completes with `filePath` once the file is in place. Missing parent folders are created.
    // Success takes a status that isWholeFileStatus accepts.
    static Future<QString> toFile(const QUrl &url, const QString &filePath, DownloadOptions options);
    static Future<QString> toFile(const QUrl &url, const QString &filePath) { return toFile(url, filePath, {}); }

    // The pauses before the first, second, ... retry.
    static QList<int> retryDelaysMs();

    // Whether an answer of `status` to a request without a Range carries the file: any success
    // status (200 to 299; 204 and 205 an empty file) but 206, a part of a file.
    static bool isWholeFileStatus(int status);

    // The failures a caller may want to tell apart from the rest.
    static Failure cancelledFailure();
    static Failure checksumFailure();
    static bool isCancelled(const Failure &failure) { return failure == cancelledFailure(); }
    static bool isChecksumMismatch(const Failure &failure) { return failure == checksumFailure(); }
};
