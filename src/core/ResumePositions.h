#pragma once

#include <QString>

#include <optional>

// Where the user left each file: a small JSON file in the program's data folder, one entry per
// file under the SHA-256 of its URL (the address itself, which may carry a signed query, is not
// written down). A position in the first 10 s or the last 5 % is not worth offering: storing one
// removes the file's entry instead.
class ResumePositions
{
public:
    // The file in the program's data folder.
    static QString defaultFile();

    explicit ResumePositions(QString file = defaultFile());

    static QString key(const QString &url);
    // Whether `position` (seconds) into a file of `duration` seconds (0: unknown) is kept.
    static bool worthKeeping(double position, double duration);

    std::optional<double> position(const QString &url) const;
    // Keeps `position`, or forgets the file when the position is not worth keeping.
    void store(const QString &url, double position, double duration);

    static constexpr double SkippedStart = 10.0;
    static constexpr double SkippedEndShare = 0.05;
    static constexpr int MaximumEntries = 500;

private:
    QString m_file;
};
