#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Where the user left each file, and which files were watched: a small JSON file in the
// program's data folder, one entry per file under the SHA-256 of its URL (the address itself,
// which may carry a signed query, is not written down). A position in the first 10 s or the last
// 5 % is not worth offering; a file played past 90 % of its length, or to its end, counts as
// watched, and stays so when it is watched again from the start.
class ResumePositions
{
public:
    // What the title screen shows on a file's row.
    struct Mark
    {
        bool watched = false;
        // How far a file not yet watched was played, 0 to 1; -1 when its length was not known.
        double share = -1;

        bool operator==(const Mark &) const = default;
    };

    // The file in the program's data folder.
    static QString defaultFile();

    explicit ResumePositions(QString file = defaultFile());

    static QString key(const QString &url);
    // Whether `position` (seconds) into a file of `duration` seconds (0: unknown) is kept.
    static bool worthKeeping(double position, double duration);
    // Whether reaching `position` of `duration` seconds counts as having watched the file.
    static bool countsAsWatched(double position, double duration);

    std::optional<double> position(const QString &url) const;
    // Keeps `position`, or forgets it when it is not worth keeping; marks the file watched when the
    // position counts as that.
    void store(const QString &url, double position, double duration);
    // The file was played to its end.
    void storeWatched(const QString &url);

    // Every file's mark, by key(); read at once, for a screen with many files.
    QHash<QString, Mark> marks() const;

    static constexpr double SkippedStart = 10.0;
    static constexpr double SkippedEndShare = 0.05;
    static constexpr double WatchedShare = 0.9;
    static constexpr int MaximumEntries = 500;

private:
    QString m_file;
};
