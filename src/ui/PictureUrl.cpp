/*
 * Gives an empty URL for text that WebUrl cannot parse.
 */
#include "PictureUrl.h"

#include "WebUrl.h"

QUrl PictureUrl::of(const QString &url)
{
    return WebUrl::parse(url).value_or(QUrl());
}
