/*
 * Lets a text or URL through only when it is valid, names a host and uses http or https.
 */
#include "WebUrl.h"

namespace WebUrl {

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

std::optional<QUrl> parse(const QString &text)
{
    const QUrl url(text);
    if (!isWeb(url))
        return std::nullopt;
    return url;
}

}
