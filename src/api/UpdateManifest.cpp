/*
 * Turns the fetched manifest answer into an offer for the update screen, or into nothing. Checks
 * run from the cheapest outcome to the most specific: status, JSON object, version, required
 * texts, installer URL, digest. The first that fails ends the reading, so an Offer is never partly
 * checked.
 */
#include "UpdateManifest.h"

#include "DownloadTarget.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcManifest, "zorvane.start")

std::optional<UpdateManifest::Offer> UpdateManifest::offerFrom(const Result<HttpResponse> &response,
                                                               const QString &runningVersion)
{
    if (!response || response.value().status != 200)
        return std::nullopt;
    const auto manifest = HttpBody::object(HttpBody::byTextRule(response.value()));
    if (!manifest)
        return std::nullopt;
    const QJsonObject &object = manifest.value();
    const QJsonValue version = object.value(QStringLiteral("version"));
    // Versions are compared as text for equality, not by order: with "2.0" running, a manifest
    // naming "1.9" still goes on as an offer.
    if (!version.isString() || version.toString() == runningVersion)
        return std::nullopt;

    // From here on the manifest offers another version; what cannot be shown or fetched safely
    // counts as no offer, like any other unreadable manifest.
    const QJsonValue details = object.value(QStringLiteral("updateDetails"));
    const QJsonValue url = object.value(QStringLiteral("downloadUrlwindows"));
    if (!details.isString() || !url.isString()) {
        qCDebug(lcManifest) << "Update manifest lacks updateDetails or downloadUrlwindows; ignored";
        return std::nullopt;
    }
    // The check returns a description of the problem; an empty one means the URL was accepted.
    const QString urlProblem = DownloadTarget::checkInstallerUrl(url.toString());
    if (!urlProblem.isEmpty()) {
        qCDebug(lcManifest).noquote() << "Update manifest ignored:" << urlProblem;
        return std::nullopt;
    }
    Offer offer { details.toString(), url.toString(), {} };
    const QJsonValue sha256 = object.value(QStringLiteral("sha256"));
    // Absent or null leaves the digest empty and the offer stands, but a malformed one discards
    // the whole offer.
    if (!sha256.isUndefined() && !sha256.isNull()) {
        if (!sha256.isString() || !DownloadTarget::parseSha256(sha256.toString())) {
            qCDebug(lcManifest) << "Update manifest has a malformed sha256; ignored";
            return std::nullopt;
        }
        offer.sha256 = sha256.toString().trimmed();
    }
    return offer;
}
