/*
 * Decodes the share route's answers for a session and maps the expiry choices to their raw values
 * and labels. A link keeps its times as the text received; its address and status line are worked
 * out on demand by ShareLinkText.
 */
#include "TolvaneKit/models/sharing/ShareLink.h"

#include "TolvaneKit/core/Json.h"
#include "TolvaneKit/models/sharing/ShareLinkText.h"

namespace tolvane {

QString ShareLink::url(const QUrl& webOrigin) const
{
    return ShareLinkText::address(webOrigin, token);
}

QString ShareLink::statusLabel() const
{
    // With this form an expiry lacking a fraction, such as one ending in ":00Z", is shown as
    // received.
    return ShareLinkText::statusLabel(status, expiresAt, ShareLinkText::ExpiryForm::withFraction);
}

ShareLink ShareLink::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    // Values fill the members in declaration order; token and status are both QString, so swapping
    // them would compile and mix them up.
    return ShareLink{r.required<QString>(u"token"), r.required<QString>(u"status"), r.optional<QString>(u"createdAt"),
                     r.optional<QString>(u"expiresAt")};
}

ShareLinkList ShareLinkList::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return ShareLinkList{r.optional<QList<ShareLink>>(u"shares").value_or(QList<ShareLink>())};
}

ShareLinkCreated ShareLinkCreated::fromJson(const QJsonValue& value, const QString& path)
{
    const json::ObjectReader r(value, path);
    return ShareLinkCreated{r.required<QString>(u"url")};
}

ShareLinkRevoked ShareLinkRevoked::fromJson(const QJsonValue& value, const QString& path)
{
    // Only the shape is checked: an object, whatever it holds.
    (void)json::ObjectReader(value, path);
    return ShareLinkRevoked{};
}

namespace ShareLinkExpiries {

// `fromRawValue` searches this list, so a choice left out here could not be read back.
QList<ShareLinkExpiry> allCases()
{
    return {ShareLinkExpiry::day, ShareLinkExpiry::week, ShareLinkExpiry::month, ShareLinkExpiry::never};
}

QString rawValue(ShareLinkExpiry expiry)
{
    switch (expiry) {
    case ShareLinkExpiry::day: return QStringLiteral("24h");
    case ShareLinkExpiry::week: return QStringLiteral("7d");
    case ShareLinkExpiry::month: return QStringLiteral("30d");
    case ShareLinkExpiry::never: return QStringLiteral("never");
    }
    // Reached only by a value outside the enumerators; `label` falls back to the same week, so the
    // two agree.
    return QStringLiteral("7d");
}

QString label(ShareLinkExpiry expiry)
{
    switch (expiry) {
    case ShareLinkExpiry::day: return QStringLiteral("24 hours");
    case ShareLinkExpiry::week: return QStringLiteral("7 days");
    case ShareLinkExpiry::month: return QStringLiteral("30 days");
    case ShareLinkExpiry::never: return QStringLiteral("Never");
    }
    return QStringLiteral("7 days");
}

std::optional<ShareLinkExpiry> fromRawValue(const QString& raw)
{
    // Comparing against `rawValue` keeps both directions on one spelling: "7d" gives week, "7D"
    // none.
    for (const ShareLinkExpiry expiry : allCases())
        if (rawValue(expiry) == raw) return expiry;
    return std::nullopt;
}

} // namespace ShareLinkExpiries
} // namespace tolvane
