// The rules that put outside text into a request or hand a link to the desktop: genre slugs and
// paths, the query encodings, the configured and opened URLs, the pictures' URLs, what a press on
// a file row does, and the address the player hands mpv.
#include "FuzzInput.h"

#include "CatalogueClient.h"
#include "Config.h"
#include "platform/Launcher.h"
#include "player/PlayerModel.h"
#include "title/FileChoice.h"
#include "ui/PictureUrl.h"

#include <QHostAddress>
#include <QUrl>

namespace {

const QString kBase = QStringLiteral("http://127.0.0.1:8080");

// A genre path is exactly "/genre/<one segment>", and that segment decodes back to the slug.
void checkGenrePath(const QString &slug)
{
    const auto path = CatalogueClient::genrePath(slug);
    if (!path) {
        require(slug.count(u'.') == slug.size(), "only empty and all-dot slugs have no path", slug);
        return;
    }
    const QUrl url(kBase + *path);
    require(url.isValid() && url.host() == u"127.0.0.1", "a genre path stays on the catalogue server", *path);
    require(url.query().isEmpty() && url.fragment().isEmpty(), "a genre path adds no query or fragment", *path);
    const QStringList parts = url.path(QUrl::FullyEncoded).split(u'/');
    require(parts.size() == 3 && parts[0].isEmpty() && parts[1] == u"genre", "a genre path is one segment", *path);
    require(QUrl::fromPercentEncoding(parts[2].toLatin1()) == QString::fromUtf8(slug.toUtf8()),
            "a genre segment decodes to its slug", *path);
}

// A query component decodes back to what was typed and cannot end the query or start another.
void checkQuery(const QString &text, bool plusForSpace)
{
    const QString component =
            plusForSpace ? CatalogueClient::queryComponent(text) : CatalogueClient::searchComponent(text);
    for (QChar c : component)
        require(c.isLetterOrNumber() || QStringLiteral("-._~%+").contains(c), "a query component is encoded", component);
    const QUrl url(kBase + QStringLiteral("/search?q=") + component);
    require(url.query(QUrl::FullyEncoded) == QStringLiteral("q=") + component, "the URL keeps the query as sent",
            url.toString());
    QByteArray bytes = component.toLatin1();
    if (plusForSpace)
        bytes.replace('+', ' ');
    require(QUrl::fromPercentEncoding(bytes) == QString::fromUtf8(text.toUtf8()), "a query decodes to the text", component);
}

void checkConfiguredUrl(const QString &text)
{
    if (!Config::checkUrl(QStringLiteral("URL"), text).isEmpty())
        return;
    const QUrl url(text, QUrl::StrictMode);
    require(Launcher::isWebUrl(url), "an accepted URL is a web address", text);
    if (url.scheme().toLower() == u"http") {
        QHostAddress address;
        const bool loopback = url.host().compare(u"localhost", Qt::CaseInsensitive) == 0
                || (address.setAddress(url.host()) && address.isLoopback());
        require(loopback, "plain http only to this computer", text);
    }
}

// The player opens only a network address, and what it hands mpv is plain ASCII that names the
// same scheme and host and that mpv cannot read as one of its own protocols ("lavf://",
// "memory://", "file:", "-", an option).
void checkMediaAddress(const QString &text)
{
    const std::optional<QString> address = PlayerModel::mediaAddress(text);
    if (!address)
        return;
    const QUrl given(text, QUrl::TolerantMode);
    const QString scheme = given.scheme().toLower();
    require(scheme == u"http" || scheme == u"https", "a played address is http or https", text);
    require(!given.host().isEmpty(), "a played address has a host", text);
    for (QChar c : *address)
        require(c.unicode() > 0x20 && c.unicode() < 0x7F, "mpv gets printable ASCII without spaces", *address);
    require(address->startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
                    || address->startsWith(QLatin1String("https://"), Qt::CaseInsensitive),
            "mpv gets an address that starts with its web scheme", *address);
    const QUrl back(*address, QUrl::StrictMode);
    require(back.isValid(), "what mpv gets parses strictly", *address);
    require(back.scheme().toLower() == scheme, "what mpv gets keeps the scheme", *address);
    require(back.host(QUrl::FullyEncoded) == given.host(QUrl::FullyEncoded), "what mpv gets keeps the host", *address);
}

// A picture box loads only a web address, and exactly the one it was given: an absolute URL that
// the view's own location cannot turn into a file or resource of ours.
void checkPictureUrl(const QString &text)
{
    const QUrl picture = PictureUrl::of(text);
    if (picture.isEmpty())
        return;
    const QString scheme = picture.scheme().toLower();
    require(scheme == u"http" || scheme == u"https", "a picture comes over http or https", text);
    require(!picture.host().isEmpty() && !picture.isLocalFile(), "a picture comes from a host", text);
    require(!picture.isRelative(), "a picture URL does not depend on the view's location", text);
    require(picture == QUrl(text), "the URL loaded is the one the text gives", text);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t rule = input.choice();
    const QString first = QString::fromUtf8(input.field());
    const QString second = QString::fromUtf8(input.rest());

    switch (rule % 7) {
    case 0: {
        const QString slug = CatalogueClient::genreSlug(first);
        require(!slug.contains(u' '), "a slug has no space", slug);
        checkGenrePath(slug);
        break;
    }
    case 1:
        checkGenrePath(first);
        break;
    case 2:
        checkQuery(first, rule & 0x80);
        break;
    case 3:
        checkConfiguredUrl(first);
        break;
    case 4: {
        const QUrl url(first, QUrl::StrictMode);
        if (Launcher::isWebUrl(url)) {
            const QString scheme = url.scheme().toLower();
            require(scheme == u"http" || scheme == u"https", "only web addresses go to the browser", first);
        }
        checkMediaAddress(first);
        break;
    }
    case 6:
        checkPictureUrl(first);
        break;
    default: {
        const FileChoice::Press press = FileChoice::pressAction(first, second);
        require((press == FileChoice::Press::InvalidLink) == second.isEmpty(), "only a missing link is invalid", second);
        (void)FileChoice::canPlay(second);
        checkMediaAddress(second); // a file row's link is what the player is given
        break;
    }
    }
    return 0;
}
