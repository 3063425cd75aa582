#pragma once

#include "HttpClient.h"
#include "Result.h"

#include <QString>

#include <optional>

// The update manifest that the start screen fetches at every start.
namespace UpdateManifest {

// Another version, as the update screen is built with it.
struct Offer
{
    QString updateText;
    QString installerUrl;
    QString sha256; // empty when the manifest names none
};

// The manifest's answer read as an offer: nothing when it could not be fetched or read, when it
// names `runningVersion` itself, or when it lacks what the update screen needs (texts, an
// installer URL that is safe to fetch, a well-formed digest).
std::optional<Offer> offerFrom(const Result<HttpResponse> &response, const QString &runningVersion);

} // namespace UpdateManifest
