#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The episodes of one season, in one quality, in their order, and the one to play first: what
// the player is opened with from an episode row, so it can go on to the next one by itself.
struct EpisodeQueue
{
    Q_GADGET
    QML_VALUE_TYPE(episodeQueue)

public:
    struct Episode
    {
        QString label; // as the title screen shows it: "قسمت ۳"
        QString url;

        bool operator==(const Episode &) const = default;
    };

    QList<Episode> episodes;
    int current = 0;

    bool operator==(const EpisodeQueue &) const = default;

    // Holds the episode to play: `current` is one of `episodes`.
    bool isValid() const { return current >= 0 && current < episodes.size(); }
};
