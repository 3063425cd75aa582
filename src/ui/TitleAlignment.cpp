/*
 * Chooses a title's side by looking for one ASCII letter: a Persian title with a single "a" goes
 * Left, "1984" goes Right.
 */
#include "TitleAlignment.h"

#include <algorithm>

TitleAlignment::Side TitleAlignment::of(const QString &text)
{
    if (text.isEmpty())
        return Start;
    const bool latin = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    });
    return latin ? Left : Right;
}

int TitleAlignment::horizontal(const QString &text)
{
    return of(text) == Left ? Qt::AlignLeft : Qt::AlignRight;
}
